/*
 * Runs recipe steps on a workbench and keeps the history that undo and redo move through. perform
 * captures a snapshot, executes the step, tracks the marks it leaves and records it; undo and redo
 * then either restore a snapshot or do the commands again. Snapshots share unchanged pictures,
 * grids and working files by pointer, so comparing and restoring can skip equal pieces. The
 * workbench state, marks_, recorded_ and history_ describe one point in time and have to move
 * together. run sends a whole recipe through perform, with its file names fitted to the place.
 */
#include "workbench/session.h"

#include <algorithm>
#include <array>
#include <exception>
#include <tuple>
#include <utility>
#include <vector>

#include "raster/failure.h"
#include "workbench/feature_marking.h"

namespace mien {

namespace {

using Kind = RecipeStep::Kind;

// Slider moves in a row are one step; so is typing in one edit.
std::string mergeKey(const RecipeStep& step) {
    // All slider moves have one key, but each edit has its own: typing in Edit2 and then in Edit3
    // gives "edit 2" and "edit 3", which do not merge.
    if (step.kind == Kind::Threshold) return "threshold";
    if (step.kind == Kind::Edit) return "edit " + std::to_string(step.control);
    return {};
}

// The state's small parts: its pictures and grids are lent out while it is copied.
WorkbenchState withoutPicturesAndGrids(WorkbenchState& state) {
    // These two lists have to name each picture and grid of the state. One left out would be
    // copied in full into each snapshot, beside the shared pieces.
    const std::array<Picture*, 4> pictures{&state.source.picture, &state.selection.picture, &state.result.picture,
                                           &state.binarization.picture};
    const std::array<Grid*, 3> grids{&state.workspace.FilterGrid, &state.workspace.MaskGrid,
                                     &state.workspace.MaskSnapshot};
    std::array<Picture, 4> lentPictures;
    std::array<Grid, 3> lentGrids{Grid(0, 0), Grid(0, 0), Grid(0, 0)};
    for (std::size_t i = 0; i < pictures.size(); ++i) std::swap(*pictures[i], lentPictures[i]);
    for (std::size_t i = 0; i < grids.size(); ++i) std::swap(*grids[i], lentGrids[i]);
    // At this point the state holds only empty pictures and 0 x 0 grids, so the copy is cheap. The
    // swaps after it put the originals back without copying a pixel, and the caller finds the
    // state as it was.
    WorkbenchState rest = state;
    for (std::size_t i = 0; i < pictures.size(); ++i) std::swap(*pictures[i], lentPictures[i]);
    for (std::size_t i = 0; i < grids.size(); ++i) std::swap(*grids[i], lentGrids[i]);
    return rest;
}

Shared<FileImage> shareWorkingFile(const std::filesystem::path& file, const Shared<FileImage>& previous) {
    // One piece stands for "no working file" in all snapshots, so sameState finds two such
    // snapshots equal by pointer.
    static const Shared<FileImage> notKept = std::make_shared<const FileImage>();
    return file.empty() ? notKept : shareFile(file, previous);
}

void restoreWorkingFile(const Shared<FileImage>& wanted, const Shared<FileImage>& current,
                        const std::filesystem::path& file) {
    // An empty path means there is no working file to write. The same piece on both sides means
    // the file already has the wanted content.
    if (!file.empty() && wanted != current) restoreFile(*wanted, file);
}

// Without the current grid's piece, its digest tells whether it already holds what is wanted.
void restoreChangedGrid(const Shared<PackedGrid>& wanted, const Shared<PackedGrid>& current, Grid& grid) {
    if (wanted == current) return;
    // No current piece is known when restore runs without a snapshot of the state it replaces. The
    // shape is compared as well as the digest, because the digest is taken over the bytes alone:
    // grids of 2 x 6 and 3 x 4 can hold the same bytes.
    if (!current && grid.columns() == wanted->columns && grid.rows() == wanted->rows &&
        digestOf(grid.bytes(), grid.byteCount()) == wanted->digest)
        return;
    restoreGrid(*wanted, grid);
}

std::filesystem::path inFolder(const std::string& file, const std::filesystem::path& folder) {
    // With the folder "/work", "in/a.bmp" becomes "/work/in/a.bmp", while "/data/a.bmp" stays as
    // it is.
    const std::filesystem::path path(file);
    return path.is_absolute() || folder.empty() ? path : folder / path;
}

// The step that brings the place's photo in.
RecipeStep photoStepOf(const ReplayPlace& place) {
    // A kind given with the place wins; otherwise the file decides between import and open.
    // place.photo must have a value, which both callers check first.
    const Kind kind = place.photoKind.value_or(Workbench::importsAsPhoto(*place.photo) ? Kind::Import : Kind::Open);
    return RecipeStep::withFile(kind, *place.photo);
}

// The step with the names it gives taken from where the recipe runs.
RecipeStep placed(RecipeStep step, const ReplayPlace& place) {
    // A step without a file, a cancelled open included, stays as it is. A given photo replaces the
    // file of each step that brings one in, and possibly its kind. For the saves, a save folder
    // keeps only the last part of the name: "out/a.bmp" saved to "/tmp/x" becomes "/tmp/x/a.bmp".
    // Without a photo or save folder, relative names are taken from the recipe's folder.
    if (!step.file) return step;
    if (step.bringsInPhoto() && place.photo)
        step = photoStepOf(place);
    else if (step.bringsInPhoto())
        step.file = inFolder(*step.file, place.recipeFolder).string();
    else if (place.saveFolder)
        step.file = (*place.saveFolder / std::filesystem::path(*step.file).filename()).string();
    else
        step.file = inFolder(*step.file, place.recipeFolder).string();
    return step;
}

// Commands that give the same state again from the same state and reach nothing outside it but
// the working files, which the snapshots hold: a step of them can be made again instead of kept.
// Open and Recall read the user's files, which may have changed since; the saves write them.
bool replayable(const Recipe& steps) {
    // The default is true, so a new kind counts as replayable unless it is listed here.
    const auto replays = [](const RecipeStep& step) {
        switch (step.kind) {
            case Kind::Open:
            case Kind::Recall:
            case Kind::Save:
            case Kind::SaveSelection:
            case Kind::Undo:
            case Kind::Redo: return false;
            default: return true;
        }
    };
    // all_of is true for an empty list, so the first test is needed: a step without commands has
    // nothing that could be done again.
    return !steps.steps.empty() && std::all_of(steps.steps.begin(), steps.steps.end(), replays);
}

bool sameProbe(const std::optional<ProbeReadout>& a, const std::optional<ProbeReadout>& b) {
    // std::tie compares through references, without copying the strings. A field added to
    // ProbeReadout has to be added here too.
    const auto fields = [](const ProbeReadout& p) {
        return std::tie(p.red, p.green, p.blue, p.y, p.cb, p.cr, p.x, p.yPosition);
    };
    // Two missing probes are equal; the fields are read only when both are there.
    return a.has_value() == b.has_value() && (!a || fields(*a) == fields(*b));
}

bool samePlace(const ImagePane& a, const ImagePane& b) {
    return std::tie(a.left, a.top, a.width, a.height, a.autoSize, a.transparent) ==
           std::tie(b.left, b.top, b.width, b.height, b.autoSize, b.transparent);
}

// The state's small parts alike: panes without their pictures, counters, lists and texts.
bool sameSmallParts(const WorkbenchState& a, const WorkbenchState& b) {
    const Workspace& p = a.workspace;
    const Workspace& q = b.workspace;
    // The tuple refers into the workspace it is given, so it may be used only while that workspace
    // lives, as in the comparison below.
    const auto counters = [](const Workspace& w) {
        return std::tie(w.MaskWidth, w.MaskHeight, w.LandmarkX, w.LandmarkY, w.LandmarkCount, w.BezierCount,
                        w.BoxClickPhase);
    };
    const auto texts = [](const WorkbenchState& s) {
        return std::tie(s.edits, s.landmarkLines, s.openFileName, s.saveFileName, s.saveResultFileName,
                        s.openedAsPhoto);
    };
    // A part missing from this comparison would go unnoticed in recordFailed: a failed command
    // that changed nothing else would leave no step to undo.
    return samePlace(a.source, b.source) && samePlace(a.selection, b.selection) && samePlace(a.result, b.result) &&
           samePlace(a.binarization, b.binarization) && counters(p) == counters(q) &&
           p.BezierPoints == q.BezierPoints && texts(a) == texts(b) && sameProbe(a.probe, b.probe);
}

// `after` was captured with `before` as its previous snapshot, so an unchanged part is the same piece.
bool sameState(const SessionSnapshot& after, const SessionSnapshot& before) {
    // Only pointers are compared, so the answer holds just for snapshots captured one from the
    // other. Two captured independently may hold equal content in different pieces and would count
    // as different.
    return after.source == before.source && after.selection == before.selection && after.result == before.result &&
           after.binarization == before.binarization && after.filterGrid == before.filterGrid &&
           after.maskGrid == before.maskGrid && after.maskSnapshot == before.maskSnapshot &&
           after.maskFrame == before.maskFrame && after.growResult == before.growResult &&
           sameSmallParts(after.rest, before.rest);
}

}  // namespace

std::size_t SessionSnapshot::restBytes() const {
    // Four bytes for each X and each Y, taking both landmark arrays as equally long, and eight for
    // each Bezier point: 10 landmarks and 5 points give 80 + 40 = 120 bytes.
    std::size_t bytes = rest.workspace.LandmarkX.size() * 4 * 2 + rest.workspace.BezierPoints.size() * 8;
    for (const std::string& line : rest.landmarkLines) bytes += sizeof line + line.size();
    return bytes;
}

Session::Session(Workbench& workbench, Steps::Limits limits) : workbench_(workbench), history_(limits) {}

// The piece of `previous` when the picture did not change since; otherwise the same picture kept
// by an older step (Recall and Open bring back a picture the history often holds already), or a
// new piece. Pictures that differ mostly differ in their first rows, where the comparison stops.
Shared<Picture> Session::sharedPicture(const Picture& picture, Shared<Picture> SessionSnapshot::*slot,
                                       const SessionSnapshot* previous) const {
    if (previous && samePicture(*(previous->*slot), picture)) return previous->*slot;
    // Many steps share one piece; remembering those already compared saves going through the same
    // pixels again.
    std::vector<const Picture*> compared;
    if (previous) compared.push_back((previous->*slot).get());
    // Goes from the newest undo step to the oldest. The test comes before the decrement, so i
    // starts at undoCount() - 1 and an empty history is skipped.
    for (std::size_t i = history_.undoCount(); i-- > 0;) {
        // A step may be without a state when its command can be done again; it then has no pieces
        // to offer.
        const std::optional<SessionSnapshot>& kept = history_.undoStep(i).state;
        if (!kept) continue;
        const Shared<Picture>& candidate = (*kept).*slot;
        if (std::find(compared.begin(), compared.end(), candidate.get()) != compared.end()) continue;
        if (samePicture(*candidate, picture)) return candidate;
        compared.push_back(candidate.get());
    }
    return std::make_shared<const Picture>(picture);
}

SessionSnapshot Session::capture(const SessionSnapshot* previous) {
    WorkbenchState& state = workbench_.state();
    const WorkingFiles& files = workbench_.files();
    const auto picture = [&](const Picture& current, Shared<Picture> SessionSnapshot::*slot) {
        return sharedPicture(current, slot, previous);
    };
    const auto earlierGrid = [previous](Shared<PackedGrid> SessionSnapshot::*grid) {
        return previous ? previous->*grid : nullptr;
    };
    const auto earlierFile = [previous](Shared<FileImage> SessionSnapshot::*file) {
        return previous ? previous->*file : nullptr;
    };
    // A braced list is evaluated from left to right, so the first entry has given the pictures and
    // grids back before the next ones read them. `previous` may point at lastCapture_ itself: the
    // new snapshot is complete before the assignment replaces the old one, and `previous` is not
    // read after that.
    lastCapture_ = SessionSnapshot{
        withoutPicturesAndGrids(state),
        picture(state.source.picture, &SessionSnapshot::source),
        picture(state.selection.picture, &SessionSnapshot::selection),
        picture(state.result.picture, &SessionSnapshot::result),
        picture(state.binarization.picture, &SessionSnapshot::binarization),
        shareGrid(state.workspace.FilterGrid, earlierGrid(&SessionSnapshot::filterGrid)),
        shareGrid(state.workspace.MaskGrid, earlierGrid(&SessionSnapshot::maskGrid)),
        shareGrid(state.workspace.MaskSnapshot, earlierGrid(&SessionSnapshot::maskSnapshot)),
        shareWorkingFile(files.maskFrame, earlierFile(&SessionSnapshot::maskFrame)),
        shareWorkingFile(files.growResult, earlierFile(&SessionSnapshot::growResult)),
        marks_,
    };
    return *lastCapture_;
}

// `current`, when given, is the snapshot of the state being replaced: what it shares with
// `wanted` is already in place and is not unpacked or rewritten.
void Session::restore(const SessionSnapshot& wanted, const SessionSnapshot* current) {
    WorkbenchState& state = workbench_.state();
    Workspace& workspace = state.workspace;
    // The grids are moved aside because wanted.rest holds only 0 x 0 ones, which the assignment
    // would put in their place. Moved back, they let restoreChangedGrid leave an unchanged grid
    // alone.
    Grid filterGrid = std::move(workspace.FilterGrid);
    Grid maskGrid = std::move(workspace.MaskGrid);
    Grid maskSnapshot = std::move(workspace.MaskSnapshot);
    // Assigns in place, so the `workspace` reference above stays good.
    state = wanted.rest;
    workspace.FilterGrid = std::move(filterGrid);
    workspace.MaskGrid = std::move(maskGrid);
    workspace.MaskSnapshot = std::move(maskSnapshot);
    // Gives the current snapshot's piece, or a null one without a snapshot; the grids are then
    // judged by digest and the working files rewritten.
    const auto in = [current]<class Part>(Part SessionSnapshot::*part) { return current ? current->*part : Part(); };
    restoreChangedGrid(wanted.filterGrid, in(&SessionSnapshot::filterGrid), workspace.FilterGrid);
    restoreChangedGrid(wanted.maskGrid, in(&SessionSnapshot::maskGrid), workspace.MaskGrid);
    restoreChangedGrid(wanted.maskSnapshot, in(&SessionSnapshot::maskSnapshot), workspace.MaskSnapshot);
    // The assignment above emptied the pictures, so they are copied back in any case, even when
    // both snapshots share the piece.
    state.source.picture = *wanted.source;
    state.selection.picture = *wanted.selection;
    state.result.picture = *wanted.result;
    state.binarization.picture = *wanted.binarization;
    const WorkingFiles& files = workbench_.files();
    restoreWorkingFile(wanted.maskFrame, in(&SessionSnapshot::maskFrame), files.maskFrame);
    restoreWorkingFile(wanted.growResult, in(&SessionSnapshot::growResult), files.growResult);
    marks_ = wanted.marks;
    // The workbench now matches `wanted`, so the next capture can share all that has not changed
    // since.
    lastCapture_ = wanted;
}

// Does the command alone. Apart from Undo, Redo and Detect, which see to it themselves, the caller
// has to track the marks, and recording is left to perform.
Notice Session::execute(const RecipeStep& step) {
    Workbench& bench = workbench_;
    switch (step.kind) {
        case Kind::Open: return step.file ? bench.open(*step.file) : bench.openCancelled();
        case Kind::Recall: bench.recall(); break;
        // Needs a file: recipes read from JSON always give a save one, and a step built in code
        // has to as well.
        case Kind::Save: bench.save(*step.file); break;
        case Kind::SaveSelection: bench.saveResult(*step.file); break;
        case Kind::Reverse: bench.colorReverse(); break;
        case Kind::Grayscale: bench.grayscale(); break;
        case Kind::LowPass: bench.lowPass(); break;
        case Kind::SkinHsv: bench.skin(SkinRule::Hsv); break;
        case Kind::SkinYCbCr: bench.skin(SkinRule::YCbCr); break;
        case Kind::Sobel: bench.sobel(); break;
        case Kind::Threshold: bench.threshold(step.value); break;
        case Kind::Click: bench.click(step.pane, step.x, step.y, step.button); break;
        case Kind::Edit: bench.setEdit(step.control, step.text); break;
        case Kind::Bezier: bench.bezier(); break;
        case Kind::Clear: bench.clearLandmarks(); break;
        case Kind::RegionGrow: bench.regionGrow(); break;
        case Kind::Undo: undo(); break;
        case Kind::Redo: redo(); break;
        case Kind::Import: return bench.importPhoto(*step.file);
        case Kind::Detect: return detectFeatures();
    }
    return std::nullopt;
}

void Session::clickTracked(const RecipeStep& click) {
    // Read before the click, which may move the phase on; track needs to know which corner this
    // click was.
    const bool firstCorner = workbench_.state().workspace.BoxClickPhase == 1;
    execute(click);
    track(click, firstCorner);
}

// The face detector, made at the first detection; without OpenCV's cascades or its module it
// cannot be, and the user is told what is missing.
std::shared_ptr<const FeatureDetector> Session::madeDetector() const {
    try {
        // On a Failure nothing is assigned to detector_, so the next detection tries again. The
        // original problem is passed on as the cause.
        return std::make_shared<const FeatureDetector>(cascadeFolder_);
    } catch (const Failure& failure) {
        throw ProblemFailure({Problem::Code::NoDetection, {}, {problemOf(failure)}});
    }
}

// The box and landmarks of the face are marked by the clicks the user would make, and tracked
// as those clicks.
Notice Session::detectFeatures() {
    if (!detector_) detector_ = madeDetector();
    const std::optional<FaceMarks> marks = detectedMarks(workbench_, *detector_);
    // Finding no face is a notice, not an exception, and comes before the box is restarted or a
    // click is made.
    if (!marks) return Problem::of(Problem::Code::NoFaceFound);
    // Needed before the clicks: with a box half drawn, the first of them would otherwise be taken
    // for its second corner.
    workbench_.restartBox();
    clickTracked(RecipeStep::click(PaneId::Source, marks->firstCorner.X, marks->firstCorner.Y));
    clickTracked(RecipeStep::click(PaneId::Source, marks->secondCorner.X, marks->secondCorner.Y));
    for (const TPoint landmark : marks->landmarks)
        clickTracked(RecipeStep::click(PaneId::Selection, landmark.X, landmark.Y));
    return std::nullopt;
}

// The marks a step leaves, once it went through. `firstCorner`: the box click phase before it.
void Session::track(const RecipeStep& step, bool firstCorner) {
    // Clicks on the selection pane have no branch here, since marks() reads the landmarks from the
    // workspace.
    const WorkbenchState& state = workbench_.state();
    if (step.kind == Kind::Open || step.kind == Kind::Import) {
        // A cancelled open has no file and leaves the name empty, which marks() answers with
        // NoMarkedPhoto.
        marks_.photo = step.file.value_or(std::string());
        marks_.photoWidth = state.source.width;
        marks_.photoHeight = state.source.height;
        // Landmarks counted before the photo came in are not among its marks: with 4 in place,
        // marks() starts at index 4. The threshold carries over to the new photo, while box and
        // seed do not.
        marks_.firstLandmark = state.workspace.LandmarkCount;
        marks_.box.reset();
        marks_.seed.reset();
    } else if (step.kind == Kind::Threshold) {
        marks_.threshold = step.value;
    } else if (step.kind == Kind::Click && step.pane == PaneId::Source) {
        const TPoint corner{step.x, step.y};
        // The first corner is only remembered, and an earlier box stays until the second corner
        // replaces it. Without a remembered first corner, the second serves as both.
        if (firstCorner)
            marks_.firstCorner = corner;
        else
            marks_.box = orderedBox(marks_.firstCorner.value_or(corner), corner);
    } else if (step.kind == Kind::Click && step.pane == PaneId::Binarization) {
        marks_.seed = TPoint{step.x, step.y};
    }
}

Notice Session::perform(const RecipeStep& step) {
    // These move through the history and must not become steps in it.
    if (step.kind == Kind::Undo || step.kind == Kind::Redo) return execute(step);
    const bool firstCorner = workbench_.state().workspace.BoxClickPhase == 1;
    const std::string key = mergeKey(step);
    // A merged step takes no new snapshot. After slider moves to 100, 110 and 120, the one step
    // still holds the state from before 100, and its payload and the recorded recipe hold only
    // 120: undo goes back past all three, and redo goes straight to the last.
    if (history_.continues(key)) {
        const Notice notice = execute(step);
        track(step, firstCorner);
        Steps::Step& last = history_.last();
        last.label = stepLabel(step);
        last.payload.steps.back() = step;
        recorded_.steps.back() = step;
        return notice;
    }
    // Taken before the command runs, since undo needs the state it is about to change.
    SessionSnapshot before = capture(lastCapture_ ? &*lastCapture_ : history_.latest());
    Notice notice;
    try {
        notice = execute(step);
    } catch (...) {
        // Whatever the failed command did change becomes a step that can be undone; the caller
        // still gets the original exception.
        recordFailed(stepLabel(step), std::move(before));
        throw;
    }
    track(step, firstCorner);
    recorded_.steps.push_back(step);
    Recipe payload{{step}};
    // Worked out ahead of the record call, where `payload` is moved from before the last field is
    // filled.
    const bool replays = replayable(payload);
    history_.record({stepLabel(step), std::move(before), std::move(payload), key, replays});
    return notice;
}

void Session::replay(const Recipe& steps) {
    // The next capture then shares its pieces with history_.latest() instead. Replaying records
    // nothing, so recorded_ is left to the callers.
    lastCapture_.reset();
    for (const RecipeStep& step : steps.steps) {
        const bool firstCorner = workbench_.state().workspace.BoxClickPhase == 1;
        execute(step);
        track(step, firstCorner);
    }
}

// The state after the newest undo step's command, made again: the nearest kept state before it
// with the commands since done again.
void Session::rebuildAfterNewest() {
    // Looks back for the nearest step with a state, so at least one undo step must have one. A
    // state is the one before its step, so that step's own command is done again too: with steps 0
    // to 4 and states at 0 and 2, state 2 is restored and steps 2, 3 and 4 are replayed.
    std::size_t kept = history_.undoCount() - 1;
    while (!history_.undoStep(kept).state) --kept;
    restore(*history_.undoStep(kept).state, nullptr);
    for (std::size_t i = kept; i < history_.undoCount(); ++i) replay(history_.undoStep(i).payload);
}

Notice Session::performUnrecorded(const std::string& label, const std::function<Notice()>& command) {
    SessionSnapshot before = capture(lastCapture_ ? &*lastCapture_ : history_.latest());
    Notice notice;
    try {
        notice = command();
    } catch (...) {
        recordFailed(label, std::move(before));
        throw;
    }
    // The payload is empty, so the step can be undone but is no part of the recorded recipe.
    history_.record({label, std::move(before), Recipe{}, {}});
    return notice;
}

// A failed command leaves no step when it changed nothing. What it changed before it failed, where
// a command's failure leaves some of its work in place, can be taken back; the recipe leaves it out.
void Session::recordFailed(const std::string& label, SessionSnapshot before) {
    // `before` is passed as the previous snapshot because sameState relies on unchanged parts
    // being the same pieces.
    if (sameState(capture(&before), before)) return;
    history_.record({label, std::move(before), Recipe{}, {}});
}

// A step whose command can be done again goes to the redo side without a state: redo does it again.
void Session::undo() {
    if (!history_.canUndo()) return;
    Steps::Step step = history_.takeUndo();
    std::optional<SessionSnapshot> after;
    // Has to come before the restore, which overwrites the state that redo will want. It also
    // tells restore which pieces are already in place.
    if (!step.replayable) after = capture(step.state ? &*step.state : history_.latest());
    if (step.state)
        restore(*step.state, after ? &*after : nullptr);
    else
        rebuildAfterNewest();
    // Takes off as many steps as the payload holds: one for a performed step, none for an
    // unrecorded one.
    recorded_.steps.resize(recorded_.steps.size() - step.payload.steps.size());
    // The state changes its meaning with the side: in an undo step it is the one before the
    // command, in a redo step the one after it.
    step.state = std::move(after);
    history_.pushRedo(std::move(step));
}

void Session::redo() {
    if (!history_.canRedo()) return;
    Steps::Step step = history_.takeRedo();
    std::optional<SessionSnapshot> before;
    // The state before is left out only when the step will be replayed and the history can rebuild
    // it. A step with a state always gets one, so `before` can be dereferenced in the restore
    // below.
    if (step.state || !history_.canRebuildNext()) before = capture(step.state ? &*step.state : history_.latest());
    if (step.state)
        restore(*step.state, &*before);
    else
        replay(step.payload);
    // Mirrors the resize in undo, so the recorded recipe again ends with this step.
    recorded_.steps.insert(recorded_.steps.end(), step.payload.steps.begin(), step.payload.steps.end());
    step.state = std::move(before);
    history_.pushUndo(std::move(step));
}

std::string Session::undoLabel() const { return history_.canUndo() ? history_.undoLabel() : std::string(); }
std::string Session::redoLabel() const { return history_.canRedo() ? history_.redoLabel() : std::string(); }

void Session::performOrThrow(const RecipeStep& step, Problem where) {
    try {
        // While a recipe runs, a notice such as "no face found" counts as a failure. It is thrown
        // inside the try, so the handler wraps it as the cause of `where` just like an exception.
        if (const Notice notice = perform(step)) throw ProblemFailure(*notice);
    } catch (const std::exception& failure) {
        where.cause = {problemOf(failure)};
        throw ProblemFailure(std::move(where));
    }
}

void Session::run(const Recipe& recipe, const ReplayPlace& place) {
    // A photo given for a recipe that opens none is opened first.
    if (place.photo && !bringsInPhoto(recipe))
        performOrThrow(photoStepOf(place), Problem::of(Problem::Code::OpeningPhoto));
    // A failing step ends the run by its exception; the steps before it stay done and can be
    // undone. The number reported is the place in the recipe and does not count a photo opened
    // ahead of it.
    for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
        const RecipeStep step = placed(recipe.steps[i], place);
        performOrThrow(step, {Problem::Code::RecipeStep, {std::to_string(i + 1), std::string(stepName(step.kind))}, {}});
    }
}

