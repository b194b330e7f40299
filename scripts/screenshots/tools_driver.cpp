// Opens a portrait in the main window, runs Detect features, and shows the threshold histogram
// (at Otsu's level) and the magnifier over the left eye's landmark; then writes pictures of the
// two windows and of the main window. Not part of the product.
#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <string>

#include "imaging/paths.h"
#include "raster/picture_io.h"
#include "ui/app_shell.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/eye_tools.h"
#include "ui/forms.h"
#include "ui/magnifier_window.h"
#include "ui/tform1.h"
#include "ui/threshold_window.h"

using namespace mien::ui;

namespace {

// Answers the open request at once with the path given at construction and the save request with
// no path, so the run needs nobody at the screen.
class OnePhoto : public PictureDialogs {
public:
    explicit OnePhoto(std::string photo) : photo_(std::move(photo)) {}
    std::optional<std::string> openPicture(QWidget*, const std::string&) override { return photo_; }
    std::optional<std::string> savePicture(QWidget*, const std::string&) override { return std::nullopt; }

private:
    std::string photo_;
};

// The window is rendered by grab() rather than copied from the screen, so windows lying over it do
// not show. The PNG is built in memory first and reaches writeFileAtomic as one finished block of
// bytes.
void writePng(QWidget& window, const std::string& fileName) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    window.grab().save(&buffer, "PNG");
    mien::writeFileAtomic(fileName, std::vector<std::uint8_t>(png.begin(), png.end()));
    std::printf("wrote %s\n", fileName.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tools_driver PHOTO.bmp DOCS_DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    QFont font = app.font();
    // The application's own family stays first; the second one supplies the characters the first
    // lacks.
    font.setFamilies({font.family(), QStringLiteral("WenQuanYi Zen Hei")});
    app.setFont(font);
    dispatch(mien::installDefaults);
    OnePhoto dialogs(argv[1]);
    // Only the address is passed, so `dialogs` must stay alive while windows can ask for a path,
    // and it has to be set before Open1Click.
    setPictureDialogs(&dialogs);
    const std::string docs = argv[2];
    WindowSet windows;
    Form1->show();
    Form1->Open1Click();
    auto* tools = Form1->findChild<EyeTools*>();
    tools->detectFeatures();
    tools->showThresholdWindow();
    tools->thresholdWindow().autoButton()->click();
    // right() is the last column inside the frame: a frame at x 0 that is 800 wide gives 799, so
    // this window starts at 809.
    tools->thresholdWindow().move(Form1->frameGeometry().right() + 10, 0);
    tools->showMagnifier();
    tools->magnifier().move(Form1->frameGeometry().right() + 10, 330);
    const mien::WorkbenchState& state = Form1->workbench().state();
    // Landmark 0 is read only when the count says it exists; otherwise a fixed point still gives
    // the magnifier somewhere to look.
    const mien::TPoint leftEye = state.workspace.LandmarkCount > 0
                                     ? mien::TPoint{state.workspace.LandmarkX[0], state.workspace.LandmarkY[0]}
                                     : mien::TPoint{120, 140};
    tools->magnifier().follow(int(mien::PaneId::Selection), &Form1->workbench().pane(mien::PaneId::Selection),
                              QPoint(leftEye.X, leftEye.Y));
    tools->magnifier().view()->setZoom(8);
    // The timer fires only once app.exec() runs, leaving 800 ms for painting. The lambda holds
    // references to locals of main, which remain valid because main is still inside exec(); quit()
    // then ends it.
    QTimer::singleShot(800, [&] {
        writePng(tools->thresholdWindow(), docs + "/threshold-window.png");
        writePng(tools->magnifier(), docs + "/magnifier-window.png");
        writePng(*Form1, docs + "/detect-features.png");
        app.quit();
    });
    return app.exec();
}
