// The Photo menus: exporting the composition canvas, and features of the main window made into
// components.
#include <deque>

#include <QMenu>
#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <QScrollBar>

#include "compose_fixture.h"
#include "imaging/components.h"
#include "photo_samples.h"
#include "raster/photo_io.h"
#include "test_files.h"
#include "ui/photo_dialogs.h"
#include "ui/photo_menu.h"
#include "ui/tform1.h"

namespace mien::ui {
namespace {

namespace fs = std::filesystem;

// Each dialog takes the next scripted answer.
class ScriptedPhotoDialogs : public PhotoDialogs {
public:
    // Photo imports and component imports both draw from photoAnswers, so a test that mixes them
    // has to queue the files in the order in which it triggers the actions.
    std::optional<std::string> openPhoto(QWidget*) override { return next(photoAnswers); }
    std::optional<std::string> exportPicture(QWidget*, const std::string& start) override {
        // The start path is recorded before the answer is taken, so a cancelled export still
        // leaves its entry in exportStarts.
        exportStarts.push_back(start);
        return next(exportAnswers);
    }
    // The offered list is ignored and the scripted index is returned as it stands, so a test has
    // to know the order of the panes: 2 picks the result pane and 3 the binarization pane.
    std::optional<int> choose(QWidget*, const QString&, const QStringList&) override { return next(choiceAnswers); }
    std::optional<std::string> componentName(QWidget*, const std::string& suggestion) override {
        suggestions.push_back(suggestion);
        return next(nameAnswers);
    }
    bool confirmReplace(QWidget*, const std::string& fileName) override {
        replaceQuestions.push_back(fileName);
        return next(replaceAnswers);
    }