NoMarkedPhoto::NoMarkedPhoto() : ProblemFailure(Problem::of(Problem::Code::NoMarkedPhoto)) {}

Recipe Session::recorded() const {
    // Searches from the back for the last photo brought in. base() points one past the step found,
    // so std::prev leads back to it: open a, grayscale, open b, sobel gives open b, sobel. Without
    // a photo, all the steps are returned.
    const auto last = std::find_if(recorded_.steps.rbegin(), recorded_.steps.rend(),
                                   [](const RecipeStep& step) { return step.bringsInPhoto(); });
    if (last == recorded_.steps.rend()) return recorded_;
    return Recipe{{std::prev(last.base()), recorded_.steps.end()}};
}

std::optional<RecipeStep> Session::photoStep() const {
    const Recipe steps = recorded();
    // recorded() starts at the photo step if there is one, so looking at the front is enough.
    if (steps.steps.empty() || !steps.steps.front().bringsInPhoto()) return std::nullopt;
    return steps.steps.front();
}

bool Session::bringsInPhoto(const Recipe& recipe) {
    // Unlike RecipeStep::bringsInPhoto, this also counts an open without a file, so run opens no
    // photo ahead of a recipe that holds only a cancelled open.
    return std::any_of(recipe.steps.begin(), recipe.steps.end(),
                       [](const RecipeStep& step) { return step.kind == Kind::Open || step.kind == Kind::Import; });
}

