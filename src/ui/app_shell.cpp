/*
 * Takes the program from its command line to its exit code. Font, preferences, translation and
 * data root are settled first, then the data root is claimed, and only after that are the windows
 * built and the event loop entered. WindowSet owns the windows and keeps the global form pointers
 * in step with their lifetime.
 */
#include "ui/app_shell.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

#include <filesystem>
#include <optional>

#include "imaging/paths.h"
#include "ui/browser.h"
#include "ui/component_scan.h"
#include "ui/data_root_lock.h"
#include "ui/forms.h"
#include "ui/hints.h"
#include "ui/language.h"
#include "ui/library_messages.h"
#include "ui/photo_menu.h"
#include "ui/preferences.h"
#include "ui/tform1.h"
#include "ui/tform2.h"

namespace mien::ui {

namespace {

// The forms ask for an 8-point sans; Chinese captions need a CJK face behind it.
void useCjkCapableFont(QApplication& app) {
    QFont font = app.font();
    font.setFamilies({font.family(), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK TC")});
    app.setFont(font);
}

}  // namespace

std::optional<std::string> pictureArgument(const QStringList& arguments) {
    bool namesOnly = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!namesOnly && argument == QStringLiteral("--")) {
            namesOnly = true;
        } else if (!namesOnly && argument == QStringLiteral("--lang")) {
            // Steps over the option's value: for "mien --lang de a.bmp" the index passes de and
            // the result is a.bmp. With --lang as the last argument the loop simply ends.
            ++i;
        } else if (namesOnly || !argument.startsWith(QLatin1Char('-'))) {
            return argument.toStdString();
        }
    }
    return std::nullopt;
}

WindowSet::WindowSet() {
    try {
        form1_ = createWindow(Form1);
        form2_ = createWindow(Form2);
        // Must exist before Form3 and last until Form5 is built, so that the browsers' creation
        // handlers can draw on one scan instead of each starting its own.
        const SharedComponentScan sharedScan(browserTileSizes(), defaultTileCacheFolder());
        form3_ = createWindow(Form3);
        form4_ = createWindow(Form4);
        form5_ = createWindow(Form5);
    } catch (...) {
        // A constructor that throws gets no destructor call, yet the windows built so far are
        // destroyed on the way out. Without this reset the globals would point at them.
        resetGlobals();
        throw;
    }
}

// The body runs before the members are destroyed, so the globals are already null while the
// windows go.
WindowSet::~WindowSet() { resetGlobals(); }

void WindowSet::resetGlobals() {
    Form5 = nullptr;
    Form4 = nullptr;
    Form3 = nullptr;
    Form2 = nullptr;
    Form1 = nullptr;
}

int runMainWindow(TForm1& mainWindow) {
    QApplication::setQuitOnLastWindowClosed(false);
    // exit() rather than quit(): quitting would first ask every other window to close.
    const QMetaObject::Connection ending =
        QObject::connect(&mainWindow, &TForm1::closed, qApp, [] { QCoreApplication::exit(0); });
    mainWindow.show();
    const int exitCode = QApplication::exec();
    QObject::disconnect(ending);
    return exitCode;
}

int runApplication(int& argc, char** argv) {
    routeLibraryMessages();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mien"));
    useCjkCapableFont(app);
    const Preferences preferences = loadPreferences();
    installTranslation(app, chosenLanguage(QApplication::arguments(), preferences.language));
    applyDataRootPreference(preferences);
    // Named from the folder the program was started in, before anything may change that.
    std::optional<std::string> picture = pictureArgument(QApplication::arguments());
    if (std::error_code unnamed; picture && !picture->empty())
        picture = std::filesystem::absolute(*picture, unnamed).string();
    dispatch(installDefaults);
    // Held until the function returns, so the claim outlasts the windows and the event loop.
    const std::optional<DataRootLock> lock = claimDataRoot(dataRoot());
    if (!lock) return 0;
    dispatch([&picture] {
        WindowSet windows;
        addDesktopAids();
        // Brought in once the main window shows, so that a failure's box stands over it.
        if (picture)
            QTimer::singleShot(0, Form1, [&picture] { dispatch([&picture] { importPhotoFile(*Form1, *picture); }); });
        runMainWindow(*Form1);
    });
    return 0;
}

}  // namespace mien::ui
