#include "ui/photo_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "raster/photo_io.h"
#include "ui/dispatch.h"
#include "ui/pane_widget.h"
#include "ui/photo_dialogs.h"
#include "ui/tform2.h"

namespace mien::ui {

namespace {

template <class Handler>
QAction* addCommand(QMenu& menu, const char* objectName, const QString& caption, Handler handler) {
    QAction* action = menu.addAction(caption);
    action->setObjectName(QString::fromLatin1(objectName));
    QObject::connect(action, &QAction::triggered, &menu, [handler] { dispatch(handler); });
    return action;
}

}  // namespace

void addPhotoMenu(TForm2& window) {
    QMenu* menu = window.MainMenu1->addMenu(QStringLiteral("Photo"));
    menu->setObjectName(QStringLiteral("Photo1"));
    addCommand(*menu, "ExportPicture1", QStringLiteral("Export picture..."), [&window] { exportCanvas(window, false); });
    addCommand(*menu, "ExportTransparent1", QStringLiteral("Export picture with transparent background..."),
               [&window] { exportCanvas(window, true); });
}

void exportCanvas(TForm2& window, bool transparentBackground) {
    const std::optional<std::string> fileName = photoDialogs().exportPicture(&window);
    if (!fileName) return;
    const Bitmap* canvas = window.Image2->pane().picture.bitmap();
    if (!canvas) return;  // the canvas is made when the window is created
    std::optional<TColor> background;
    if (transparentBackground) background = canvas->transparentColor();
    savePhoto(*canvas, *fileName, background);
}

}  // namespace mien::ui