    // Each call consumes one answer from the front, and std::nullopt stands for a cancelled
    // dialog. Answers left in a queue at the end of a test raise no failure; only a missing one
    // does.
    std::deque<std::optional<std::string>> photoAnswers, exportAnswers, nameAnswers;
    std::deque<std::optional<int>> choiceAnswers;
    std::deque<bool> replaceAnswers;
    // What the program passed to the dialogs, in call order. An empty list also proves that the
    // dialog never ran, which the tests use to show that a command stopped early.
    std::vector<std::string> suggestions, replaceQuestions, exportStarts;

private:
    // Serves the optional and the bool queues alike. On an empty queue the test is marked as
    // failed, and T{} comes back, meaning a cancel for the optionals and a "no" for the replace
    // question. The command under test can then finish instead of waiting for a user.
    template <class T>
    static T next(std::deque<T>& answers) {
        if (answers.empty()) {
            // ADD_FAILURE is used because the fatal FAIL returns without a value, which a function
            // returning T does not allow.
            ADD_FAILURE() << "a dialog ran without a scripted answer";
            return T{};
        }
        // The answer is copied out first, since pop_front destroys the element that front() refers
        // to.
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Runs the composition window with its photo dialogs replaced by scripted ones. A test queues
// answers in dialogs_, triggers an action by its object name, then looks at the written files and
// at the messages collected in errors_.
class CanvasExportTest : public compose_testing::CompositionTest {
protected:
    void SetUp() override {
        CompositionTest::SetUp();
        // The scripted dialogs go in before the creation handlers run, and the earlier pointer is
        // kept for TearDown.
        previous_ = setPhotoDialogs(&dialogs_);
        runCreationHandlers();
    }
    void TearDown() override {
        // dialogs_ dies with the fixture, so the earlier dialogs are put back first; otherwise the
        // global setting would point to a destroyed object.
        setPhotoDialogs(previous_);
        CompositionTest::TearDown();
    }

    // The answer must be queued before the trigger, because the dialog asks for it while the
    // action runs. The result of findChild is dereferenced unchecked, so the name has to be that
    // of an action in form2_.
    void exportAs(const char* action, const fs::path& file) {
        dialogs_.exportAnswers.push_back(file.string());
        form2_->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }

    // A white-keyed component with a red 3 x 2 block, stamped at (10, 20).
    void stampRedBlock() {
        // Red covers columns 1 to 3 and rows 1 to 2, leaving a border on all four sides. Stamped
        // at (10, 20), the block lands on canvas columns 11 to 13 and rows 21 to 22.
        Bitmap component(5, 4);
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 4; ++x) component.setPixel(x, y, clRed);
        // A click on the canvas stamps whatever Image3 holds at that moment, so the component has
        // to be set before the mouse call.
        form2_->Image3->pane().set(std::move(component));
        form2_->Image2MouseDown(10, 20);
    }

    // Only joins the path and creates nothing, so it also serves to check that a file is absent.
    fs::path file(const std::string& name) const { return root_ / name; }

    ScriptedPhotoDialogs dialogs_;

private:
    PhotoDialogs* previous_ = nullptr;
};

TEST_F(CanvasExportTest, PhotoMenuComesAfterTheFileMenu) {
    QStringList titles;
    for (QAction* menu : form2_->MainMenu1->actions()) titles << menu->text();
    // value(0) gives an empty string when there are no menus, so the test fails on the comparison
    // instead of reading past the end of the list.
    EXPECT_EQ(titles.value(0), QStringLiteral(u"檔案"));
    EXPECT_TRUE(titles.contains(QStringLiteral("Photo"))) << titles.join(',').toStdString();
}

TEST_F(CanvasExportTest, CanvasExportsWithItsBackgroundTransparent) {
    stampRedBlock();
    exportAs("ExportTransparent1", file("face.png"));
    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    // Converting to ARGB32 gives each pixel plain, unpremultiplied channels, so the comparison
    // below does not depend on the format in which the PNG was stored.
    const QImage image = QImage(QString::fromStdString(file("face.png").string())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(240, 320));
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            // The half-open ranges hold x from 11 to 13 and y from 21 to 22, the stamped 3 x 2
            // block. Every other pixel must be white with alpha 0, so the colour under the
            // transparent part is checked as well.
            const bool red = x >= 11 && x < 14 && y >= 21 && y < 23;
            ASSERT_EQ(image.pixel(x, y), red ? qRgba(255, 0, 0, 255) : qRgba(255, 255, 255, 0)) << x << "," << y;
        }
}

TEST_F(CanvasExportTest, CanvasExportsOpaqueInEachFormat) {
    stampRedBlock();
    // A reference to the live canvas, which the comparisons below take as the expected picture
    // after each export.
    const Bitmap& canvas = *form2_->Image2->pane().picture.bitmap();
    // These three must come back pixel for pixel, so the WebP export has to be lossless too.
    for (const char* name : {"face.png", "face.tif", "face.webp"}) {
        exportAs("ExportPicture1", file(name));
        EXPECT_TRUE(samePixels(loadPhoto(file(name).string()), canvas)) << name;
    }
    // JPEG does not keep exact pixels, so only the width is compared after reading the file back.
    exportAs("ExportPicture1", file("face.jpg"));
    EXPECT_EQ(loadPhoto(file("face.jpg").string()).width(), 240);
    EXPECT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
}

// Both refusals come after a name has been chosen: the first because JPEG has no transparency, the
// second because .gif is not an export format. The messages collect in the order of the two
// commands, and neither attempt may leave a file behind.
TEST_F(CanvasExportTest, FormatsThatCannotHoldTheExportAreRefused) {
    exportAs("ExportTransparent1", file("face.jpg"));
    exportAs("ExportPicture1", file("face.gif"));
    EXPECT_EQ(errors_.messages,
              (QStringList{QStringLiteral("only PNG, TIFF and WebP keep a transparent background."),
                           QString::fromStdString(file("face.gif").string() +
                                                  ": choose a name ending in .png, .jpg, .tif, .webp or .bmp.")}));
    EXPECT_FALSE(fs::exists(file("face.jpg")));
    EXPECT_FALSE(fs::exists(file("face.gif")));
    dialogs_.exportAnswers.push_back(std::nullopt);  // cancelled: nothing happens
    form2_->findChild<QAction*>(QStringLiteral("ExportPicture1"))->trigger();
    // The count stays at the two messages from above, so a cancel adds no error of its own.
    EXPECT_EQ(errors_.messages.size(), 2);
}

using ::mien::test_support::Bytes;

// The main window beside the composition window and the browsers, as at start-up.
class MainPhotoTest : public CanvasExportTest {
protected:
    // The base SetUp goes first, so the scripted dialogs and the composition window are there
    // before the main window is built. The folder of the mask frame is made here because moving
    // the threshold slider writes a file into it.
    void SetUp() override {
        CanvasExportTest::SetUp();
        form1_ = std::make_unique<TForm1>();
        Form1 = form1_.get();
        fs::create_directories(bench().files().maskFrame.parent_path());
    }
    void TearDown() override {
        // The global pointer is cleared before the window is destroyed, so nothing can reach a
        // dead window through Form1. The composition side goes last, the reverse of SetUp.
        Form1 = nullptr;
        form1_.reset();
        CanvasExportTest::TearDown();
    }

