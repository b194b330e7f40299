#pragma once
// The dialogs of the Photo menus behind an interface that tests answer.
#include <optional>
#include <string>

#include <QStringList>

class QWidget;

namespace mien::ui {

class PhotoDialogs {
public:
    virtual ~PhotoDialogs() = default;
    // A photo to read: PNG, JPEG, TIFF, WebP, GIF or BMP. Nothing when cancelled.
    virtual std::optional<std::string> openPhoto(QWidget* parent) = 0;
    // The name to export a picture under; its extension picks the format. Starts at `start`, a
    // folder ending in '/' or the name confirmed last.
    virtual std::optional<std::string> exportPicture(QWidget* parent, const std::string& start) = 0;
    // One of the choices, by index; nothing when cancelled.
    virtual std::optional<int> choose(QWidget* parent, const QString& question, const QStringList& choices) = 0;
    // The name of a new component, starting from the suggestion.
    virtual std::optional<std::string> componentName(QWidget* parent, const std::string& suggestion) = 0;
    // Whether an existing component may be replaced.
    virtual bool confirmReplace(QWidget* parent, const std::string& fileName) = 0;
};

PhotoDialogs& photoDialogs();
// Replaces the dialogs (nullptr restores the real ones). Returns the previous replacement.
PhotoDialogs* setPhotoDialogs(PhotoDialogs* dialogs);

}  // namespace mien::ui
