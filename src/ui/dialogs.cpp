#include "ui/dialogs.h"

#include <utility>

#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

#include "raster/picture_io.h"
#include "ui/dispatch.h"
#include "ui/pane_widget.h"

namespace mien::ui {

namespace {

constexpr int kPreviewSide = 180;

// Qt reads the patterns of a filter entry as separated by blanks; the "All" entry keeps the
// semicolons of its label, so the file list is given each entry's patterns split here.
QStringList patternsOf(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const QString patterns = filter.mid(open + 1).chopped(1);
    return patterns.split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts);
}

void listByPatterns(QFileDialog& dialog, const QString& filter) {
    if (auto* files = dialog.findChild<QFileSystemModel*>()) files->setNameFilters(patternsOf(filter));
}

void usePictureFilters(QFileDialog& dialog) {
    dialog.setNameFilters(pictureFilters());
    listByPatterns(dialog, pictureFilters().front());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { listByPatterns(dialog, filter); });
}

void addPreview(QFileDialog& dialog) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    auto* preview = new PicturePreview(&dialog);
    grid->addWidget(preview, 1, grid->columnCount());
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::showFile);
}

std::optional<std::string> runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const std::string& fileName) {
    const std::unique_ptr<QFileDialog> dialog = makePictureDialog(parent, mode, fileName);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    return dialog->selectedFiles().front().toStdString();
}

class QtPictureDialogs : public PictureDialogs {
public:
    std::optional<std::string> openPicture(QWidget* parent, const std::string& fileName) override {
        return runFileDialog(parent, QFileDialog::AcceptOpen, fileName);
    }
    std::optional<std::string> savePicture(QWidget* parent, const std::string& fileName) override {
        return runFileDialog(parent, QFileDialog::AcceptSave, fileName);
    }
};

class QtMessageDialog : public MessageDialog {
public:
    void showMessage(const std::string& text) override {
        QMessageBox box(QMessageBox::NoIcon, applicationTitle(), QString::fromStdString(text),
                        QMessageBox::Ok);
        box.exec();
    }
};

class QtContinueDialog : public ContinueDialog {
public:
    bool askToContinue(const QString& text) override {
        QMessageBox box(QMessageBox::Warning, applicationTitle(), text);
        QPushButton* goOn =
            box.addButton(QCoreApplication::translate("ContinueDialog", "Continue"), QMessageBox::AcceptRole);
        box.setDefaultButton(box.addButton(QCoreApplication::translate("ContinueDialog", "Quit"),
                                           QMessageBox::RejectRole));
        box.exec();
        return box.clickedButton() == goOn;
    }
};

PictureDialogs* replacementDialogs = nullptr;
MessageDialog* replacementMessage = nullptr;
ContinueDialog* replacementContinue = nullptr;

}  // namespace

QStringList pictureFilters() {
    return {QStringLiteral("All (*.bmp;*.ico;*.emf;*.wmf)"), QStringLiteral("Bitmaps (*.bmp)"),
            QStringLiteral("Icons (*.ico)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
            QStringLiteral("Metafiles (*.wmf)")};
}

std::unique_ptr<QFileDialog> makePictureDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                               const std::string& fileName) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (mode == QFileDialog::AcceptSave) dialog->setOption(QFileDialog::DontConfirmOverwrite);
    usePictureFilters(*dialog);
    if (mode == QFileDialog::AcceptOpen) addPreview(*dialog);
    if (!fileName.empty()) {
        const QFileInfo last(QString::fromStdString(fileName));
        dialog->setDirectory(last.absolutePath());
        dialog->selectFile(last.fileName());
    }
    return dialog;
}

PicturePreview::PicturePreview(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("PicturePreview"));
    setFixedSize(kPreviewSide, kPreviewSide);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
}

void PicturePreview::showFile(const QString& fileName) {
    Picture picture;
    try {
        loadPicture(picture, fileName.toStdString());
    } catch (const std::exception&) {
        clear();  // not a picture, or one that does not load: nothing to show
        return;
    }
    const QImage image = toQImage(picture);
    if (image.isNull()) {
        clear();
        return;
    }
    const QSize area = contentsRect().size();
    const bool fits = image.width() <= area.width() && image.height() <= area.height();
    setPixmap(QPixmap::fromImage(fits ? image : image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

PictureDialogs& pictureDialogs() {
    static QtPictureDialogs real;
    return replacementDialogs ? *replacementDialogs : real;
}

PictureDialogs* setPictureDialogs(PictureDialogs* dialogs) {
    PictureDialogs* previous = replacementDialogs;
    replacementDialogs = dialogs;
    return previous;
}

MessageDialog& messageDialog() {
    static QtMessageDialog real;
    return replacementMessage ? *replacementMessage : real;
}

MessageDialog* setMessageDialog(MessageDialog* dialog) {
    MessageDialog* previous = replacementMessage;
    replacementMessage = dialog;
    return previous;
}

ContinueDialog& continueDialog() {
    static QtContinueDialog real;
    return replacementContinue ? *replacementContinue : real;
}

ContinueDialog* setContinueDialog(ContinueDialog* dialog) {
    return std::exchange(replacementContinue, dialog);
}

}  // namespace mien::ui
