// Opens the composition window and the first browser the way start-up and the buttons do, and
// prints where the thumbnails and the canvas are on the screen, so that input.py can drag and
// click with the real pointer. Not part of the product.
#include <QApplication>
#include <QFont>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "imaging/paths.h"
#include "ui/app_shell.h"
#include "ui/browser.h"
#include "ui/dispatch.h"
#include "ui/forms.h"
#include "ui/pane_widget.h"
#include "ui/tform2.h"

using namespace mien::ui;

namespace {

void printLayout() {
    const QRect form2 = Form2->frameGeometry();
    const QRect form3 = Form3->frameGeometry();
    const QPoint canvas = Form2->Image2->mapToGlobal(QPoint(0, 0));
    std::printf("form2 %d %d %d %d\n", form2.x(), form2.y(), form2.width(), form2.height());
    std::printf("form3 %d %d %d %d\n", form3.x(), form3.y(), form3.width(), form3.height());
    std::printf("canvas %d %d\n", canvas.x(), canvas.y());
    QListWidget* list = Form3->ListView1;
    for (int row = 0; row < list->count(); ++row) {
        const QRect item = list->visualItemRect(list->item(row));
        const QPoint tile = list->viewport()->mapToGlobal(
            QPoint(item.center().x(), item.top() + Form3->tileSize().height() / 2));
        std::printf("item %s %d %d\n", qPrintable(list->item(row)->text()), tile.x(), tile.y());
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont font = app.font();
    font.setFamilies({font.family(), QStringLiteral("WenQuanYi Zen Hei")});
    app.setFont(font);
    dispatch(mien::installDefaults);
    WindowSet windows;
    Form2->show();
    Form2->Button1->click();
    Form3->move(Form2->frameGeometry().right() + 20, Form2->y());
    QTimer::singleShot(1000, printLayout);
    return app.exec();
}
