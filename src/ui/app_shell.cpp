#include "ui/app_shell.h"

#include <QApplication>
#include <QFont>
#include <optional>

#include "imaging/paths.h"
#include "ui/browser.h"
#include "ui/component_scan.h"
#include "ui/data_root_lock.h"
#include "ui/forms.h"
#include "ui/hints.h"
#include "ui/language.h"
#include "ui/library_messages.h"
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

WindowSet::WindowSet() {
    try {
        form1_ = createWindow(Form1);
        form2_ = createWindow(Form2);
        const SharedComponentScan sharedScan(browserTileSizes(), defaultTileCacheFolder());
        form3_ = createWindow(Form3);
        form4_ = createWindow(Form4);
        form5_ = createWindow(Form5);
    } catch (...) {
        resetGlobals();
        throw;
    }
}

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
    dispatch(installDefaults);
    const std::optional<DataRootLock> lock = claimDataRoot(dataRoot());
    if (!lock) return 0;
    dispatch([] {
        WindowSet windows;
        addDesktopAids();
        runMainWindow(*Form1);
    });
    return 0;
}

}  // namespace mien::ui
