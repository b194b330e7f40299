// Start-up: creating the windows into their globals, creation failures, the window set, and the
// event loop that ends with the main window.
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "raster/failure.h"
#include "ui/app_shell.h"
#include "ui/browser.h"
#include "ui/tform2.h"
#include "main_fixture.h"

namespace mien::ui::main_testing {
namespace {

// Runs start-up with real widgets: choosing the picture argument, creating windows into static
// globals, and the event loop. Two small widgets throw, one from FormCreate and one from its
// constructor, because createWindow reports the first failure and lets the second reach its
// caller. StartUpTest redirects the process-wide environment and error reporter before a test and
// restores them afterwards. The window tests hold a WindowSet in scope and reach its windows
// through Form1 to Form5.
struct FailingCreation : QWidget {
    static inline FailingCreation* global = nullptr;
    static inline bool globalWasSet = false;
    void FormCreate() {
        globalWasSet = global == this;
        throw Failure("Bitmap image is not valid");
    }
};

struct FailingConstruction : QWidget {
    static inline FailingConstruction* global = nullptr;
    FailingConstruction() { throw Failure("Out of memory"); }
};

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.isValid());
        // The value is copied into a string because the setenv below may invalidate getenv's
        // pointer. An empty optional means the variable was unset, so TearDown removes it instead
        // of setting it to an empty text.
        const char* previous = std::getenv("MIEN_DRIVE_D");
        previousDriveD_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("MIEN_DRIVE_D", (tempDir_.path() + "/D").toUtf8().constData(), 1);
        const char* previousCache = std::getenv("XDG_CACHE_HOME");
        previousCacheHome_ = previousCache ? std::optional<std::string>(previousCache) : std::nullopt;
        setenv("XDG_CACHE_HOME", (tempDir_.path() + "/cache").toUtf8().constData(), 1);  // the tile cache
        fs::create_directories(ComponentDir());
        previousDirectory_ = fs::current_path();
        previousReporter_ = setErrorReporter(&errors_);
    }
    void TearDown() override {
        // errors_ dies with the fixture, so the reporter that points to it has to be replaced
        // here.
        setErrorReporter(previousReporter_);
        fs::current_path(previousDirectory_);
        if (previousDriveD_) setenv("MIEN_DRIVE_D", previousDriveD_->c_str(), 1);
        else unsetenv("MIEN_DRIVE_D");
        if (previousCacheHome_) setenv("XDG_CACHE_HOME", previousCacheHome_->c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
    }

    QTemporaryDir tempDir_;
    std::optional<std::string> previousCacheHome_;
    RecordedErrors errors_;

private:
    std::optional<std::string> previousDriveD_;
    fs::path previousDirectory_;
    ErrorReporter* previousReporter_ = nullptr;
};

