/*
 * Paints a pane model's bitmap or icon at its natural size and passes mouse presses and moves on
 * as signals. The widget draws through a pointer to either its own model or one held elsewhere,
 * and sync() carries that model's size over to the widget and asks for a repaint. Live widgets
 * register themselves in one process-wide set, through which syncAll() reaches them after models
 * change.
 */
#include "ui/pane_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <set>

namespace mien::ui {

namespace {
// Holds plain pointers without owning them: the constructor adds a widget and the destructor takes
// it out. The set has no lock, which suits widgets living on the GUI thread.
std::set<PaneWidget*>& livePanes() {
    static std::set<PaneWidget*> panes;
    return panes;
}

MouseButton buttonOf(const QMouseEvent& event) {
    switch (event.button()) {
        case Qt::RightButton: return MouseButton::Right;
        case Qt::MiddleButton: return MouseButton::Middle;
        // Buttons other than right and middle, such as the side buttons, are reported as left.
        default: return MouseButton::Left;
    }
}

}  // namespace

PaneWidget::PaneWidget(QWidget* parent) : QWidget(parent), ownModel_(0, 0, 0, 0), model_(&ownModel_) {
    setMouseTracking(true);
    livePanes().insert(this);
}

PaneWidget::~PaneWidget() { livePanes().erase(this); }

// Writes into whichever model is shown, so after showModel() this changes the outside model too.
void PaneWidget::adoptGeometry() {
    model_->left = x();
    model_->top = y();
    model_->width = width();
    model_->height = height();
}

void PaneWidget::showModel(ImagePane& model) {
    model_ = &model;
    sync();
}

void PaneWidget::sync() {
    if (width() != model_->width || height() != model_->height) resize(model_->width, model_->height);
    update();
}

void PaneWidget::syncAll() {
    // Nothing that runs from sync() may destroy a pane widget, since that would erase from the set
    // being walked.
    for (PaneWidget* pane : livePanes()) pane->sync();
}

QImage toQImage(const Bitmap& bitmap, bool transparent) {
    return toQImage(bitmap, transparent, QRect(0, 0, bitmap.width(), bitmap.height()));
}

QImage toQImage(const Bitmap& bitmap, bool transparent, const QRect& area) {
    const QRect part = area.intersected(QRect(0, 0, bitmap.width(), bitmap.height()));
    if (bitmap.empty() || part.isEmpty()) return {};
    QImage image(part.width(), part.height(), QImage::Format_ARGB32);
    const TColor key = bitmap.transparentColor();
    for (int y = 0; y < part.height(); ++y) {
        // Rows hold three bytes per pixel in the order blue, green, red, so a part starting at
        // column 10 begins 30 bytes into the row.
        const std::uint8_t* source = bitmap.row(part.top() + y) + std::size_t(part.left()) * 3;
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < part.width(); ++x, source += 3) {
            // The alpha is decided by exact colour match; a pixel one step off the key stays
            // opaque.
            const bool hidden = transparent && rgb(source[2], source[1], source[0]) == key;
            target[x] = qRgba(source[2], source[1], source[0], hidden ? 0 : 255);
        }
    }
    return image;
}

QImage PaneWidget::renderedImage() const {
    const Picture& picture = model_->picture;
    if (const Bitmap* bitmap = picture.bitmap()) return toQImage(*bitmap, model_->transparent);
    if (const Icon* icon = picture.icon()) {
        if (icon->width <= 0 || icon->height <= 0) return {};
        QImage image(icon->width, icon->height, QImage::Format_ARGB32);
        // The icon's pixels lie row after row: in a 32 wide icon, x 5 in row 2 is entry 69. Their
        // own alpha is kept, and the model's transparent flag plays no part.
        for (int y = 0; y < icon->height; ++y)
            for (int x = 0; x < icon->width; ++x)
                image.setPixel(x, y, icon->argb[std::size_t(y) * icon->width + x]);
        return image;
    }
    return {};
}

void PaneWidget::paintEvent(QPaintEvent* event) {
    // Only the exposed part is converted: a large picture in a scroll box shows a small window.
    const QRect exposed = event->rect();
    QPainter painter(this);
    if (const Bitmap* bitmap = model_->picture.bitmap()) {
        const QRect part = exposed.intersected(QRect(0, 0, bitmap->width(), bitmap->height()));
        const QImage image = toQImage(*bitmap, model_->transparent, part);
        // The converted part starts at its own corner, so it must be drawn there and not at 0, 0.
        if (!image.isNull()) painter.drawImage(part.topLeft(), image);
        return;
    }
    // Reached for an icon or an empty picture; the latter gives a null image and nothing is drawn.
    const QImage image = renderedImage();
    if (!image.isNull()) painter.drawImage(0, 0, image);
}

void PaneWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit mouseDown(at.x(), at.y(), buttonOf(*event));
}

void PaneWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit mouseMove(at.x(), at.y());
}

}  // namespace mien::ui
