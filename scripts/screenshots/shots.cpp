// Takes every picture of docs/ in the language that --lang asks for: a session on the sample
// picture in the main window, Detect features on a portrait with the threshold histogram and the
// magnifier, and a face stamped together in the composition window with the first browser
// beside it. Used by scripts/screenshots/run; not part of the product.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFont>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "imaging/paths.h"
#include "raster/safe_writer.h"
#include "ui/app_shell.h"
#include "ui/browser.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/eye_tools.h"
#include "ui/forms.h"
#include "ui/hints.h"
#include "ui/language.h"
#include "ui/magnifier_window.h"
#include "ui/photo_menu.h"
#include "ui/tform1.h"
#include "ui/tform2.h"
#include "ui/threshold_window.h"

using namespace mien::ui;

namespace {

// The open dialog confirms the sample picture.
class SampleDialogs : public PictureDialogs {
public:
    explicit SampleDialogs(std::string sample) : sample_(std::move(sample)) {}
    std::optional<std::string> openPicture(QWidget*, const std::string&) override { return sample_; }
    std::optional<std::string> savePicture(QWidget*, const std::string&) override { return std::nullopt; }

private:
    std::string sample_;
};

struct Shots {
    std::string docs;
    std::string suffix;  // en or zh

    void write(QWidget& window, const std::string& name) const {
        QApplication::processEvents();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        window.grab().save(&buffer, "PNG");
        const std::string fileName = docs + "/" + name + "-" + suffix + ".png";
        mien::writeFileAtomic(fileName, std::vector<std::uint8_t>(png.begin(), png.end()));
        std::printf("wrote %s\n", fileName.c_str());
    }
};

// Lets the event loop run for `milliseconds`, so that scans and repaints finish.
void settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The README's first steps on the sample picture: Open, four landmarks around the left eye on
// the selection pane and the Bezier curve through them, the eye's box on the source pane, the
// threshold at 100, a seed in the eye on the binarization pane and Region Grow; then a probe
// reading, with the status bar showing the selection pane's hint.
void mainWindowSession(TForm1& form) {
    form.Open1Click();
    for (const auto& [x, y] : {std::pair{64, 40}, {82, 28}, {100, 40}, {82, 52}}) form.Image2MouseDown(x, y);
    form.N2Click();
    form.Image1MouseDown(150, 40);
    form.Image1MouseDown(205, 90);
    form.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"))->setValue(100);
    form.pos(82, 40);
    form.Button2Click();
    form.Image1MouseMove(176, 63);
    form.statusBar()->showMessage(form.findChild<QWidget*>(QStringLiteral("Image2"))->statusTip());
}

// Detect features on the portrait, the histogram at Otsu's level and the magnifier over the
// left eye's landmark.
void toolsSession(TForm1& form, const std::string& portrait, const Shots& shots) {
    form.Button1Click();
    importPhotoFile(form, portrait);
    auto* tools = form.findChild<EyeTools*>();
    tools->detectFeatures();
    tools->showThresholdWindow();
    tools->thresholdWindow().autoButton()->click();
    tools->showMagnifier();
    const mien::WorkbenchState& state = form.workbench().state();
    const mien::TPoint leftEye = state.workspace.LandmarkCount > 0
                                     ? mien::TPoint{state.workspace.LandmarkX[0], state.workspace.LandmarkY[0]}
                                     : mien::TPoint{120, 140};
    tools->magnifier().follow(int(mien::PaneId::Selection), &form.workbench().pane(mien::PaneId::Selection),
                              QPoint(leftEye.X, leftEye.Y));
    tools->magnifier().view()->setZoom(8);
    form.Image1MouseMove(150, 200);
    settle(500);
    shots.write(form, "detect-features");
    shots.write(tools->thresholdWindow(), "threshold-window");
    shots.write(tools->magnifier(), "magnifier-window");
    tools->thresholdWindow().hide();
    tools->magnifier().hide();
}

// Two eyebrows, two eyes, a nose and a mouth from the first browser, stamped as a drag and
// clicks would stamp them.
void compositionSession(TForm2& form, TForm3& browser) {
    form.show();
    form.Button1Click();
    QListWidget* list = browser.ListView1;
    const std::pair<const char*, std::vector<std::pair<int, int>>> face[] = {
        {"brow1.bmp", {{8, 62}, {122, 62}}},
        {"eye1.bmp", {{12, 110}, {128, 110}}},
        {"nose1.bmp", {{90, 160}}},
        {"mouth1.bmp", {{65, 240}}},
    };
    for (int waited = 0; list->count() == 0 && waited < 5000; waited += 100) settle(100);
    for (const auto& [name, points] : face) {
        const QList<QListWidgetItem*> found = list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        if (found.isEmpty()) {
            std::fprintf(stderr, "the browser lists no %s\n", name);
            continue;
        }
        list->setCurrentItem(found.first());
        dispatch([&] { form.Image2DragDrop(list); });
        for (const auto& [x, y] : points) dispatch([&] { form.Image2MouseDown(x, y); });
    }
    settle(500);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: mien_screenshots --lang CODE SAMPLE.bmp PORTRAIT DOCS_DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    QFont font = app.font();
    font.setFamilies({font.family(), QStringLiteral("WenQuanYi Zen Hei")});
    app.setFont(font);
    const QString language = chosenLanguage(QApplication::arguments(), QString());
    installTranslation(app, language);
    const QStringList arguments = QApplication::arguments();
    const std::string sample = arguments[3].toStdString(), portrait = arguments[4].toStdString();
    const Shots shots{arguments[5].toStdString(), language == kEnglish ? "en" : "zh"};
    SampleDialogs dialogs(sample);
    setPictureDialogs(&dialogs);
    dispatch(mien::installDefaults);
    WindowSet windows;
    addDesktopAids();
    Form1->show();
    dispatch([] { mainWindowSession(*Form1); });
    settle(500);
    shots.write(*Form1, "main-window");
    dispatch([&] { toolsSession(*Form1, portrait, shots); });
    dispatch([] { compositionSession(*Form2, *Form3); });
    shots.write(*Form2, "composition-window");
    shots.write(*Form3, "browser-window");
    return 0;
}
