// mien-cli replay against a session: each result file must hold the bytes that the same steps
// leave in the window's panes and working files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_run.h"
#include "imaging/marks.h"
#include "imaging/paths.h"
#include "raster/picture_io.h"
#include "test_files.h"
#include "test_pictures.h"
#include "workbench/recipe.h"
#include "workbench/session.h"

namespace mien {
namespace {

namespace fs = std::filesystem;
using Kind = RecipeStep::Kind;
using test_support::Bytes;
using test_support::readBytes;
using test_support::ScratchDir;
using test_support::writeBytes;

// What one run of the program gave back. The exit code stays -1 when the process did not exit by
// itself, for example when a signal ended it.
struct Replayed {
    int exitCode = -1;
    std::string err;
};

// Inside single quotes the shell leaves every character as it is, control bytes included. The
// argument itself must not contain a single quote, which would end the quoting.
std::string quotedArgument(const std::string& argument) { return "'" + argument + "'"; }

// Runs the program through the shell and waits for it. Standard output is dropped and standard
// error goes through a file, from which it is read back whole.
Replayed replay(const ScratchDir& scratch, const std::vector<std::string>& arguments) {
    std::string command = quotedArgument(MIEN_CLI_PATH) + " replay";
    for (const std::string& argument : arguments) command += " " + quotedArgument(argument);
    // Each run reuses this file, and the shell's redirection empties it first, so the text is that
    // of the latest run only. It lies beside the output folders, not in them, so the folder
    // listings do not show it.
    const std::string err = scratch.file("replay.stderr");
    const int status = std::system((command + " >/dev/null 2>" + quotedArgument(err)).c_str());
    const Bytes text = readBytes(err);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(text.begin(), text.end())};
}

// Every file of a folder, hidden ones too.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // directory_iterator gives entries in no set order, so they are sorted to compare with fixed
    // lists. Subfolders are listed by name but not entered.
    std::sort(names.begin(), names.end());
    return names;
}

// Every file under a folder, by its path inside it, with its bytes.
std::map<std::string, Bytes> treeContents(const fs::path& folder) {
    std::map<std::string, Bytes> contents;
    if (!fs::exists(folder)) return contents;
    // Keys are relative, such as "p1/source.bmp", so trees under different output folders compare
    // equal when their files do. Empty folders leave no trace in the map.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            contents[fs::relative(entry.path(), folder).string()] = readBytes(entry.path().string());
    return contents;
}

// Each test starts with two photos, anna and ben, of different sizes and a saved recipe that opens
// anna. The tests run the program on them and compare its result files with a session that runs
// the same recipe in this process.
class ReplayTest : public ::testing::Test {
protected:
    ReplayTest() {
        // Set before installDefaults, so that whatever it looks up through this variable lies in
        // the scratch folder.
        setenv("MIEN_DRIVE_D", (scratch_.path() / "D").c_str(), 1);
        installDefaults();
        for (const auto& [name, width, height] : {std::tuple{"anna", 120, 90}, std::tuple{"ben", 480, 640}})
            writeBytes(photo(name), encodeBmp24(test_support::patternBitmap(width, height)));
        // The steps touch the binarization, selection and source panes and include a change that
        // is undone, so each result file has something to show. Open names anna.bmp, which is read
        // from the recipe's folder when no photo is named; --photo puts another picture in its
        // place.
        recipe_ = {{RecipeStep::withFile(Kind::Open, "anna.bmp"), RecipeStep::threshold(100),
                    RecipeStep::click(PaneId::Binarization, 120, 160), RecipeStep::plain(Kind::RegionGrow),
                    RecipeStep::click(PaneId::Selection, 30, 40), RecipeStep::click(PaneId::Selection, 90, 100),
                    RecipeStep::plain(Kind::Grayscale), RecipeStep::plain(Kind::Undo),
                    RecipeStep::click(PaneId::Source, 5, 5), RecipeStep::click(PaneId::Source, 50, 40)}};
        saveRecipe(recipe_, scratch_.file("recipe.json"));
    }
    ~ReplayTest() override { unsetenv("MIEN_DRIVE_D"); }

