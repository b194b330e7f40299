/*
 * Picks a save dialog's starting place through early returns, the first that applies winning;
 * folders go through asFolder for their closing slash.
 */
#include "ui/result_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>


namespace mien::ui {

namespace {

// cleanPath drops a trailing slash, so "/a/b/" and "/a/b" both give "/a/b/".
std::string asFolder(const QString& folder) { return QDir::cleanPath(folder).toStdString() + "/"; }

std::string picturesFolder() {
    const QString variable = qEnvironmentVariable("XDG_PICTURES_DIR");
    // A variable naming no existing folder is passed over.
    if (!variable.isEmpty() && QFileInfo(variable).isDir()) return asFolder(variable);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return asFolder(pictures);
    return asFolder(QDir::homePath());
}

}  // namespace

std::string resultDialogStart(const std::string& lastConfirmed, const std::string& photo) {
    if (!lastConfirmed.empty()) return lastConfirmed;
    if (!photo.empty()) return asFolder(QFileInfo(QString::fromStdString(photo)).absolutePath());
    return picturesFolder();
}

}  // namespace mien::ui
