// mien-cli detect and otsu against the library calls they stand for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <nlohmann/json.hpp>
#include <string>

#include "detect/face_marks.h"
#include "detect/feature_detector.h"
#include "detect/photo.h"
#include "imaging/binarize.h"
#include "imaging/otsu.h"
#include "raster/photo_io.h"
#include "raster/picture_io.h"
#include "test_files.h"

namespace mien {
namespace {

using nlohmann::json;
using test_support::readBytes;
using test_support::ScratchDir;

// What one command left behind; an exit code of -1 means that it did not exit normally.
struct CommandRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a command line through the shell with its output streams in files of the scratch folder.
CommandRun runCommand(const ScratchDir& scratch, const std::string& commandLine) {
    // Each run overwrites the same two files, but their text is copied into the result, so earlier
    // results stay valid.
    const std::string out = scratch.file("out.txt"), err = scratch.file("err.txt");
    // The shell splits the command line, so callers quote names that need it and may put a
    // variable assignment in front of the program.
    const int status = std::system((commandLine + " >" + out + " 2>" + err).c_str());
    const auto text = [](const std::string& file) {
        const test_support::Bytes bytes = readBytes(file);
        return std::string(bytes.begin(), bytes.end());
    };
    // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only after
    // WIFEXITED says yes.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
}

CommandRun runCli(const ScratchDir& scratch, const std::string& arguments) {
    return runCommand(scratch, std::string(MIEN_CLI_PATH) + " " + arguments);
}

std::string sourceFile(const std::string& name) { return std::string(MIEN_SOURCE_ROOT) + "/" + name; }

// A test photograph as a BMP file, the only kind of photo the program reads.
std::string bmpOf(const ScratchDir& scratch, const std::string& photo, Bitmap* decoded = nullptr) {
    // The JPEG is decoded once, and both the BMP file and the optional bitmap come from that
    // result. Library calls on the bitmap therefore see the same pixels as the program does in the
    // file.
    const Bitmap bitmap = test_support::loadPhoto(sourceFile("tests/data/photos/" + photo + ".jpg"));
    const std::string file = scratch.file(photo + ".bmp");
    test_support::writeBytes(file, encodeBmp24(bitmap));
    if (decoded) *decoded = bitmap.copy();
    return file;
}

json boxJson(const TRect& box) {
    return {{"left", box.left}, {"top", box.top}, {"width", box.width()}, {"height", box.height()}};
}

TEST(CliDetect, JsonLinesGiveTheDetectorsBoxesInPhotoAndFramePixels) {
    ScratchDir scratch;
    Bitmap portrait;
    const std::string portraitFile = bmpOf(scratch, "man-goatee", &portrait);
    const std::string fruitsFile = bmpOf(scratch, "fruits");
    // Two photos in one run, one with a face and one without, must give one JSON line each in the
    // order of the arguments.
    const CommandRun run = runCli(scratch, "detect --json " + portraitFile + " " + fruitsFile);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::size_t lineEnd = run.out.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    const json first = json::parse(run.out.substr(0, lineEnd));
    // parse accepts the closing newline but throws if anything else follows the object, so this
    // also checks that there is no third line.
    const json second = json::parse(run.out.substr(lineEnd + 1));

    const std::vector<DetectedFace> faces = FeatureDetector().detect(portrait);
    // The checks below index the first face, so a different count has to stop the test here.
    ASSERT_EQ(faces.size(), 1u);
    // The detector answers in photo pixels; the photo's size is needed to convert the boxes to the
    // frame's pixels.
    const DetectedFace inFrame = photoToFrame(faces[0], portrait.width(), portrait.height());
    EXPECT_EQ(first["file"], portraitFile);
    ASSERT_EQ(first["faces"].size(), 1u);
    const json& face = first["faces"][0];
    EXPECT_EQ(face["box"], boxJson(faces[0].face));
    EXPECT_EQ(face["in_frame"]["box"], boxJson(inFrame.face));
    // The loop indexes both lists with one counter, so their sizes must agree first.
    ASSERT_EQ(face["eyes"].size(), faces[0].eyes.size());
    for (std::size_t k = 0; k < faces[0].eyes.size(); ++k) {
        EXPECT_EQ(face["eyes"][k]["box"], boxJson(faces[0].eyes[k]));
        EXPECT_EQ(face["in_frame"]["eyes"][k]["box"], boxJson(inFrame.eyes[k]));
    }
    // The mouth may be absent: the JSON then holds null under its key, and there is no box to
    // dereference.
    if (faces[0].mouth) {
        EXPECT_EQ(face["mouth"]["box"], boxJson(*faces[0].mouth));
        EXPECT_EQ(face["in_frame"]["mouth"]["box"], boxJson(*inFrame.mouth));
    } else {
        EXPECT_TRUE(face["mouth"].is_null());
    }
    // Comparing the whole object shows that a photo without faces gives an empty array, not null,
    // and no further keys.
    EXPECT_EQ(second, (json{{"file", fruitsFile}, {"faces", json::array()}}));
}

TEST(CliDetect, TableSaysWhenNoFaceWasFoundAndReadFailuresExitWithOne) {
    ScratchDir scratch;
    const std::string fruitsFile = bmpOf(scratch, "fruits");
    const CommandRun found = runCli(scratch, "detect " + fruitsFile);
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_NE(found.out.find(fruitsFile + " no face found"), std::string::npos) << found.out;

    // The missing file comes first, so the run has to go on after a failure to reach the second
    // photo, and still exit with 1.
    const std::string missing = scratch.file("missing.bmp");
    const CommandRun failed = runCli(scratch, "detect --json " + missing + " " + fruitsFile);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, missing + ": Cannot open file " + missing + ".\n");
    // The output parses as a single JSON value, so the failed file left no line of its own on
    // standard output.
    EXPECT_EQ(json::parse(failed.out)["file"], fruitsFile);
}

// Names that would rewrite a terminal are shown escaped; the JSON lines carry any name, a name
// that is not UTF-8 with its bytes beside the look.
TEST(CliDetect, AnyFileNameIsPrintedEscapedAndCarriedByJson) {
    ScratchDir scratch;
    const std::string fruitsFile = bmpOf(scratch, "fruits");
    struct Name {
        // The name on disk, its look in the table and in error messages, and the string expected
        // after parsing the JSON.
        std::string bytes, shown, inJson;
        // Whether the JSON must also carry a file_bytes entry.
        bool notUtf8;
    };
    // The first literal is split because a hex escape takes every hex digit that follows: "\x9b1"
    // would be read as one number. C2 9B is the UTF-8 form of the control character U+009B. The
    // byte FF never occurs in UTF-8, so the second name reaches the JSON only as its escaped look.
    // The third is printable UTF-8 and must pass unchanged.
    const Name names[] = {
        {"esc\x1b[2Jcsi\xc2\x9b" "1m.bmp", "esc\\x1b[2Jcsi\\xc2\\x9b" "1m.bmp", "esc\x1b[2Jcsi\xc2\x9b" "1m.bmp", false},
        {"bad\xff\\\".bmp", "bad\\xff\\\".bmp", "bad\\xff\\\".bmp", true},
        {"\xe9\x81\xb8.bmp", "\xe9\x81\xb8.bmp", "\xe9\x81\xb8.bmp", false},
    };
    for (const Name& name : names) {
        SCOPED_TRACE(name.shown);
        const std::string file = scratch.file(name.bytes);
        std::filesystem::copy_file(fruitsFile, file);
        // Single quotes keep the backslash, the double quote and the bracket from the shell; none
        // of the names holds a single quote.
        const std::string quoted = "'" + file + "'";
        const CommandRun table = runCli(scratch, "detect " + quoted);
        EXPECT_EQ(table.exitCode, 0) << table.err;
        EXPECT_NE(table.out.find(scratch.file(name.shown) + " no face found"), std::string::npos) << table.out;
        const CommandRun lines = runCli(scratch, "detect --json " + quoted);
        EXPECT_EQ(lines.exitCode, 0) << lines.err;
        // The raw control characters must be absent from the JSON text, yet parsing has to bring
        // them back, so they must be written as JSON escapes.
        EXPECT_EQ(lines.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(lines.out.find("\xc2\x9b"), std::string::npos);
        const json parsed = json::parse(lines.out);
        EXPECT_EQ(parsed["file"], scratch.file(name.inJson));
        EXPECT_EQ(parsed.contains("file_bytes"), name.notUtf8);
        // The added "no" names a file that does not exist, which brings the same bytes into the
        // error message.
        const CommandRun failed = runCli(scratch, "detect --json '" + scratch.file("no" + name.bytes) + "'");
        const std::string missing = scratch.file("no" + name.shown);
        EXPECT_EQ(failed.err, missing + ": Cannot open file " + missing + ".\n");
    }
}

TEST(CliDetect, CommandLinesThatDoNotFit) {
    ScratchDir scratch;
    // Exit code 2 stands for a command line that does not fit, apart from the 1 given when a file
    // cannot be read. The last case shows that a word merely starting with otsu is no threshold.
    for (const char* arguments : {"detect", "detect --json", "detect --json=yes a.bmp", "otsu", "otsu a.bmp b.bmp",
                                  "binarize a.bmp b.bmp --threshold otsus"})
        EXPECT_EQ(runCli(scratch, arguments).exitCode, 2) << arguments;
}

// The classifier (OpenCV) and the image readers (Qt) are loaded when first needed: a command
// on BMP files starts without either. A program that cannot find them says so for what needs
// them and does everything else as before.
TEST(CliDetect, LargeLibrariesAreLoadedOnlyWhenNeeded) {
    ScratchDir scratch;
    const std::string bmp = bmpOf(scratch, "man-goatee");
    const std::string jpeg = sourceFile("tests/data/photos/man-goatee.jpg");
    // A TIFF is read by the image library only (JPEG and PNG have readers of their own).
    const std::string tiff = scratch.file("man-goatee.tif");
    test_support::writeBytes(tiff, encodePhoto(loadPhoto(jpeg), PhotoFormat::Tiff));
    // Each command with the libraries it must load. Writing a PNG needs Qt even though the input
    // is a BMP.
    const struct {
        std::string arguments;
        bool qt, openCv;
    } commands[] = {
        {"frame " + bmp + " " + scratch.file("frame.bmp"), false, false},
        {"gray " + bmp + " " + scratch.file("gray.png") + " --format png", true, false},
        {"frame " + jpeg + " " + scratch.file("frame.bmp"), true, false},
        {"frame " + tiff + " " + scratch.file("frame.bmp"), true, false},
        {"detect " + bmp, false, true},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.arguments);
        // With LD_DEBUG=libs the system's loader names on standard error every library it looks for.
        const CommandRun run = runCommand(scratch, "LD_DEBUG=libs " + std::string(MIEN_CLI_PATH) + " " + command.arguments);
        EXPECT_EQ(run.exitCode, 0);
        // Without this check an empty report would pass as proof that neither library was loaded.
        EXPECT_NE(run.err.find("libstdc++"), std::string::npos) << "the loader's report is missing";
        // Both directions are checked: a library must appear when the command needs it and must
        // not appear otherwise.
        EXPECT_EQ(run.err.find("libQt6Gui") != std::string::npos, command.qt);
        EXPECT_EQ(run.err.find("libopencv_objdetect") != std::string::npos, command.openCv);
    }

    // A copy of the program in a folder of its own finds neither module beside it.
    std::filesystem::create_directory(scratch.file("bin"));
    const std::string alone = scratch.file("bin/mien-cli");
    // The expected folder is worked out as text, with its ".." parts folded, to match the path in
    // the messages.
    const std::string modules = (std::filesystem::path(scratch.file("bin")) / MIEN_MODULES_FROM_PROGRAMS).lexically_normal().string();
    std::filesystem::copy_file(MIEN_CLI_PATH, alone);
    const CommandRun detect = runCommand(scratch, alone + " detect " + bmp);
    EXPECT_EQ(detect.exitCode, 1);
    EXPECT_EQ(detect.out, "");
    // rfind from position 0 tests only the beginning of the text. The loader's own reason follows
    // the colon and is left out of the comparison.
    EXPECT_EQ(detect.err.rfind("detect: Cannot load the face detector (" + modules + "/libmien_cascades.so: ", 0),
              0u)
        << detect.err;
    const CommandRun photo = runCommand(scratch, alone + " frame " + tiff + " " + scratch.file("frame.bmp"));
    EXPECT_EQ(photo.exitCode, 1);
    EXPECT_NE(photo.err.find("Cannot load the image readers (" + modules + "/libmien_qtcodecs.so: "),
              std::string::npos)
        << photo.err;
    // The same lone copy still converts a BMP, so a missing module stops only the work that needs
    // it.
    EXPECT_EQ(runCommand(scratch, alone + " frame " + bmp + " " + scratch.file("frame.bmp")).exitCode, 0);
}

TEST(CliOtsu, PrintsTheThresholdThatBinarizeOtsuUses) {
    ScratchDir scratch;
    for (const char* photo : {"man-smiling", "starry-night"}) {
        Bitmap picture;
        const std::string file = bmpOf(scratch, photo, &picture);
        // The expected value comes from the library, on the same pixels as the BMP file holds.
        const int expected = *otsuThreshold(luminanceHistogram(picture));
        const CommandRun run = runCli(scratch, "otsu " + file);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, std::to_string(expected) + "\n");

        const std::string mask = scratch.file("mask.bmp");
        ASSERT_EQ(runCli(scratch, "binarize " + file + " " + mask + " --threshold otsu").exitCode, 0);
        Workspace workspace;
        // The mask made with the word otsu must equal, byte for byte, the one made with the number
        // that the otsu command printed. Comparing inside EXPECT_TRUE names the photo on a
        // mismatch instead of dumping two files.
        EXPECT_TRUE(readBytes(mask) == encodeBmp24(binarize(picture, expected, workspace))) << photo;
    }
}

}  // namespace
}  // namespace mien
