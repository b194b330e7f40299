/*
 * Provides the picture, message and continue dialogs behind accessors that return a replacement
 * when one is set and the Qt dialog otherwise. The file dialogs are Qt's own widgets, adapted
 * after creation: the file list gets split name patterns, and the open dialog gets a preview pane.
 * Selecting a file leads to PicturePreview::showFile(), which loads the picture on the preview's
 * own thread pool and queues the result back to the widget. A request number shared by both sides
 * makes sure that only the latest selection is shown.
 */
#include "ui/dialogs.h"

#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

#include <filesystem>

#include "raster/picture_io.h"
#include "ui/dispatch.h"
#include "ui/pane_widget.h"

namespace mien::ui {

namespace {

constexpr int kPreviewSide = 180;

// Qt reads the patterns of a filter entry as separated by blanks; the "All" entry keeps the
// semicolons of its label, so the file list is given each entry's patterns split here.
QStringList patternsOf(const QString& filter) {
    // "Icons (*.ico)" gives "*.ico)" after the parenthesis and "*.ico" once the last character is
    // dropped; the "All" entry gives four patterns.
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const QString patterns = filter.mid(open + 1).chopped(1);
    return patterns.split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts);
}

void listByPatterns(QFileDialog& dialog, const QString& filter) {
    // The model is a child of the dialog only when Qt draws it itself, which makePictureDialog()
    // asks for.
    if (auto* files = dialog.findChild<QFileSystemModel*>()) files->setNameFilters(patternsOf(filter));
}

void usePictureFilters(QFileDialog& dialog) {
    dialog.setNameFilters(pictureFilters());
    // filterSelected reports later choices by the user, so the first filter is applied by hand.
    listByPatterns(dialog, pictureFilters().front());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { listByPatterns(dialog, filter); });
}

void addPreview(QFileDialog& dialog) {
    // Relies on the dialog laying itself out as a grid; with another layout it simply goes without
    // a preview.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;
    auto* preview = new PicturePreview(&dialog);
    // One column past the last, so nothing already in the grid is covered.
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
        // Only a click on Continue gives true. Closing the box counts as Quit, the button with the
        // reject role.
        return box.clickedButton() == goOn;
    }
};

// Not owned: whoever sets a replacement keeps it alive until it is taken out again. Null means the
// Qt dialog.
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
    // Set first, because the filter and preview steps below reach into the dialog's widgets, which
    // a native dialog would not have.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    // Also lets the open dialog return a name that does not exist yet, so callers have to handle a
    // missing file.
    dialog->setFileMode(QFileDialog::AnyFile);
    // An existing file is accepted without a question here; a caller that wants one has to ask it.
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
    // With a single thread the previews load one at a time, and showFile() can clear those still
    // waiting.
    reader_.setMaxThreadCount(1);
}

// A running job uses this object, so the destructor drops the waiting jobs and waits for the
// running one before the members go.
PicturePreview::~PicturePreview() {
    reader_.clear();
    reader_.waitForDone();
}

namespace {

// A BMP read through a map of the file: of a large one, only the rows the preview uses are read.
QImage bmpPreview(const QString& fileName, const QSize& area) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return {};
    const uchar* bytes = file.map(0, file.size());
    if (!bytes) return {};
    // Twice the rows the area shows, for the smooth scaling to average.
    const BmpRows read = decodeBmpRows(bytes, std::size_t(file.size()), 2 * area.height());
    const QImage rows = toQImage(read.rows, false);
    if (rows.isNull()) return {};
    const QSize whole(rows.width(), read.height);
    if (whole.width() <= area.width() && whole.height() <= area.height()) return rows;
    // The target size comes from the whole picture, since the rows read may be fewer and have
    // other proportions; hence the aspect ratio is ignored here. A picture of 4000 by 3000 in an
    // area of 176 by 176 is drawn at 176 by 132.
    return rows.scaled(whole.scaled(area, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage picturePreview(const QString& fileName, const QSize& area) {
    const std::string name = fileName.toStdString();
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0 &&
        std::filesystem::is_regular_file(name))
        return bmpPreview(fileName, area);
    Picture picture;
    loadPicture(picture, name);
    const QImage image = toQImage(picture);
    // Small pictures are never enlarged: a 32 by 32 icon stays that size.
    const bool fits = image.width() <= area.width() && image.height() <= area.height();
    return fits ? image : image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

void PicturePreview::showFile(const QString& fileName) {
    // Raising the number makes every earlier request stale, including one that is loading now.
    const int request = ++*latestRequest_;
    clear();
    reader_.clear();  // previews asked for and not yet begun are passed
    // Read here, on the widget's thread, and handed to the job by value.
    const QSize area = contentsRect().size();
    const std::shared_ptr<std::atomic<int>> latest = latestRequest_;
    reader_.start([this, latest, request, fileName, area] {
        // A newer selection may have come between queueing and starting; loading is then skipped.
        if (*latest != request) return;
        QImage image;
        try {
            image = picturePreview(fileName, area);
        } catch (const std::exception&) {
            // not a picture, or one that does not load: nothing to show
        }
        // Widgets and pixmaps belong to the GUI thread, so the job passes on a QImage and
        // showImage() runs from the event loop. With the widget as context, a call still queued
        // when it is destroyed is dropped.
        QMetaObject::invokeMethod(this, [this, request, image] { showImage(request, image); }, Qt::QueuedConnection);
    });
}

void PicturePreview::showImage(int request, const QImage& image) {
    // Checked again because another file may have been selected while this one loaded or the call
    // was queued.
    if (request != *latestRequest_) return;
    if (image.isNull()) clear();
    else setPixmap(QPixmap::fromImage(image));
    // Also emitted when the picture could not be loaded and the pane is empty, but not for a stale
    // request.
    emit shown();
}

PictureDialogs& pictureDialogs() {
    static QtPictureDialogs real;
    return replacementDialogs ? *replacementDialogs : real;
}

// Returns the previous replacement, so that a caller can put it back; null brings back the Qt
// dialogs.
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
