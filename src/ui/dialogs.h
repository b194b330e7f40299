#pragma once
#include <memory>
#include <optional>
#include <string>

#include <QFileDialog>
#include <QLabel>
#include <QStringList>
#include <QThreadPool>
#include <atomic>

class QWidget;

namespace mien::ui {

// The picture dialogs behind an interface that tests answer. Each dialog opens on `fileName`, the
// name last confirmed in it (its folder and its name; empty before the first), and returns the
// confirmed file name, or nothing when the user cancels. The window that owns the dialog keeps
// the name: it changes only on a confirmation.
class PictureDialogs {
public:
    virtual ~PictureDialogs() = default;
    // Accepts a typed name whether or not the file exists; previews the picture under the selection.
    virtual std::optional<std::string> openPicture(QWidget* parent, const std::string& fileName) = 0;
    // Adds no extension and does not ask before replacing a file.
    virtual std::optional<std::string> savePicture(QWidget* parent, const std::string& fileName) = 0;
};

// The five filter entries of the picture dialogs, the first selected.
QStringList pictureFilters();

// A picture dialog set up as the real interface runs it, not yet shown.
std::unique_ptr<QFileDialog> makePictureDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                               const std::string& fileName);

// The open dialog's preview: the picture of a file scaled down to fit the area, keeping its
// proportions; empty for a file that does not load as a picture and for a metafile. The picture
// is read and scaled on a thread of its own, a large BMP from every so many of its rows only, so
// that the dialog answers meanwhile; a file passed before its preview came is dropped.
class PicturePreview : public QLabel {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr);
    ~PicturePreview() override;
    // Empties the preview at once and shows the file's picture when it is ready.
    void showFile(const QString& fileName);

signals:
    // The preview of the file named last is up (or the file has none).
    void shown();

private:
    void showImage(int request, const QImage& image);

    QThreadPool reader_;
    std::shared_ptr<std::atomic<int>> latestRequest_ = std::make_shared<std::atomic<int>>(0);
};

PictureDialogs& pictureDialogs();
// Replaces the dialogs (nullptr restores the real ones). Returns the previous replacement.
PictureDialogs* setPictureDialogs(PictureDialogs* dialogs);

// The platform's plain message dialog: text, one OK button, the application title, no icon.
class MessageDialog {
public:
    virtual ~MessageDialog() = default;
    virtual void showMessage(const std::string& text) = 0;
};

MessageDialog& messageDialog();
MessageDialog* setMessageDialog(MessageDialog* dialog);

// A warning with the answers "Continue" and "Quit", for a choice only the user can make; true
// for Continue.
class ContinueDialog {
public:
    virtual ~ContinueDialog() = default;
    virtual bool askToContinue(const QString& text) = 0;
};

ContinueDialog& continueDialog();
ContinueDialog* setContinueDialog(ContinueDialog* dialog);

}  // namespace mien::ui