    Workbench& bench() { return form1_->workbench(); }
    void trigger1(const char* action) { form1_->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
    // Returns a reference into the pane, which must already hold a bitmap. A test that needs the
    // earlier state after another command has to take a copy(), as the reference may no longer
    // show it.
    const Bitmap& paneBitmap(PaneId id) { return *bench().pane(id).picture.bitmap(); }

    // Returns the full path so that it can be queued as a dialog answer at once. A subfolder in
    // the name has to exist already.
    std::string writePhoto(const std::string& name, const Bytes& bytes) {
        ::mien::test_support::writeBytes(file(name).string(), bytes);
        return file(name).string();
    }
    void importPhoto(const std::string& fileName) {
        dialogs_.photoAnswers.push_back(fileName);
        trigger1("ImportPhoto1");
    }
    // Two clicks on the source pane.
    void markBox(int x1, int y1, int x2, int y2) {
        // The two points are opposite corners of the box; the first click alone does not complete
        // it.
        form1_->Image1MouseDown(x1, y1);
        form1_->Image1MouseDown(x2, y2);
    }
    // Makes a component under the typed name.
    void makeComponent(const char* action, const std::optional<std::string>& typed) {
        // The name may be typed with or without .bmp, and std::nullopt plays a cancelled name
        // dialog.
        dialogs_.nameAnswers.push_back(typed);
        trigger1(action);
    }
    // Looks at all messages since the start of the test, so it is of no use after a step that is
    // expected to report an error.
    void expectNoErrors() { EXPECT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString(); }

    std::unique_ptr<TForm1> form1_;
};

TEST_F(MainPhotoTest, PhotoMenuFollowsTheFiveMenus) {
    QStringList titles;
    for (QAction* menu : form1_->menuBar()->actions()) titles << menu->text();
    ASSERT_GE(titles.size(), 6);
    EXPECT_EQ(titles.mid(0, 5), (QStringList{QStringLiteral(u"檔案"), QStringLiteral(u"動作"), QStringLiteral(u"膚色分離"),
                                             QStringLiteral(u"邊緣偵測"), QStringLiteral(u"二次處理")}));
    const auto* photoMenu = form1_->findChild<QMenu*>(QStringLiteral("Photo1"));
    ASSERT_NE(photoMenu, nullptr);
    // indexOf gives -1 for a missing title, so this one check fails both when the menu is absent
    // and when it stands among the first five.
    EXPECT_GE(titles.indexOf(QStringLiteral("Photo")), 5);
    QStringList items;
    for (QAction* item : photoMenu->actions()) items << item->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Import photo..."), QStringLiteral("Export picture..."),
                                  QStringLiteral("Make component from box"), QStringLiteral("Make component from region"),
                                  QStringLiteral("Import component...")}));
    EXPECT_EQ(form1_->findChild<QAction*>(QStringLiteral("ImportPhoto1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
}

TEST_F(MainPhotoTest, ImportedPhotoFillsThePanesAsOpenWouldAndRecallReadsItAgain) {
    const Bitmap piece = ::mien::test_support::photoPiece();
    importPhoto(writePhoto("portrait.webp", encodePhoto(piece, PhotoFormat::Webp)));
    expectNoErrors();
    EXPECT_TRUE(samePixels(paneBitmap(PaneId::Source), piece));
    EXPECT_EQ(form1_->findChild<PaneWidget*>(QStringLiteral("Image1"))->width(), piece.width());
    // A second workbench opens the same pixels as a BMP. Its selection and result panes are the
    // reference for what the import must have put into the window's own panes.
    Workbench opened;
    ::mien::test_support::writeBytes(file("same.bmp").string(), encodeBmp24(piece));
    opened.open(file("same.bmp").string());
    EXPECT_TRUE(samePixels(paneBitmap(PaneId::Selection), *opened.pane(PaneId::Selection).picture.bitmap()));
    EXPECT_TRUE(samePixels(paneBitmap(PaneId::Result), *opened.pane(PaneId::Result).picture.bitmap()));
    // The low-pass filter changes the source pane, so the match after Undo1 shows that the photo
    // was read again and not merely left alone.
    form1_->LPF1Click();
    form1_->findChild<QAction*>(QStringLiteral("Undo1"))->trigger();
    EXPECT_TRUE(samePixels(paneBitmap(PaneId::Source), piece));
}

TEST_F(MainPhotoTest, PictureNamedOnTheCommandLineComesInAsImportBringsIt) {
    const Bitmap piece = ::mien::test_support::photoPiece();
    const std::string photo = writePhoto("portrait.png", encodePhoto(piece, PhotoFormat::Png));
    // No dialog answer is queued, so if this path opened a dialog, the scripted dialogs would fail
    // the test.
    importPhotoFile(*form1_, photo);
    expectNoErrors();
    EXPECT_TRUE(samePixels(paneBitmap(PaneId::Source), piece));
}

TEST_F(MainPhotoTest, PhotoThatDoesNotDecodeIsReportedAndNoPaneEmpties) {
    importPhoto(::mien::test_support::assetPath("baboon.jpg"));
    // A copy is needed here: the check after the failed import must compare with the frame as it
    // was before.
    const Bitmap frame = paneBitmap(PaneId::Selection).copy();
    // The file exists but ends after six bytes, so the failure has to come from decoding it and
    // not from opening it.
    const std::string broken = writePhoto("broken.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16});
    importPhoto(broken);
    ASSERT_EQ(errors_.messages.size(), 1);
    // Only the start of the message is compared, because the text after the colon gives the reason
    // for the failed decoding.
    EXPECT_TRUE(errors_.messages[0].startsWith(QString::fromStdString(broken + " is not a picture this program can read: ")))
        << errors_.messages[0].toStdString();
    EXPECT_EQ(paneBitmap(PaneId::Source).width(), 512);
    EXPECT_TRUE(samePixels(paneBitmap(PaneId::Selection), frame));
}

TEST_F(MainPhotoTest, BoxBecomesAComponentThatTheBrowsersShowAndTheCanvasStamps) {
    // The photo is loaded a second time, apart from the window, so the expected box is cut from
    // pixels that no command has touched.
    const Bitmap baboon = loadPhoto(::mien::test_support::assetPath("baboon.jpg"));
    importPhoto(::mien::test_support::assetPath("baboon.jpg"));
    markBox(100, 120, 140, 150);
    makeComponent("ComponentFromBox1", "feature-1.bmp");
    expectNoErrors();
    EXPECT_EQ(dialogs_.suggestions, std::vector<std::string>{"feature-1.bmp"});
    Picture saved;
    loadPicture(saved, component("feature-1.bmp").string());
    EXPECT_TRUE(samePixels(*saved.bitmap(), cutBox(baboon, 100, 120, 140, 150)));
    // Both the list and the selection are checked: each browser must list the new file without a
    // manual refresh, and form3_ must also have it selected.
    for (ComponentBrowser* browser : browsers()) EXPECT_TRUE(captions(*browser).contains(QStringLiteral("feature-1.bmp")));
    ASSERT_NE(form3_->ListView1->selectedItem(), nullptr);
    EXPECT_EQ(form3_->ListView1->selectedItem()->text(), QStringLiteral("feature-1.bmp"));

    dropFromForm3(QStringLiteral("feature-1.bmp"));
    form2_->Image2MouseDown(5, 7);
    const Bitmap& canvas = *form2_->Image2->pane().picture.bitmap();
    // The stamp's top left corner is at (5, 7), so component pixel (3, 2) lands on canvas (8, 9).
    // The box began at (100, 120), so that pixel came from photo position (103, 122).
    EXPECT_EQ(canvas.pixel(5 + 3, 7 + 2), baboon.pixel(103, 122));
    expectNoErrors();
}

TEST_F(MainPhotoTest, RegionBecomesAComponentStampedWithoutItsWhiteBackground) {
    ::mien::test_support::Bytes header(1078, 0);
    // The template is put in place before the region is grown below; apart from its first two
    // bytes it is all zeros.
    header[0] = 'B';
    header[1] = 'M';
    ::mien::test_support::writeBytes(bench().files().growTemplate.string(), header);
    importPhoto(::mien::test_support::assetPath("baboon.jpg"));
    // The threshold slider at 250 leaves the dark pixels of the frame; a seed in a dark block.
    form1_->findChild<QScrollBar*>(QStringLiteral("ScrollBar1"))->setValue(250);
    const Bitmap& mask = paneBitmap(PaneId::Binarization);
    // A negative X means that no seed has been found yet; it also ends both search loops as soon
    // as one is.
    TPoint seed{-1, -1};
    // The limits keep the 11 x 11 block inside the 240 x 320 mask: the last centre, (234, 314),
    // reaches column 239 and row 319.
    for (int y = 5; y < 315 && seed.X < 0; ++y)
        for (int x = 5; x < 235 && seed.X < 0; ++x) {
            bool dark = true;
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx) dark = dark && mask.pixel(x + dx, y + dy) == clBlack;
            if (dark) seed = {x, y};
        }
    // Stops the test here when no block is wholly black, so that growing never starts from (-1,
    // -1).
    ASSERT_GE(seed.X, 0);
    // The seed has to be set before Button2Click grows the region, and the component is then made
    // from the result of that growth.
    form1_->SetRegionGrowSeed(seed.X, seed.Y);
    form1_->Button2Click();
    makeComponent("ComponentFromRegion1", "mouth");
    expectNoErrors();
    ASSERT_TRUE(captions(*form3_).contains(QStringLiteral("mouth.bmp")));

    // A red canvas under the stamp shows where the component's white pixels leave it alone.
    Bitmap red(240, 320);
    // Row 319 is left out of the red area, and the comparison below stops before it as well.
    for (int y = 0; y < 319; ++y)
        for (int x = 0; x < 240; ++x) red.setPixel(x, y, clRed);
    form2_->Image3->pane().set(std::move(red));
    form2_->Image2MouseDown(0, 0);
    dropFromForm3(QStringLiteral("mouth.bmp"));
    // After the drop, Image3 holds the component as it will be stamped. This copy is the reference
    // for the canvas check.
    const Bitmap stamp = form2_->Image3->pane().picture.bitmap()->copy();
    form2_->Image2MouseDown(0, 0);
    const Bitmap& canvas = *form2_->Image2->pane().picture.bitmap();
    int kept = 0;
    for (int y = 0; y < stamp.height() && y < 319; ++y)
        for (int x = 0; x < stamp.width() && x < 240; ++x) {
            // Only exact clWhite lets the canvas through; a pixel that is nearly white is stamped
            // like any other colour.
            const TColor expected = stamp.pixel(x, y) == clWhite ? clRed : stamp.pixel(x, y);
            ASSERT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
            kept += stamp.pixel(x, y) == clWhite;
        }
    // Without at least one white pixel in the component, the loop would pass without testing the
    // transparent background at all.
    EXPECT_GT(kept, 0);
}

// Each command is run one step too early: no picture, no box, no grown region, an empty pane. No
// name or export answer is queued, so every command has to report its message before it reaches
// that dialog.
TEST_F(MainPhotoTest, CommandsSayWhatToDoFirst) {
    trigger1("ComponentFromBox1");
    importPhoto(::mien::test_support::assetPath("baboon.jpg"));
    trigger1("ComponentFromBox1");
    trigger1("ComponentFromRegion1");
    dialogs_.choiceAnswers.push_back(3);  // the binarization pane, still empty
    trigger1("ExportPicture1");
    EXPECT_EQ(errors_.messages,
              (QStringList{QStringLiteral("Open or import a picture first."),
                           QStringLiteral("Mark a box first: click two corners on the source pane."),
                           QString::fromStdString("No region has been grown yet (" + bench().files().growResult.string() +
                                                  " does not exist): grow a region first."),
                           QStringLiteral("The binarization pane holds no picture to export: open or import one first.")}));
    EXPECT_TRUE(dialogs_.suggestions.empty());
}

TEST_F(MainPhotoTest, ComponentNamesStayInTheFolderAndReplacingAsksFirst) {
    importPhoto(::mien::test_support::assetPath("baboon.jpg"));
    markBox(0, 0, 10, 10);
    makeComponent("ComponentFromBox1", "../escape");
    EXPECT_EQ(errors_.messages, QStringList{QStringLiteral("A component name cannot hold a path separator: ../escape.")});
    // The name would have led to the parent of the component folder, so that is where a stray file
    // is looked for.
    EXPECT_FALSE(fs::exists(ComponentDir().parent_path() / "escape.bmp"));

    compose_testing::writeBmp(component("brow.bmp"), test_support::filledBitmap(3, 3, clBlue));
    // The bytes are kept to tell a declined replacement, which leaves them equal, from an accepted
    // one, which must change them. The blue 3 x 3 picture differs in size from the marked box.
    const auto before = ::mien::test_support::readBytes(component("brow.bmp").string());
    dialogs_.replaceAnswers.push_back(false);
    makeComponent("ComponentFromBox1", "brow");
    EXPECT_EQ(::mien::test_support::readBytes(component("brow.bmp").string()), before);
    dialogs_.replaceAnswers.push_back(true);
    makeComponent("ComponentFromBox1", "brow.bmp");
    EXPECT_NE(::mien::test_support::readBytes(component("brow.bmp").string()), before);
    // "brow" and "brow.bmp" lead to the same question, so the extension is added before the check
    // for an existing file and is not doubled.
    EXPECT_EQ(dialogs_.replaceQuestions, (std::vector<std::string>{"brow.bmp", "brow.bmp"}));
    makeComponent("ComponentFromBox1", std::nullopt);  // cancelled: nothing is written
    EXPECT_EQ(errors_.messages.size(), 1);
}

TEST_F(MainPhotoTest, ImportedComponentIsABmpOnWhite) {
    QImage image(4, 3, QImage::Format_ARGB32);
    // The transparent pixels carry black as their colour, so an import that merely dropped the
    // alpha channel would give black at (0, 0) instead of white.
    image.fill(qRgba(0, 0, 0, 0));
    image.setPixel(1, 1, qRgba(0, 128, 0, 255));
    image.save(QString::fromStdString(file("leaf.png").string()));
    dialogs_.photoAnswers.push_back(file("leaf.png").string());
    dialogs_.nameAnswers.push_back("leaf.bmp");
    trigger1("ImportComponent1");
    expectNoErrors();
    // The suggestion is the name of the picked file with its extension changed, leaf.png giving
    // leaf.bmp.
    EXPECT_EQ(dialogs_.suggestions, std::vector<std::string>{"leaf.bmp"});
    Picture saved;
    loadPicture(saved, component("leaf.bmp").string());
    ASSERT_NE(saved.bitmap(), nullptr);
    EXPECT_EQ(saved.bitmap()->pixel(0, 0), clWhite);
    EXPECT_EQ(saved.bitmap()->pixel(1, 1), rgb(0, 128, 0));
    EXPECT_TRUE(captions(*form3_).contains(QStringLiteral("leaf.bmp")));
    // A second import of the same name is offered the next free feature name.
    dialogs_.photoAnswers.push_back(file("leaf.png").string());
    dialogs_.nameAnswers.push_back(std::nullopt);
    trigger1("ImportComponent1");
    // leaf.bmp is taken by now, so the suggestion falls back to the numbered names. The list grows
    // with each dialog, hence the look at its last entry.
    EXPECT_EQ(dialogs_.suggestions.back(), "feature-1.bmp");
}

TEST_F(MainPhotoTest, AnyPanesPictureExportsByExtension) {
    importPhoto(::mien::test_support::assetPath("baboon.jpg"));
    // The pane choice and the file name come from separate queues, so only the order within each
    // queue matters.
    dialogs_.choiceAnswers.push_back(2);  // the result pane
    dialogs_.exportAnswers.push_back(file("frame.png").string());
    trigger1("ExportPicture1");
    expectNoErrors();
    EXPECT_TRUE(samePixels(loadPhoto(file("frame.png").string()), paneBitmap(PaneId::Result)));
}

// An imported photo is the current photo for everything after: the marks, the recipe and the
// folder results are offered in.
TEST_F(MainPhotoTest, ImportedPhotoIsThePhotoOfTheMarksTheRecipeAndTheExportFolder) {
    const Bitmap piece = ::mien::test_support::photoPiece();
    // The folder has to exist before writePhoto puts a file into it.
    fs::create_directories(file("shots"));
    // This click must not survive the import: the marks below hold only the landmark set
    // afterwards, and the recipe begins with the import.
    form1_->Image2MouseDown(3, 4);  // a landmark on no photo
    const std::string photo = writePhoto("shots/portrait.jpg", encodePhoto(piece, PhotoFormat::Jpeg));
    importPhoto(photo);
    expectNoErrors();
    markBox(2, 3, 20, 30);
    form1_->Image2MouseDown(120, 160);
    form1_->GrayScale1Click();

    const Marks marks = form1_->session().marks();
    EXPECT_EQ(marks.sourceFile, photo);
    // The photo went through JPEG, so its size is compared and not its pixels.
    EXPECT_EQ(marks.sourceWidth, piece.width());
    EXPECT_EQ(marks.sourceHeight, piece.height());
    EXPECT_EQ(marks.box, (MarksBox{2, 3, 20, 30}));
    EXPECT_EQ(marks.landmarks, (std::vector<TPoint>{{120, 160}}));
    const std::vector<RecipeStep> steps = form1_->session().recorded().steps;
    // The count equals the import plus the four calls after it: two clicks for the box, one
    // landmark and the grayscale command.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps.front(), RecipeStep::withFile(RecipeStep::Kind::Import, photo));

    dialogs_.choiceAnswers.push_back(0);
    dialogs_.exportAnswers.push_back(file("source.png").string());
    trigger1("ExportPicture1");
    dialogs_.choiceAnswers.push_back(0);
    dialogs_.exportAnswers.push_back(std::nullopt);
    trigger1("ExportPicture1");
    // The first export starts in the photo's folder, the second on the name confirmed in the
    // first. The second is cancelled, as it is run only to record where it starts.
    EXPECT_EQ(dialogs_.exportStarts, (std::vector<std::string>{file("shots").string() + "/", file("source.png").string()}));
}

}  // namespace
}  // namespace mien::ui
