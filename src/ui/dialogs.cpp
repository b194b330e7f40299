#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "ui/dispatch.h"

namespace mien::ui {

namespace {

std::optional<std::string> runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(pictureFilters());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (mode == QFileDialog::AcceptSave) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

class QtPictureDialogs : public PictureDialogs {
public:
    std::optional<std::string> openPicture(QWidget* parent) override {
        return runFileDialog(parent, QFileDialog::AcceptOpen);
    }
    std::optional<std::string> savePicture(QWidget* parent) override {
        return runFileDialog(parent, QFileDialog::AcceptSave);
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

PictureDialogs* replacementDialogs = nullptr;
MessageDialog* replacementMessage = nullptr;

}  // namespace

QStringList pictureFilters() {
    return {QStringLiteral("All (*.bmp *.ico *.emf *.wmf)"), QStringLiteral("Bitmaps (*.bmp)"),
            QStringLiteral("Icons (*.ico)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
            QStringLiteral("Metafiles (*.wmf)")};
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

}  // namespace mien::ui