    std::string photo(const std::string& name) const { return scratch_.file(name + ".bmp"); }

    // What the window holds after the recipe: the steps run in a session of its own.
    void expectWindowResults(const std::string& photoFile, const fs::path& folder) {
        // A data root apart from the one in MIEN_DRIVE_D, so the session's working files do not
        // appear where a test checks that the program left none. It starts empty, so the growth
        // template is copied in before the Workbench is made over it.
        ScratchDir root;
        fs::create_directories(root.path() / "zelqora");
        fs::copy_file(GrowTemplatePath(), GrowTemplatePath(root.path()));
        Workbench workbench(root.path());
        Session session(workbench);
        session.run(recipe_, ReplayPlace{photoFile, std::nullopt, scratch_.path()});
        // A pane holds a picture, not a file, so it is saved with savePicture first and the two
        // files are then compared byte for byte.
        const auto expectPane = [&](const ImagePane& pane, const char* name) {
            const ScratchDir saved;
            savePicture(pane.picture, saved.file(name));
            EXPECT_EQ(readBytes((folder / name).string()), readBytes(saved.file(name))) << name;
        };
        expectPane(workbench.state().source, "source.bmp");
        expectPane(workbench.state().selection, "selection.bmp");
        expectPane(workbench.state().result, "result.bmp");
        expectPane(workbench.state().binarization, "binarization.bmp");
        // The grown region is compared with the session's working file, since it is not taken from
        // a pane.
        EXPECT_EQ(readBytes((folder / "region.bmp").string()), readBytes(workbench.files().growResult.string()));
        const std::string marks = marksJson(session.marks());
        EXPECT_EQ(readBytes((folder / "marks.json").string()), Bytes(marks.begin(), marks.end()));
    }

    ScratchDir scratch_;
    Recipe recipe_;
};

TEST_F(ReplayTest, ResultsAreWhatTheWindowHoldsAfterTheSameSteps) {
    const fs::path out = scratch_.path() / "out";
    // Without --photo the results go straight into the output folder, which the run creates, and
    // not into a folder for each photo.
    const Replayed run = replay(scratch_, {scratch_.file("recipe.json"), "-o", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"binarization.bmp", "marks.json", "region.bmp", "result.bmp",
                                                      "selection.bmp", "source.bmp"}));
    expectWindowResults(photo("anna"), out);
    // The user's data root got no working files.
    EXPECT_FALSE(fs::exists(MaskFramePath()));
    EXPECT_FALSE(fs::exists(GrowResultPath()));
}

TEST_F(ReplayTest, EachPhotoGetsItsFolderAndABadOneLeavesNothing) {
    writeBytes(photo("notes"), Bytes{'B', 'M', 0});
    const fs::path out = scratch_.path() / "out";
    // --photo takes all the names that follow it, so it has to be the last option.
    const Replayed run = replay(scratch_, {scratch_.file("recipe.json"), "-o", out.string(), "-j", "2", "--photo",
                                           photo("anna"), photo("notes"), photo("ben")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, photo("notes") + ": Step 1 (open): Bitmap image is not valid.\nmien-cli: 1 of 3 photos failed\n");
    // The listing includes hidden names, so it shows both that the bad photo has no folder and
    // that no scratch folder was left.
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"anna", "ben"}));
    expectWindowResults(photo("anna"), out / "anna");
    expectWindowResults(photo("ben"), out / "ben");
}

