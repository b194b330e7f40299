/*
 * Drives a Session over a Workbench with recipe steps and checks what undo, redo, the recorded
 * recipe, replay and the exported marks make of them. The fixture gives each test its own scratch
 * data root with a grow template and a small photo. A test performs steps through the session,
 * takes snapshots of the bench along the way, and later compares the bench with them. The
 * snapshots include the two working files on disk, because region grow reads and writes there, so
 * an undo has to bring back disk and memory together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "failure_text.h"
#include "imaging/paths.h"
#include "imaging/region_grow.h"
#include "imaging/shared_parts.h"
#include "raster/picture_io.h"
#include "test_files.h"
#include "photo_samples.h"
#include "raster/photo_io.h"
#include "test_pictures.h"
#include "workbench/session.h"

namespace mien {
namespace {

namespace fs = std::filesystem;
using Kind = RecipeStep::Kind;
using test_support::failureOf;
using test_support::patternBitmap;
using test_support::readBytes;
using test_support::ScratchDir;

// Everything a user can see or a later command can read, made comparable.
struct Observed {
    // Source, selection, result and binarization, in that order.
    std::vector<Shared<Picture>> pictures;
    std::vector<Shared<PackedGrid>> grids;
    std::array<std::string, WorkbenchState::kEditCount> edits;
    std::vector<std::string> lines;
    std::vector<std::int32_t> counters;
    // Empty when the working file does not exist, so an undo that has to take a file away again
    // shows up as a difference.
    std::vector<std::uint8_t> maskFrame, growResult;

    // Compares contents, not shared pointers. The loops index the other side without checking its
    // size, which holds because observe() fills in four pictures and three grids each time.
    bool operator==(const Observed& other) const {
        for (std::size_t i = 0; i < pictures.size(); ++i)
            if (!samePicture(*pictures[i], *other.pictures[i])) return false;
        for (std::size_t i = 0; i < grids.size(); ++i)
            if (!(*grids[i] == *other.grids[i])) return false;
        return edits == other.edits && lines == other.lines && counters == other.counters &&
               maskFrame == other.maskFrame && growResult == other.growResult;
    }
};

// A working file appears with the first command that writes it, so a missing one is a normal state
// here and not a failure.
std::vector<std::uint8_t> fileOrNothing(const fs::path& file) {
    return fs::exists(file) ? readBytes(file.string()) : std::vector<std::uint8_t>{};
}

// Takes the snapshot that undo and redo are measured against. It has to keep its value while the
// bench goes on changing. The counters are compared by position, so a new one can go anywhere in
// the list.
Observed observe(const Workbench& bench) {
    const WorkbenchState& s = bench.state();
    const Workspace& w = s.workspace;
    return {{sharePicture(s.source.picture, nullptr), sharePicture(s.selection.picture, nullptr),
             sharePicture(s.result.picture, nullptr), sharePicture(s.binarization.picture, nullptr)},
            {shareGrid(w.FilterGrid, nullptr), shareGrid(w.MaskGrid, nullptr), shareGrid(w.MaskSnapshot, nullptr)},
            s.edits,
            s.landmarkLines,
            {w.MaskWidth, w.MaskHeight, w.LandmarkCount, w.BezierCount, w.BoxClickPhase, s.source.width,
             s.source.height, s.binarization.width, s.binarization.height},
            fileOrNothing(bench.files().maskFrame),
            fileOrNothing(bench.files().growResult)};
}

// Tests act through session_ and look at the outcome through bench_, which is the same bench the
// session works on. A command given straight to bench_ would bypass the history.
class SessionTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so bench_ exists before its working
    // folder does. The folder must come before the template, which is written into it.
    SessionTest() {
        fs::create_directories(scratch_.path() / "zelqora");
        writeGrowTemplate();
        photo_ = scratch_.file("photo.bmp");
        test_support::writeBytes(photo_, encodeBmp24(patternBitmap(96, 64)));
    }

    // Region grow needs a template file in the data root. This one has the full length of a grow
    // result, with the two letters of a BMP signature and zeros after them.
    void writeGrowTemplate() {
        std::vector<std::uint8_t> header(kGrowResultBytes, 0);
        header[0] = 'B';
        header[1] = 'M';
        test_support::writeBytes(GrowTemplatePath(scratch_.path()).string(), header);
    }

    // Every kind of step that changes state, in an order where each does something.
    std::vector<RecipeStep> everyCommand() const {
        // The order matters, because the undo test asserts that each step changes the snapshot.
        // The threshold and the seed click come before the first region grow, which needs a
        // binarized frame and a seed. That run leaves text in edit 6 that is no number, so 30 and
        // 40 are typed before the second run. No two neighbours are of a sort that merges into one
        // step: the two edits go to different boxes.
        return {
            RecipeStep::withFile(Kind::Open, photo_),
            RecipeStep::click(PaneId::Source, 5, 6),
            RecipeStep::click(PaneId::Source, 40, 30, MouseButton::Right),
            RecipeStep::plain(Kind::LowPass),
            RecipeStep::plain(Kind::Recall),
            RecipeStep::click(PaneId::Selection, 20, 30),
            RecipeStep::click(PaneId::Selection, 60, 90),
            RecipeStep::click(PaneId::Selection, 100, 50),
            RecipeStep::click(PaneId::Selection, 200, 300),
            RecipeStep::plain(Kind::Bezier),
            RecipeStep::plain(Kind::Clear),
            RecipeStep::threshold(120),
            RecipeStep::click(PaneId::Binarization, 120, 160),
            RecipeStep::plain(Kind::RegionGrow),
            RecipeStep::edit(6, "30"),
            RecipeStep::edit(7, "40"),
            RecipeStep::plain(Kind::RegionGrow),
            RecipeStep::plain(Kind::Grayscale),
            RecipeStep::plain(Kind::Reverse),
            RecipeStep::plain(Kind::SkinHsv),
            RecipeStep::plain(Kind::Sobel),
            RecipeStep::plain(Kind::SkinYCbCr),
            RecipeStep::withFile(Kind::Open, std::nullopt),
        };
    }

    // Declaration order is construction order: the bench needs the scratch path and the session
    // needs the bench. Destruction runs the other way, so the folder outlives both.
    ScratchDir scratch_;
    std::string photo_;
    Workbench bench_{scratch_.path()};
    Session session_{bench_};
};

// A step stays in the history when its stored state is dropped to save memory; its state pointer
// is then empty. Each such step adds one to the count.
std::size_t statesLetGo(const Session& session) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < session.history().undoCount(); ++i) count += !session.history().undoStep(i).state;
    return count;
}

// With room for every state, and with room for a few only, where the states let go are made again
// from the nearest kept one.
TEST_F(SessionTest, EveryCommandIsUndoneAndRedoneExactlyWithItsWorkingFiles) {
    // 256 MiB holds the states of all 23 steps, 2 MiB does not. The step limit of 1000 is far out
    // of reach, so the byte budget alone decides what is let go.
    for (const std::size_t budget : {std::size_t(256) << 20, std::size_t(2) << 20}) {
        SCOPED_TRACE(budget);
        // Both rounds use the same data root, so the second starts with the working files the
        // first one left. Undoing everything must then bring back those files, not an empty
        // folder.
        Workbench bench(scratch_.path());
        Session session(bench, {.maxSteps = 1000, .maxBytes = budget});
        // Entry 0 is the state before any step and entry i the state after step i, which gives 24
        // entries for 23 steps.
        std::vector<Observed> states{observe(bench)};
        for (const RecipeStep& step : everyCommand()) {
            SCOPED_TRACE(stepLabel(step));
            ASSERT_FALSE(session.perform(step));
            states.push_back(observe(bench));
            // A step without effect would let a broken undo of it pass unseen.
            ASSERT_FALSE(states.back() == states[states.size() - 2]) << "the step changed nothing";
        }
        // One history entry for each step: nothing was merged and nothing fell off the end.
        EXPECT_EQ(session.history().undoCount(), everyCommand().size());
        // Guards the test itself: the large budget must drop no state and the small one at least
        // one, or the second round would not exercise rebuilding.
        EXPECT_EQ(statesLetGo(session) > 0, budget < (std::size_t(256) << 20));
        // Undoing step i has to give the state before it, so the loop ends at entry 0 with nothing
        // left to undo.
        for (std::size_t i = states.size() - 1; i > 0; --i) {
            session.undo();
            EXPECT_TRUE(observe(bench) == states[i - 1]) << "after undoing step " << i;
        }
        EXPECT_TRUE(session.undoLabel().empty());
        EXPECT_TRUE(session.recorded().steps.empty());
        for (std::size_t i = 1; i < states.size(); ++i) {
            session.redo();
            EXPECT_TRUE(observe(bench) == states[i]) << "after redoing step " << i;
        }
        // The last step is an Open without a file. It brings in no photo, so the recipe still
        // begins at the first Open and holds the whole list.
        EXPECT_EQ(session.recorded().steps, everyCommand());
        // Undone half way and done again from there.
        for (std::size_t i = 0; i < 8; ++i) session.undo();
        // Eight undos from entry 23 lead to entry 15, which is size 24 minus 9. The redo after it
        // leads to entry 16.
        EXPECT_TRUE(observe(bench) == states[states.size() - 9]);
        session.redo();
        EXPECT_TRUE(observe(bench) == states[states.size() - 8]);
    }
}

// Region grow reads the working frame file back: after an undo it must hold the frame shown.
TEST_F(SessionTest, RegionGrowAfterAnUndoReadsTheFrameTheUserSees) {
    // Grayscale stands between the two thresholds so that they stay separate steps. The two undos
    // take back threshold 200 and Grayscale, which leaves the frame of threshold 100 on show. A
    // working file still holding the later frame would make the region grow from the wrong
    // picture.
    session_.perform(RecipeStep::withFile(Kind::Open, photo_));
    session_.perform(RecipeStep::threshold(100));
    session_.perform(RecipeStep::plain(Kind::Grayscale));
    session_.perform(RecipeStep::threshold(200));
    session_.undo();
    session_.undo();
    session_.perform(RecipeStep::click(PaneId::Binarization, 120, 160));
    session_.perform(RecipeStep::plain(Kind::RegionGrow));

    // The reference bench has a data root of its own, so the two benches do not overwrite each
    // other's working files. It gets the same template, as the results are compared byte for byte.
    ScratchDir other;
    fs::create_directories(other.path() / "zelqora");
    fs::copy_file(GrowTemplatePath(scratch_.path()), GrowTemplatePath(other.path()));
    Workbench direct(other.path());
    ASSERT_FALSE(direct.open(photo_));
    // Just the commands that survive the undos, given without a session.
    direct.threshold(100);
    direct.click(PaneId::Binarization, 120, 160, MouseButton::Left);
    direct.regionGrow();
    EXPECT_EQ(readBytes(bench_.files().growResult.string()), readBytes(direct.files().growResult.string()));
}

TEST_F(SessionTest, ASliderDragIsOneStepNamedAfterItsLastThreshold) {
    session_.perform(RecipeStep::withFile(Kind::Open, photo_));
    const Observed opened = observe(bench_);
    // Thresholds in a row merge: the step keeps the state from before the first and the value of
    // the last. With Open that makes two recorded steps, not five.
    for (int threshold : {10, 40, 90, 130}) session_.perform(RecipeStep::threshold(threshold));
    EXPECT_EQ(session_.undoLabel(), "Threshold 130");
    EXPECT_EQ(session_.recorded().steps.back(), RecipeStep::threshold(130));
    EXPECT_EQ(session_.recorded().steps.size(), 2u);

    // One undo leads past 90, 40 and 10 as well, back to the freshly opened photo.
    session_.undo();
    EXPECT_TRUE(observe(bench_) == opened);
    EXPECT_EQ(session_.undoLabel(), "Open");
    EXPECT_EQ(session_.redoLabel(), "Threshold 130");

    // Typing in one edit is one step too, and a new command drops what could be redone.
    session_.perform(RecipeStep::edit(6, "1"));
    // Same box as the step before, so this replaces "1" instead of adding a step. The undo below
    // then brings back the start-up text "Edit6" and not "1".
    session_.perform(RecipeStep::edit(6, "12"));
    EXPECT_TRUE(session_.redoLabel().empty());
    EXPECT_EQ(session_.recorded().steps.back(), RecipeStep::edit(6, "12"));
    session_.undo();
    EXPECT_EQ(bench_.edit(6), "Edit6");
}

TEST_F(SessionTest, AFailedCommandThatChangedNothingLeavesNoStep) {
    session_.perform(RecipeStep::withFile(Kind::Open, photo_));
    session_.perform(RecipeStep::plain(Kind::Grayscale));
    const Observed gray = observe(bench_);
    // No binarized frame to grow in yet.
    EXPECT_NE(failureOf([&] { session_.perform(RecipeStep::plain(Kind::RegionGrow)); }), "(no failure)");
    // The failure reached the caller, yet neither the bench nor the history shows a trace of it:
    // the next undo is still that of Grayscale.
    EXPECT_TRUE(observe(bench_) == gray);
    EXPECT_EQ(session_.undoLabel(), stepLabel(RecipeStep::plain(Kind::Grayscale)));
    EXPECT_EQ(session_.recorded().steps.size(), 2u);
    // A second run without a new seed fails on the seed's text before it changes anything.
    session_.perform(RecipeStep::withFile(Kind::Open, photo_));
    // A complete region grow first, so that the next run meets the text it leaves in edit 6.
    session_.perform(RecipeStep::threshold(100));
    session_.perform(RecipeStep::click(PaneId::Binarization, 120, 160));
    session_.perform(RecipeStep::plain(Kind::RegionGrow));
    const Observed grown = observe(bench_);
    EXPECT_EQ(failureOf([&] { session_.perform(RecipeStep::plain(Kind::RegionGrow)); }),
              "'GOGO' is not a valid integer value");
    EXPECT_TRUE(observe(bench_) == grown);
    // The recipe starts at the photo opened last: open, threshold, click, region grow.
    EXPECT_EQ(session_.recorded().steps.size(), 4u);
    // Had the failed run left a step, this undo would take back that one and edit 6 would still
    // read "GOGO". Instead it shows the 120 of the seed click.
    session_.undo();
    EXPECT_EQ(bench_.edit(6), "120") << "the undo took back the region grow that went through";
}

TEST_F(SessionTest, AFailedCommandThatLeftPartOfItsWorkCanBeUndoneAndIsLeftOutOfTheRecipe) {
    session_.perform(RecipeStep::withFile(Kind::Open, photo_));
    session_.perform(RecipeStep::click(PaneId::Source, 5, 6));
    // The first click put its Y into edit 3. Typing over it makes the next corner click fail half
    // way through.
    session_.perform(RecipeStep::edit(3, "top"));
    const Observed typed = observe(bench_);
    // The second corner is stored before the box's texts are read.
    EXPECT_EQ(failureOf([&] { session_.perform(RecipeStep::click(PaneId::Source, 40, 30)); }),
              "'top' is not a valid integer value");
    // Proof that the failed click left work behind: its X is already in the edit. That is why it
    // gets an undo entry, unlike a failure that changed nothing.
    EXPECT_EQ(bench_.edit(4), "40");
    // Open, click and edit. The failed click can be undone but is not recorded, since replaying it
    // would fail again.
    EXPECT_EQ(session_.recorded().steps.size(), 3u);
    session_.undo();
    EXPECT_TRUE(observe(bench_) == typed);
}

TEST_F(SessionTest, DetectionWithoutTheCascadesSaysWhatIsMissingAndChangesNothing) {
    session_.perform(RecipeStep::withFile(Kind::Open, photo_));
    const Observed opened = observe(bench_);
    // A folder that does not exist makes detection fail in the same way on any machine, whether or
    // not the cascades are installed.
    session_.useCascadeFolder("/nonexistent/cascades");
    const std::string said = failureOf([&] { session_.perform(RecipeStep::plain(Kind::Detect)); });
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The rest of the message is left open.
    EXPECT_EQ(said.rfind("Feature detection is unavailable (it needs OpenCV's cascades, Debian package opencv-data): ", 0),
              0u) << said;
    EXPECT_TRUE(observe(bench_) == opened);
    EXPECT_EQ(session_.recorded().steps.size(), 1u);
}

TEST_F(SessionTest, ARecipeRunStopsAtTheFailingStepWithItsNumber) {
    // The relative name is looked up in the folder given as the last field of ReplayPlace. Without
    // a threshold step no mask frame gets written, so the third step fails and Sobel is not
    // reached.
    const Recipe recipe{{RecipeStep::withFile(Kind::Open, "photo.bmp"), RecipeStep::plain(Kind::Grayscale),
                         RecipeStep::plain(Kind::RegionGrow), RecipeStep::plain(Kind::Sobel)}};
    EXPECT_EQ(failureOf([&] { session_.run(recipe, ReplayPlace{std::nullopt, std::nullopt, scratch_.path()}); }),
              "Step 3 (region-grow): Cannot open file " + bench_.files().maskFrame.string());
    // The two steps before the failure stay done and recorded; a run is not rolled back.
    EXPECT_EQ(session_.recorded().steps.size(), 2u);
    // The first field of ReplayPlace replaces the file named by the open step. The error names the
    // replacement, and step numbers count from 1.
    EXPECT_EQ(failureOf([&] { session_.run(recipe, ReplayPlace{"missing.bmp", std::nullopt, {}}); }),
              "Step 1 (open): Cannot open file missing.bmp");
}

TEST_F(SessionTest, MarksAreThePhotosClicksSinceItWasOpened) {
    ScratchDir photos;
    const std::string tall = photos.file("tall.bmp");
    test_support::writeBytes(tall, encodeBmp24(patternBitmap(480, 640)));
    session_.perform(RecipeStep::withFile(Kind::Open, photo_));
    // A landmark on the first photo, which must not turn up among the marks of the second.
    session_.perform(RecipeStep::click(PaneId::Selection, 1, 1));
    session_.perform(RecipeStep::withFile(Kind::Open, tall));
    // The corners are clicked right to left. The box comes out ordered as left 100, top 200, right
    // 300, bottom 250.
    session_.perform(RecipeStep::click(PaneId::Source, 300, 200));
    session_.perform(RecipeStep::click(PaneId::Source, 100, 250));
    session_.perform(RecipeStep::click(PaneId::Selection, 120, 160));
    session_.perform(RecipeStep::click(PaneId::Selection, 10, 20));
    session_.perform(RecipeStep::click(PaneId::Binarization, 7, 8));
    session_.perform(RecipeStep::threshold(77));

    const Marks marks = session_.marks();
    EXPECT_EQ(marks.sourceFile, tall);
    EXPECT_EQ(marks.sourceWidth, 480);
    EXPECT_EQ(marks.sourceHeight, 640);
    EXPECT_EQ(marks.box, (MarksBox{100, 200, 300, 250}));
    EXPECT_EQ(marks.landmarks, (std::vector<TPoint>{{120, 160}, {10, 20}}));
    EXPECT_EQ(marks.seed, (TPoint{7, 8}));
    EXPECT_EQ(marks.threshold, 77);

    // Takes back the threshold, then the seed click. The marks follow the history: an undone seed
    // is absent, an undone threshold reads 0.
    session_.undo();
    session_.undo();
    EXPECT_EQ(session_.marks().seed, std::nullopt);
    EXPECT_EQ(session_.marks().threshold, 0);
}

// Import photo is a step like Open: the marks name the imported photo, its size, the box and the
// landmarks made on it, and nothing of the photo before.
TEST_F(SessionTest, MarksAfterAnImportAreTheImportedPhotosAsAfterAnOpen) {
    const std::string jpeg = scratch_.file("portrait.jpg");
    test_support::writeBytes(jpeg, encodePhoto(patternBitmap(480, 640), PhotoFormat::Jpeg));
    session_.perform(RecipeStep::withFile(Kind::Open, photo_));
    // These marks, a landmark and a full box, belong to the photo that the import replaces. The
    // exact comparisons below fail if one of them is carried over.
    session_.perform(RecipeStep::click(PaneId::Selection, 1, 1));
    session_.perform(RecipeStep::click(PaneId::Source, 3, 4));
    session_.perform(RecipeStep::click(PaneId::Source, 30, 40));
    session_.perform(RecipeStep::withFile(Kind::Import, jpeg));
    session_.perform(RecipeStep::click(PaneId::Source, 300, 200));
    session_.perform(RecipeStep::click(PaneId::Source, 100, 250));
    session_.perform(RecipeStep::click(PaneId::Selection, 120, 160));

    const Marks marks = session_.marks();
    EXPECT_EQ(marks.sourceFile, jpeg);
    EXPECT_EQ(marks.sourceWidth, 480);
    EXPECT_EQ(marks.sourceHeight, 640);
    EXPECT_EQ(marks.box, (MarksBox{100, 200, 300, 250}));
    EXPECT_EQ(marks.landmarks, (std::vector<TPoint>{{120, 160}}));
    // Landmarks are clicked on the 240 wide frame but written in photo coordinates as well: 120 *
    // 480 / 240 = 240.0.
    const std::string json = marksJson(marks);
    EXPECT_NE(json.find("\"x\": 240.0"), std::string::npos) << json;  // 120 of 240 on a 480 wide photo
    EXPECT_NE(json.find("\"box_in_frame\": {"), std::string::npos) << json;
}

// Marks of a frame that no photo gave are refused, never written as zeros.
TEST_F(SessionTest, MarksWithoutAKnownPhotoAreRefused) {
    EXPECT_THROW(session_.marks(), NoMarkedPhoto);
    // An Open without a file names no photo, so clicks made after it have nothing to refer to.
    session_.perform(RecipeStep::withFile(Kind::Open, std::nullopt));
    session_.perform(RecipeStep::click(PaneId::Selection, 5, 5));
    EXPECT_THROW(session_.marks(), NoMarkedPhoto);
    session_.perform(RecipeStep::withFile(Kind::Open, photo_));
    EXPECT_EQ(session_.marks().sourceFile, photo_);
    // With the Open undone the photo is unknown again, and the refusal returns with it.
    session_.undo();
    EXPECT_THROW(session_.marks(), NoMarkedPhoto);
}

// The recipe holds the step that brought the current photo in and the steps since.
TEST_F(SessionTest, TheRecipeStartsWithTheStepThatBroughtTheCurrentPhotoIn) {
    const std::string png = scratch_.file("photo.png");
    test_support::writeBytes(png, encodePhoto(patternBitmap(96, 64), PhotoFormat::Png));
    // Grayscale comes before any photo was opened. It is performed but does not belong to the
    // photo's recipe, so the expected lists start one entry later.
    const std::vector<RecipeStep> earlier{RecipeStep::plain(Kind::Grayscale), RecipeStep::withFile(Kind::Open, photo_),
                                          RecipeStep::threshold(90), RecipeStep::click(PaneId::Selection, 4, 5)};
    // The Open without a file in the middle does not start a new recipe; the import stays its
    // first step.
    const std::vector<RecipeStep> current{RecipeStep::withFile(Kind::Import, png), RecipeStep::plain(Kind::Sobel),
                                          RecipeStep::withFile(Kind::Open, std::nullopt), RecipeStep::threshold(60)};
    for (const RecipeStep& step : earlier) session_.perform(step);
    EXPECT_EQ(session_.recorded().steps, std::vector<RecipeStep>(earlier.begin() + 1, earlier.end()));
    for (const RecipeStep& step : current) session_.perform(step);
    EXPECT_EQ(session_.recorded().steps, current);
    EXPECT_EQ(session_.photoStep(), current.front());
    // Once the import itself is undone, the recipe of the photo before it comes back.
    for (std::size_t i = 0; i < current.size(); ++i) session_.undo();
    EXPECT_EQ(session_.recorded().steps, std::vector<RecipeStep>(earlier.begin() + 1, earlier.end()));
    // The recipe in its JSON form keeps the import.
    EXPECT_EQ(parseRecipe(recipeJson(Recipe{current})).steps, current);
}

// A photo given to a recipe takes the place of its open or import step, read as Import reads it
// when Open does not read its kind: the panes are those of importing it by hand.
TEST_F(SessionTest, ARecipeRunsOnAPhotoOfEveryFormatImportReads) {
    const Recipe recipe{{RecipeStep::withFile(Kind::Open, "photo.bmp"), RecipeStep::plain(Kind::Grayscale),
                         RecipeStep::threshold(100)}};
    for (const test_support::PhotoFile& photo :
         test_support::portraitInEveryFormat({"p.jpg", "p.png", "p.tif", "p.webp", "p.gif"})) {
        SCOPED_TRACE(photo.name);
        const std::string file = scratch_.file(photo.name);
        test_support::writeBytes(file, photo.bytes);
        Workbench replayed{scratch_.path()};
        Session replay(replayed);
        replay.run(recipe, ReplayPlace{file, std::nullopt, scratch_.path()});
        // The recipe says Open, but these formats need Import, so the recorded step carries both
        // the replaced file and the replaced kind.
        EXPECT_EQ(replay.recorded().steps.front(), RecipeStep::withFile(Kind::Import, file));
        // No data root here: the reference needs no working files, as the pictures are compared in
        // memory.
        Workbench byHand;
        ASSERT_FALSE(byHand.importPhoto(file));
        byHand.grayscale();
        byHand.threshold(100);
        // Binarization is the last result of the chain, so a difference in reading or in grayscale
        // would tend to show here too.
        EXPECT_TRUE(samePicture(replayed.state().binarization.picture, byHand.state().binarization.picture));
        EXPECT_EQ(replay.marks().sourceFile, file);
    }
    // Told how the photo is brought in, the run brings it in so.
    Workbench imported{scratch_.path()};
    Session importing(imported);
    // The fourth field forces the kind. The photo is a BMP that Open could read, so the recorded
    // Import can come from this field alone.
    importing.run(recipe, ReplayPlace{photo_, std::nullopt, scratch_.path(), Kind::Import});
    EXPECT_EQ(importing.recorded().steps.front(), RecipeStep::withFile(Kind::Import, photo_));
}

}  // namespace
}  // namespace mien
