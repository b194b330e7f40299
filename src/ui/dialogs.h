#pragma once
#include <optional>
#include <string>

#include <QStringList>

class QWidget;

namespace mien::ui {

// The picture dialogs behind an interface that tests answer. Each returns the confirmed file
// name, or nothing when the user cancels.
class PictureDialogs {
public:
    virtual ~PictureDialogs() = default;
    // Accepts a typed name whether or not the file exists.
    virtual std::optional<std::string> openPicture(QWidget* parent) = 0;
    // Adds no extension and does not ask before replacing a file.
    virtual std::optional<std::string> savePicture(QWidget* parent) = 0;
};

// The five filter entries of the picture dialogs, the first selected.
QStringList pictureFilters();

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

}  // namespace mien::ui