TEST(PictureArgument, IsTheFirstArgumentThatIsNeitherAnOptionNorTheLanguage) {
    // --lang consumes the argument after it, so "--lang photo.jpg" leaves no picture. After a bare
    // "--" even "--lang" counts as one.
    const struct {
        QStringList arguments;
        std::optional<std::string> picture;
    } cases[] = {
        {{"mien"}, std::nullopt},
        {{"mien", "photo.jpg"}, "photo.jpg"},
        {{"mien", "--lang", "en", "photo.jpg"}, "photo.jpg"},
        {{"mien", "--lang", "photo.jpg"}, std::nullopt},
        {{"mien", "--lang=en", "a b.bmp", "second.bmp"}, "a b.bmp"},
        {{"mien", "--", "--lang"}, "--lang"},
        {{"mien", "-x"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pictureArgument(c.arguments), c.picture) << c.arguments.join(' ').toStdString();
}

TEST_F(StartUpTest, AFailingCreationHandlerIsShownOnceAndTheWindowIsKept) {
    const std::unique_ptr<FailingCreation> window = createWindow(FailingCreation::global);
    EXPECT_TRUE(FailingCreation::globalWasSet) << "the global holds the window before its handler runs";
    EXPECT_EQ(FailingCreation::global, window.get());
    EXPECT_EQ(errors_.messages, QStringList{QStringLiteral("Bitmap image is not valid.")});
    // The window dies with the local unique_ptr, but the global is static and would keep its
    // address.
    FailingCreation::global = nullptr;
}

TEST_F(StartUpTest, AWindowThatCannotBeConstructedLeavesItsGlobalNull) {
    // The address serves only as a non-null mark. Starting from null, the last check would pass
    // even if createWindow never touched the global.
    FailingConstruction::global = reinterpret_cast<FailingConstruction*>(&errors_);
    EXPECT_THROW(createWindow(FailingConstruction::global), Failure);
    EXPECT_EQ(FailingConstruction::global, nullptr);
}

TEST_F(StartUpTest, TheWindowSetCreatesFiveHiddenWindowsAndGoesOnAfterCreationFailures) {
    // The bad file must exist before the set is built. Three failures are then recorded while all
    // five globals are filled, so a failing handler does not stop the windows after it.
    std::ofstream(ComponentDir() / "broken.bmp") << "not a bitmap";
    {
        const WindowSet windows;
        EXPECT_NE(Form1, nullptr);
        EXPECT_NE(Form2, nullptr);
        EXPECT_NE(Form3, nullptr);
        EXPECT_NE(Form4, nullptr);
        EXPECT_NE(Form5, nullptr);
        for (QWidget* window : std::initializer_list<QWidget*>{Form1, Form2, Form3, Form4, Form5})
            EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(errors_.messages.size(), 3) << "each browser shows its failure once";
    }
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form5, nullptr);
}

// Outer positions: without a window manager the frame is the window itself.
TEST_F(StartUpTest, EachWindowOpensAtItsFormsPosition) {
    const WindowSet windows;
    struct Expected {
        QWidget* window;
        QPoint topLeft;
    };
    for (const Expected& e : {Expected{Form1, {54, 106}}, Expected{Form2, {142, 163}}, Expected{Form3, {171, 149}},
                              Expected{Form4, {216, 153}}, Expected{Form5, {242, 180}}}) {
        SCOPED_TRACE(e.window->windowTitle().toStdString());
        e.window->show();
        EXPECT_EQ(e.window->frameGeometry().topLeft(), e.topLeft);
        e.window->hide();
    }
}

TEST_F(StartUpTest, OtherWindowsHideOnCloseAndKeepTheirContents) {
    const WindowSet windows;
    // A QPointer becomes null when its object is destroyed, which tells a window that was hidden
    // from one that was deleted and built again.
    QPointer<TForm2> composition = Form2;
    Form1->OpenFormClick();
    ASSERT_TRUE(Form2->isVisible());
    Form2->Image2->pane().set(Bitmap(5, 5));
    Form2->close();
    Form3->show();
    Form3->close();

    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(Form3->isVisible());
    Form1->OpenFormClick();
    ASSERT_FALSE(composition.isNull());
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form2->Image2->pane().picture.width(), 5);
    Form2->close();
}

TEST_F(StartUpTest, ClosingTheMainWindowEndsTheLoopWhileTheCompositionWindowIsVisible) {
    const WindowSet windows;
    bool timedOut = false;
    // A zero timer fires only once an event loop runs, so the exit is triggered inside
    // runMainWindow.
    QTimer::singleShot(0, [] {
        Form1->OpenFormClick();
        Form1->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
    });
    // Without this guard a loop that never ends would hang the test; after 5000 ms it becomes a
    // failed check.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(5000);

    EXPECT_EQ(runMainWindow(*Form1), 0);

    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(Form1->isVisible());
    // Qt's own quit rule waits for the last visible window, so a visible Form2 shows that the main
    // window alone ended the loop.
    EXPECT_TRUE(Form2->isVisible());
    Form2->close();
}

}  // namespace
}  // namespace mien::ui::main_testing
