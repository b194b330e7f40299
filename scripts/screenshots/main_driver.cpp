// Shows the main window after a short session on the sample picture (Open, HSV skin
// segmentation, the threshold slider at 120, a marked box, four landmarks, the Bezier outline
// and a probe reading), in the language that --lang asks for. Used by
// scripts/screenshots/languages; not part of the product.
#include <QApplication>
#include <QFont>
#include <QScrollBar>

#include "imaging/paths.h"
#include "ui/app_shell.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/forms.h"
#include "ui/hints.h"
#include "ui/language.h"
#include "ui/tform1.h"

using namespace mien::ui;

namespace {

class SampleDialogs : public PictureDialogs {
public:
    explicit SampleDialogs(std::string sample) : sample_(std::move(sample)) {}
    std::optional<std::string> openPicture(QWidget*, const std::string&) override { return sample_; }
    std::optional<std::string> savePicture(QWidget*, const std::string&) override { return std::nullopt; }

private:
    std::string sample_;
};

void session(TForm1& form) {
    form.Open1Click();
    form.SkinColorSegmentation1Click();
    form.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"))->setValue(120);
    form.Image1MouseDown(40, 30);
    form.Image1MouseDown(230, 150);
    for (const auto& [x, y] : {std::pair{80, 170}, {120, 150}, {160, 170}, {120, 230}}) form.Image2MouseDown(x, y);
    form.N2Click();
    form.Image1MouseMove(180, 70);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont font = app.font();
    font.setFamilies({font.family(), QStringLiteral("WenQuanYi Zen Hei")});
    app.setFont(font);
    installTranslation(app, chosenLanguage(QApplication::arguments(), QString()));
    SampleDialogs dialogs(qEnvironmentVariable("SAMPLE_PICTURE").toStdString());
    setPictureDialogs(&dialogs);
    dispatch(mien::installDefaults);
    WindowSet windows;
    addDesktopAids();
    dispatch([] { session(*Form1); });
    return runMainWindow(*Form1);
}