// Photos of several sizes, so that workers finish out of input order, with a broken and a
// missing one among them.
TEST_F(ReplayTest, WorkersWriteWhatOneWorkerWritesAndReportInInputOrder) {
    std::vector<std::string> photos;
    for (const auto& [name, width, height] : {std::tuple{"p1", 960, 1280}, std::tuple{"p2", 40, 30},
                                              std::tuple{"p4", 300, 200}, std::tuple{"p6", 64, 480}}) {
        writeBytes(photo(name), encodeBmp24(test_support::patternBitmap(width, height)));
        photos.push_back(photo(name));
    }
    writeBytes(photo("p3"), Bytes{'B', 'M', 0});
    // The list is p1, p2, p4, p6 at first. Inserting p3 at index 2 and then p5 at index 4 puts all
    // six in number order; the second position counts on the first insertion being done.
    photos.insert(photos.begin() + 2, photo("p3"));
    photos.insert(photos.begin() + 4, photo("p5"));  // never written
    // The options go before --photo, which would otherwise take them as photo names.
    const auto replayInto = [&](const std::string& folder, const std::vector<std::string>& options) {
        std::vector<std::string> arguments{scratch_.file("recipe.json"), "-o", scratch_.file(folder)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("--photo");
        arguments.insert(arguments.end(), photos.begin(), photos.end());
        return replay(scratch_, arguments);
    };
    const Replayed single = replayInto("j1", {"-j", "1"});
    ASSERT_EQ(single.exitCode, 1) << single.err;
    const std::size_t broken = single.err.find(photo("p3") + ": Step 1 (open): ");
    const std::size_t missing = single.err.find(photo("p5") + ": Step 1 (open): ");
    // npos is the largest value of its type, so broken < missing also proves that the message for
    // p3 was found. Only missing needs its own check.
    EXPECT_TRUE(broken < missing && missing != std::string::npos) << single.err;
    EXPECT_TRUE(single.err.ends_with("mien-cli: 2 of 6 photos failed\n")) << single.err;
    const std::map<std::string, Bytes> written = treeContents(scratch_.file("j1"));
    EXPECT_EQ(filesIn(scratch_.file("j1")), (std::vector<std::string>{"p1", "p2", "p4", "p6"}));
    // Three spellings of the same option. The last word names the folder, giving "j2", "j-j3" and
    // "j--jobs=4", so no run writes over the reference in "j1".
    for (const std::vector<std::string>& workers : {std::vector<std::string>{"-j", "2"}, {"-j3"}, {"--jobs=4"}}) {
        SCOPED_TRACE(workers.back());
        const Replayed several = replayInto("j" + workers.back(), workers);
        EXPECT_EQ(several.exitCode, single.exitCode);
        EXPECT_EQ(several.err, single.err);
        EXPECT_TRUE(treeContents(scratch_.file("j" + workers.back())) == written) << "differs from -j 1";
    }
    std::map<std::string, Bytes> joined;
    // Shard 1 of 2 takes p1, p3 and p5, shard 2 takes p2, p4 and p6. The first character of the
    // text tells the folders apart, as "shard1" and "shard2".
    for (const char* shard : {"1/2", "2/2"}) {
        const Replayed share = replayInto(std::string("shard") + shard[0], {"--shard", shard});
        EXPECT_EQ(share.exitCode, shard[0] == '1' ? 1 : 0) << share.err;  // the failing photos fall to shard 1
        const std::map<std::string, Bytes> part = treeContents(scratch_.file(std::string("shard") + shard[0]));
        joined.insert(part.begin(), part.end());
    }
    EXPECT_TRUE(joined == written) << "the shards together differ from the whole run";
}

TEST_F(ReplayTest, AMalformedRecipeRunsNothing) {
    // The first step is valid and the second has text where a number belongs. The whole recipe
    // must be checked before step 1 runs, and the message counts steps from 1.
    const std::string text = R"({"mien-recipe": 1, "steps": [{"do": "grayscale"}, {"do": "threshold", "value": "9"}]})";
    writeBytes(scratch_.file("bad.json"), Bytes(text.begin(), text.end()));
    const fs::path out = scratch_.path() / "out";
    const Replayed run = replay(scratch_, {scratch_.file("bad.json"), "-o", out.string(), "--photo", photo("anna")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, scratch_.file("bad.json") + ": Step 2: \"value\" must be a whole number.\n");
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ReplayTest, AWrongCommandLineIsRefusedWithExitStatus2) {
    // In order: no arguments, no output folder, no recipe, a job count of 0, an unknown option and
    // two recipes. "out" is relative to the test's own working folder, which the program shares,
    // so the check after the loop looks there.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {scratch_.file("recipe.json")}, {"-o", "out"},
          {scratch_.file("recipe.json"), "-o", "out", "-j", "0"}, {scratch_.file("recipe.json"), "-o", "out", "--fast"},
          {scratch_.file("recipe.json"), scratch_.file("recipe.json"), "-o", "out"}}) {
        const Replayed run = replay(scratch_, arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err;
    }
    EXPECT_FALSE(fs::exists("out"));
}

TEST_F(ReplayTest, RecipesThatCannotRunAreRefusedBeforeAnythingRuns) {
    // The brackets nest 60,000 deep in a key that stands before the steps. A reader that calls
    // itself for each level could run out of stack here, so the depth has to be limited while
    // reading.
    const std::string deep = R"({"mien-recipe": 1, "note": )" + std::string(60000, '[') + std::string(60000, ']') +
                             R"(, "steps": [{"do": "grayscale"}]})";
    writeBytes(scratch_.file("deep.json"), Bytes(deep.begin(), deep.end()));
    writeBytes(scratch_.file("huge.json"), Bytes{'{', '}'});
    // Extends the file to 67,108,865 bytes, one more than 64 MiB, without writing them out. This
    // tests the limit at its very edge.
    ASSERT_EQ(::truncate(scratch_.file("huge.json").c_str(), (off_t(64) << 20) + 1), 0);
    const struct {
        const char* recipe;
        const char* message;
    } cases[] = {
        {"deep.json", "Cannot run the recipe: the recipe nests deeper than 64 levels"},
        {"huge.json", "Cannot run the recipe: the recipe is larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        const fs::path out = scratch_.path() / "out";
        const Replayed run = replay(scratch_, {scratch_.file(c.recipe), "-o", out.string(), "--photo", photo("anna")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, scratch_.file(c.recipe) + ": " + c.message + ".\n");
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(ReplayTest, UsageErrorsShowNamesEscaped) {
    // The option holds an escape character and the bytes C2 9B, the UTF-8 form of a control
    // character that terminals may also obey. Both must come out as visible text, while the
    // printable "[31m" stays as it is.
    const Replayed run = replay(scratch_, {scratch_.file("recipe.json"), "-o", "out", "--\x1b[31m\xc2\x9b"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "mien-cli: replay has no option --\\x1b[31m\\xc2\\x9b\nRun 'mien-cli replay --help' for help.\n");
}

// A result that would replace a file the run reads is refused before anything runs, as for the
// other commands, unless --in-place is given.
TEST_F(ReplayTest, AResultOntoAnInputIsRefusedWithoutInPlace) {
    // The added step saves under a relative name, which lands in the photo's result folder. For
    // the photo out/p/p.bmp that is the photo itself.
    Recipe saving = recipe_;
    saving.steps.push_back(RecipeStep::withFile(Kind::SaveSelection, "p.bmp"));
    saveRecipe(saving, scratch_.file("saving.json"));
    const fs::path out = scratch_.path() / "out";
    fs::create_directories(out / "p");
    fs::create_directories(out / "q");
    const std::string inFolder = (out / "p" / "p.bmp").string(), linked = (out / "q" / "q.bmp").string();
    fs::copy_file(photo("anna"), inFolder);
    fs::copy_file(photo("ben"), linked);
    // A second name for the photo q.bmp, placed where its result.bmp would go. The paths differ,
    // so only a comparison of the files themselves can notice that the input would be replaced.
    fs::create_hard_link(linked, out / "q" / "result.bmp");
    // Here the recipe is the input at risk: run without --photo, it would be replaced by the
    // marks.json written to the same folder.
    fs::copy_file(scratch_.file("recipe.json"), out / "marks.json");
    const auto before = treeContents(out);
    const std::vector<std::vector<std::string>> cases = {
        {scratch_.file("saving.json"), "-o", out.string(), "--photo", inFolder},
        {scratch_.file("recipe.json"), "-o", out.string(), "--photo", photo("anna"), linked},
        {(out / "marks.json").string(), "-o", out.string()},
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        const Replayed run = replay(scratch_, arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("; pass --in-place to replace it"), std::string::npos) << run.err;
        EXPECT_TRUE(treeContents(out) == before) << "something was written";
        // treeContents sees regular files only, so an empty folder made for anna would show up
        // here alone.
        EXPECT_EQ(filesIn(out), (std::vector<std::string>{"marks.json", "p", "q"}));
    }
    const Replayed inPlace =
        replay(scratch_, {scratch_.file("saving.json"), "-o", out.string(), "--in-place", "--photo", inFolder});
    EXPECT_EQ(inPlace.exitCode, 0) << inPlace.err;
    EXPECT_NE(readBytes(inFolder), readBytes(photo("anna")));
}

// A photo's result folder stays inside DIR whatever the photo is called.
TEST_F(ReplayTest, ResultFolderNamesNeverLeaveTheOutputFolder) {
    const fs::path photos = scratch_.path() / "photos";
    fs::create_directories(photos);
    // The base names are ".", "..", ".mien-replay-abcdef" and "_". Used as they are, the first two
    // would mean the output folder and its parent, and the third looks like a scratch folder of
    // the program.
    for (const char* name : {"..bmp", "...bmp", ".mien-replay-abcdef.bmp", "_.bmp"})
        fs::copy_file(photo("anna"), photos / name);
    // "deep" exists for this run alone, so listing it afterwards shows whether anything was
    // written one level above the output folder.
    const fs::path out = scratch_.path() / "deep" / "out";
    const Replayed run = replay(scratch_, {scratch_.file("recipe.json"), "-o", out.string(), "--photo",
                                           (photos / "..bmp").string(), (photos / "...bmp").string(),
                                           (photos / ".mien-replay-abcdef.bmp").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"_", "_.mien-replay-abcdef", "__"}));
    EXPECT_EQ(filesIn(scratch_.path() / "deep"), std::vector<std::string>{"out"});
    // The base name "." becomes "_", which is already the name of the other photo, so the two
    // would share a folder. The run is refused before it creates anything.
    const Replayed clash = replay(scratch_, {scratch_.file("recipe.json"), "-o", (scratch_.path() / "clash").string(),
                                             "--photo", (photos / "..bmp").string(), (photos / "_.bmp").string()});
    EXPECT_EQ(clash.exitCode, 2);
    EXPECT_NE(clash.err.find("would both be written to"), std::string::npos) << clash.err;
    EXPECT_FALSE(fs::exists(scratch_.path() / "clash"));
}

// Scratch folders that a killed run left are removed by the next run into the folder; one in use
// by a running process (it holds its lock), another user's and names of other forms are kept.
TEST_F(ReplayTest, ALaterRunRemovesScratchFoldersThatKilledRunsLeft) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    const fs::path out = scratch_.path() / "out";
    // Only the first two may go. "inuse1" and "other1" have the right form but are kept for their
    // lock and their owner; the last two have too short an ending or no leading dot. Each holds a
    // file in a subfolder, so removal has to go through the whole tree.
    for (const char* name : {".mien-replay-Ab12Cd", ".mien-replay-zzzzzz", ".mien-replay-inuse1",
                             ".mien-replay-other1", ".mien-replay-x", "mien-replay-abcdef"}) {
        fs::create_directories(out / name / "root");
        writeBytes((out / name / "root" / "3.bmp").string(), Bytes(1000, 7));
    }
    const int inUse = ::open((out / ".mien-replay-inuse1").c_str(), O_RDONLY | O_DIRECTORY);
    // The lock belongs to this open descriptor, so the program, which opens the folder for itself,
    // cannot take it until the close after the run. LOCK_NB makes a failure show at once instead
    // of blocking the test.
    ASSERT_EQ(::flock(inUse, LOCK_EX | LOCK_NB), 0);
    // The program runs as root here, so permissions would not stop it from removing this folder;
    // it has to look at the owner.
    ASSERT_EQ(::lchown((out / ".mien-replay-other1").c_str(), 54321, 54321), 0);
    const Replayed run = replay(scratch_, {scratch_.file("recipe.json"), "-o", out.string()});
    ::close(inUse);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{".mien-replay-inuse1", ".mien-replay-other1", ".mien-replay-x",
                                                      "binarization.bmp", "marks.json", "mien-replay-abcdef",
                                                      "region.bmp", "result.bmp", "selection.bmp", "source.bmp"}));
}

// Results go through the file writer with every promise it keeps for the other commands, for a
// user the files do not belong to: devices, FIFOs and files the user may not write are refused
// and kept, a link's target is written and the link stays.
TEST_F(ReplayTest, ResultsAreWrittenAsTheFileWriterWritesForAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
    ::chmod(scratch_.path().c_str(), 0755);
    const struct {
        const char* kind;
        std::function<bool(const std::string&)> make;
        fs::file_type kept;
    } cases[] = {
        {"device", [](const std::string& name) { return ::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         fs::file_type::character},
        {"fifo", [](const std::string& name) { return ::mkfifo(name.c_str(), 0666) == 0; }, fs::file_type::fifo},
        {"read-only",
         [](const std::string& name) {
             // The file belongs to root and is read-only, but the folder is open to everyone, so
             // another user could still replace it by a rename. The writer must refuse because of
             // the file's own mode.
             writeBytes(name, Bytes{1, 2, 3});
             return ::chmod(name.c_str(), 0444) == 0;
         },
         fs::file_type::regular},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const fs::path out = scratch_.path() / ("out" + std::to_string(++round));
        fs::create_directories(out);
        ::chmod(out.c_str(), 0777);
        const std::string special = (out / "selection.bmp").string();
        if (!c.make(special)) {
            ADD_FAILURE() << "cannot make the " << c.kind;
            continue;
        }
        // Run as another user, since root passes the permission checks that the read-only case
        // depends on.
        const pid_t child = startCli(scratch_, {"replay", scratch_.file("recipe.json"), "-o", out.string()},
                                     [] { becomeUser(65534); });
        const CliRun run = finishCli(scratch_, child);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, scratch_.file("recipe.json") + ": Cannot create file " + special + ".\n");
        EXPECT_EQ(fs::symlink_status(special).type(), c.kept);
        // Names with a leading dot would be scratch files or folders of the failed run.
        for (const std::string& name : filesIn(out)) EXPECT_FALSE(name.starts_with(".")) << name;
    }
    const fs::path out = scratch_.path() / "linked";
    fs::create_directories(out);
    ::chmod(out.c_str(), 0777);
    // The target lies outside the output folder and is given to the user who runs the program. Its
    // single byte cannot be mistaken for a result, so the comparison at the end, which reads
    // through the link, shows that the target was really written.
    writeBytes(scratch_.file("target.bmp"), Bytes{1});
    ::chown(scratch_.file("target.bmp").c_str(), 65534, 65534);
    fs::create_symlink(scratch_.file("target.bmp"), out / "selection.bmp");
    const pid_t child = startCli(scratch_, {"replay", scratch_.file("recipe.json"), "-o", out.string()},
                                 [] { becomeUser(65534); });
    const CliRun run = finishCli(scratch_, child);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(out / "selection.bmp"));
    expectWindowResults(photo("anna"), out);
}

}  // namespace
}  // namespace mien