std::vector<std::string> Session::filesSaved(const Recipe& recipe, const ReplayPlace& place) {
    std::vector<std::string> files;
    // The names go through placed, as in run, so they are the ones a run at this place would
    // write. A file saved twice is listed twice.
    for (const RecipeStep& step : recipe.steps)
        if ((step.kind == Kind::Save || step.kind == Kind::SaveSelection) && step.file)
            files.push_back(*placed(step, place).file);
    return files;
}

Marks Session::marks() const {
    if (marks_.photo.empty()) throw NoMarkedPhoto();
    const WorkbenchState& state = workbench_.state();
    const Workspace& workspace = state.workspace;
    Marks marks;
    marks.sourceFile = marks_.photo;
    marks.sourceWidth = marks_.photoWidth;
    marks.sourceHeight = marks_.photoHeight;
    marks.box = marks_.box;
    // Starts at the first landmark made since the photo came in; if the count has not grown, the
    // list stays empty.
    for (std::int32_t i = marks_.firstLandmark; i < workspace.LandmarkCount; ++i)
        marks.landmarks.push_back({workspace.LandmarkX[std::size_t(i)], workspace.LandmarkY[std::size_t(i)]});
    marks.seed = marks_.seed;
    marks.threshold = marks_.threshold;
    return marks;
}

}  // namespace mien
