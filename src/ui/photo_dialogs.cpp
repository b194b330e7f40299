/*
 * Asks the user for photo files, export names, choices and component names through Qt's modal
 * dialogs, and reports a cancelled one as an empty optional or, for the replace question, as
 * false. Callers reach the dialogs through photoDialogs(), which returns the installed replacement
 * if there is one and otherwise a shared Qt implementation. The replacement is a single unlocked
 * pointer that applies to the whole process.
 */
#include "ui/photo_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include "ui/dispatch.h"

namespace mien::ui {

namespace {

// Looks up the text in the context "PhotoDialogs". The QT_TRANSLATE_NOOP marks at the calls must
// name the same context, or the extracted texts would not be found here.
QString translated(const char* text) { return QCoreApplication::translate("PhotoDialogs", text); }

QStringList photoFilters() {
    return {translated(QT_TRANSLATE_NOOP("PhotoDialogs", "Photos")) +
                QStringLiteral(" (*.png *.jpg *.jpeg *.tif *.tiff *.webp *.gif *.bmp)"),
            translated(QT_TRANSLATE_NOOP("PhotoDialogs", "All files")) + QStringLiteral(" (*)")};
}

QStringList exportFilters() {
    return {QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("TIFF (*.tif *.tiff)"),
            QStringLiteral("WebP (*.webp)")};
}

// `start`: a folder ending in '/' or a file name to offer; empty: Qt's choice.
std::optional<std::string> runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QStringList& filters,
                                         const std::string& start = {}) {
    QFileDialog dialog(parent);
    // Qt's own dialog is used on every platform in place of the system's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "leaf" comes back as "leaf.png".
    if (mode == QFileDialog::AcceptSave) dialog.setDefaultSuffix(QStringLiteral("png"));
    if (!start.empty()) {
        // For "/a/b/" the directory is /a/b and no name is offered; for "/a/b/c.png" it is the
        // same directory with c.png filled in.
        const QFileInfo place(QString::fromStdString(start));
        dialog.setDirectory(place.absolutePath());
        if (!start.ends_with('/')) dialog.selectFile(place.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

class QtPhotoDialogs : public PhotoDialogs {
public:
    std::optional<std::string> openPhoto(QWidget* parent) override {
        return runFileDialog(parent, QFileDialog::AcceptOpen, photoFilters());
    }
    std::optional<std::string> exportPicture(QWidget* parent, const std::string& start) override {
        return runFileDialog(parent, QFileDialog::AcceptSave, exportFilters(), start);
    }
    std::optional<int> choose(QWidget* parent, const QString& question, const QStringList& choices) override {
        bool confirmed = false;
        // The list is not editable and starts on the first entry, so a confirmed answer is one of
        // the choices.
        const QString answer =
            QInputDialog::getItem(parent, applicationTitle(), question, choices, 0, false, &confirmed);
        if (!confirmed) return std::nullopt;
        // The dialog returns text, so the index is searched for afterwards; of two equal choices
        // the first would be reported, which is why callers should keep them distinct.
        return int(choices.indexOf(answer));
    }
    std::optional<std::string> componentName(QWidget* parent, const std::string& suggestion) override {
        bool confirmed = false;
        const QString label = translated(QT_TRANSLATE_NOOP("PhotoDialogs", "Component name:"));
        const QString name = QInputDialog::getText(parent, applicationTitle(), label, QLineEdit::Normal,
                                                   QString::fromStdString(suggestion), &confirmed);
        // Only cancelling gives an empty optional; a confirmed blank field comes back as an empty
        // string.
        if (!confirmed) return std::nullopt;
        return name.toStdString();
    }
    bool confirmReplace(QWidget* parent, const std::string& fileName) override {
        // Closing the box without an answer does not give Yes, so the existing component is kept.
        return QMessageBox::question(parent, applicationTitle(),
                                     translated(QT_TRANSLATE_NOOP("PhotoDialogs",
                                                                  "A component named %1 exists already. Replace it?"))
                                         .arg(QString::fromStdString(fileName))) == QMessageBox::Yes;
    }
};

// Not owned: whoever installs a replacement keeps it alive until another pointer is set.
PhotoDialogs* replacement = nullptr;

}  // namespace

PhotoDialogs& photoDialogs() {
    static QtPhotoDialogs real;
    return replacement ? *replacement : real;
}

PhotoDialogs* setPhotoDialogs(PhotoDialogs* dialogs) {
    PhotoDialogs* previous = replacement;
    replacement = dialogs;
    // Null when the Qt dialogs were in use; passing the result back in restores the earlier state
    // either way.
    return previous;
}

}  // namespace mien::ui
