/*
 * Fills the browser windows with thumbnails of the component pictures and lets the user drag a
 * component out of a list that permits it. FormCreate makes the component directory current, takes
 * a shared or private ComponentScan and adds one tile to ImageList1 and one item to ListView1 for
 * each listed entry. Items refer to their tile by index, so the two containers are cleared and
 * filled together. The three form classes add nothing but their settings, and pixmaps are made
 * only when an icon is drawn or dragged.
 */
#include "ui/browser.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QDrag>
#include <QFont>
#include <QGroupBox>
#include <QIconEngine>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "imaging/paths.h"
#include "ui/component_scan.h"
#include "ui/dispatch.h"
#include "ui/forms.h"
#include "ui/pane_widget.h"

namespace fs = std::filesystem;

namespace mien::ui {

namespace {

constexpr int kFileNameRole = Qt::UserRole;
constexpr int kImageIndexRole = Qt::UserRole + 1;
// Borders and title bar: the window sizes are outer sizes, Qt sizes the client area.
const QSize kFrameSize(8, 31);

// Hourglass pointer and a frozen list for the length of a scan, restored however it ends.
class ScanBracket {
public:
    // Override cursors form a stack, so this push needs exactly one restore, which the destructor
    // gives even when the scan throws. Copying is deleted because a copy would restore twice.
    explicit ScanBracket(QWidget* list) : list_(list) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        list_->setUpdatesEnabled(false);
    }
    ~ScanBracket() {
        list_->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    ScanBracket(const ScanBracket&) = delete;
    ScanBracket& operator=(const ScanBracket&) = delete;

private:
    QWidget* list_;
};

// A tile as an icon whose pixmap is made on first use: the hidden browsers never make theirs.
class TileIconEngine : public QIconEngine {
public:
    explicit TileIconEngine(BrowserTile tile) : tile_(std::move(tile)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    // As a pixmap icon answers, without making the pixmap: the tile, scaled down to fit.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QSize tileSize = tile_.size;
        // A tile that fits keeps its size and is never enlarged. Otherwise it shrinks in
        // proportion: 92 x 69 asked for in 60 x 60 gives 60 x 45.
        if (tileSize.width() <= size.width() && tileSize.height() <= size.height()) return tileSize;
        return tileSize.scaled(size, Qt::KeepAspectRatio);
    }
    QIconEngine* clone() const override { return new TileIconEngine(tile_); }

private:
    QIcon& icon() {
        // The bitmap is fetched here and not in the constructor, so filling a list costs no
        // pixmaps. Later calls reuse the icon.
        if (icon_.isNull()) icon_ = QIcon(QPixmap::fromImage(toQImage(tile_.bitmap(), false)));
        return icon_;
    }

    BrowserTile tile_;
    QIcon icon_;
};

}  // namespace

ComponentList::ComponentList(QSize tileSize, bool dragSource, QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("ListView1"));
    setViewMode(QListView::IconMode);
    setIconSize(tileSize);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setAcceptDrops(false);
    // These calls have to follow setMovement: in QListView a Static movement switches dragging
    // off, which would undo them.
    setDragEnabled(dragSource);
    setDragDropMode(dragSource ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

std::string ComponentList::fileNameOf(const QListWidgetItem& item) {
    return item.data(kFileNameRole).toByteArray().toStdString();
}

int ComponentList::imageIndexOf(const QListWidgetItem& item) { return item.data(kImageIndexRole).toInt(); }

QListWidgetItem* ComponentList::appendComponent(const std::string& fileName, int imageIndex,
                                                BrowserTile tile) {
    // Passing the list as parent appends the item and makes the list its owner, so the returned
    // pointer is valid only until the list is cleared or destroyed.
    auto* item = new QListWidgetItem(QString::fromStdString(fileName), this);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Kept as raw bytes, because the conversion to QString for the caption can alter a name that
    // is not valid UTF-8, and the file could then no longer be found. Editing the caption leaves
    // this role untouched.
    item->setData(kFileNameRole, QByteArray::fromStdString(fileName));
    item->setData(kImageIndexRole, imageIndex);
    item->setIcon(QIcon(new TileIconEngine(std::move(tile))));
    return item;
}

QListWidgetItem* ComponentList::selectedItem() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

QMimeData* ComponentList::componentMimeData() const {
    auto* mime = new QMimeData;
    // The payload is the object name of the top-level window, which the browser's constructor sets
    // to its caption, such as Form3. It names no item, so a receiver has to ask that browser's
    // list for its selection.
    mime->setData(QString::fromLatin1(kComponentMimeType), window()->objectName().toUtf8());
    return mime;
}

QStringList ComponentList::mimeTypes() const { return {QString::fromLatin1(kComponentMimeType)}; }

QMimeData* ComponentList::mimeData(const QList<QListWidgetItem*>&) const { return componentMimeData(); }

void ComponentList::mousePressEvent(QMouseEvent* event) {
    // Remembered before the base class handles the press, since startDrag comes later, when the
    // pointer has already moved away from the point where it took hold.
    pressPosition_ = event->position().toPoint();
    QListWidget::mousePressEvent(event);
}

void ComponentList::startDrag(Qt::DropActions) {
    QListWidgetItem* item = selectedItem();
    if (!item) return;
    const QPixmap tile = item->icon().pixmap(iconSize());
    const QRect itemRect = visualItemRect(item);
    // Rebuilds where the tile is drawn: centred across the item and at its top, with the caption
    // below. The grab point is measured from this corner.
    const QPoint tileTopLeft(itemRect.center().x() - tile.width() / 2, itemRect.top());
    const QPoint grab = pressPosition_ - tileTopLeft;
    auto* drag = new QDrag(this);
    drag->setMimeData(componentMimeData());
    drag->setPixmap(tile);
    // A press on the caption or beside the tile falls outside the pixmap, so the hot spot is
    // pulled to its edge: a grab at (-4, 80) on a 75 x 65 tile becomes (0, 65).
    drag->setHotSpot(QPoint(std::clamp(grab.x(), 0, tile.width()), std::clamp(grab.y(), 0, tile.height())));
    drag->exec(Qt::CopyAction);
}

ComponentBrowser::ComponentBrowser(const BrowserSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(settings.caption);
    setWindowTitle(settings.caption);
    QFont smallFont = font();
    smallFont.setPointSize(8);
    setFont(smallFont);
    move(settings.window.topLeft());
    // For Form3 the outer 732 x 423 becomes a client area of 724 x 392.
    resize(settings.window.size() - kFrameSize);
    GroupBox1 = new QGroupBox(QStringLiteral("GroupBox1"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(settings.groupBox);
    ListView1 = new ComponentList(settings.tile, settings.dragSource, GroupBox1);
    ListView1->setGeometry(settings.listView);
}

const Bitmap& ComponentBrowser::tileOf(const QListWidgetItem& item) const {
    return ImageList1.at(std::size_t(ComponentList::imageIndexOf(item))).bitmap();
}

fs::path ComponentBrowser::componentPath(const QListWidgetItem& item) {
    return ComponentDir() / ComponentList::fileNameOf(item);
}

void ComponentBrowser::FormCreate() {
    std::optional<QString> failure;
    {
        // The inner block ends the bracket before the failure is reported, so the message appears
        // with the normal pointer and a list that repaints again.
        ScanBracket bracket(ListView1);
        std::error_code ignored;
        // Has to come before the scan, which lists the current directory and opens the pictures by
        // bare name.
        fs::current_path(ComponentDir(), ignored);
        ListView1->clear();
        ImageList1.clear();
        failure = scanCurrentDirectory();
    }
    if (failure) reportFailure(*failure);
}

// The tiles come from the scan that start-up shares between the browsers, else from one of
// this browser's own; either way they are made on the thread pool while the list fills.
std::optional<QString> ComponentBrowser::scanCurrentDirectory() {
    std::unique_ptr<ComponentScan> ownScan;
    ComponentScan* scan = SharedComponentScan::ofCurrentDirectory();
    // A shared scan serves only the tile sizes it was built with; for another size the browser
    // makes its own scan, which lives until this method returns.
    if (!scan || !scan->makesTilesOf(settings_.tile)) {
        ownScan = std::make_unique<ComponentScan>(std::vector<QSize>{settings_.tile});
        scan = ownScan.get();
    }
    std::optional<QString> firstFailure;
    for (std::size_t i = 0; i < scan->entries().size(); ++i) {
        // Lets the windows repaint between entries, as fetching the tiles of an entry waits until
        // the thread pool has made them.
        QCoreApplication::processEvents();
        if (!scan->entries()[i].listed) continue;
        std::optional<QString> failure = addEntry(*scan, i);
        if (failure && !firstFailure) firstFailure = std::move(failure);
    }
    return firstFailure;
}

// Adds the tile first, so that its index is known when the item is made. That index counts listed
// entries only: if entry 0 is unlisted, entry 1 gets image index 0. An entry that failed to load
// is still added, and its message is returned.
std::optional<QString> ComponentBrowser::addEntry(const ComponentScan& scan, std::size_t entryIndex) {
    const ComponentScan::Tiles tiles = scan.tilesOf(entryIndex);
    ImageList1.push_back(scan.tile(tiles, settings_.tile));
    const int imageIndex = int(ImageList1.size()) - 1;
    ListView1->appendComponent(scan.entries()[entryIndex].name, imageIndex, ImageList1.back());
    if (!tiles.failure) return std::nullopt;
    return QString::fromStdString(*tiles.failure);
}

namespace {

const BrowserSettings kForm3Settings{QStringLiteral("Form3"), QRect(171, 149, 732, 423), QRect(8, 16, 649, 361),
                                     QRect(8, 16, 601, 337), QSize(75, 65), true};
const BrowserSettings kForm4Settings{QStringLiteral("Form4"), QRect(216, 153, 696, 480), QRect(32, 24, 545, 393),
                                     QRect(8, 16, 521, 361), QSize(92, 69), false};
const BrowserSettings kForm5Settings{QStringLiteral("Form5"), QRect(242, 180, 696, 480), QRect(48, 16, 513, 417),
                                     QRect(8, 24, 489, 377), QSize(92, 69), false};

}  // namespace

TForm3::TForm3(QWidget* parent) : ComponentBrowser(kForm3Settings, parent) {}

TForm4::TForm4(QWidget* parent) : ComponentBrowser(kForm4Settings, parent) {}

TForm5::TForm5(QWidget* parent) : ComponentBrowser(kForm5Settings, parent) {}

// Two sizes result, 75 x 65 and 92 x 69, because Form4 and Form5 use the same one; a shared scan
// thus makes two tiles for a picture, not three.
std::vector<QSize> browserTileSizes() {
    std::vector<QSize> sizes;
    for (const BrowserSettings* settings : {&kForm3Settings, &kForm4Settings, &kForm5Settings})
        if (std::find(sizes.begin(), sizes.end(), settings->tile) == sizes.end()) sizes.push_back(settings->tile);
    return sizes;
}

// Compares addresses only, so the object need not be a list. Globals that are null, as before the
// windows are built or after they are reset, are skipped, and an unknown object gives null.
ComponentBrowser* browserOfList(const QObject* list) {
    if (!list) return nullptr;
    for (ComponentBrowser* browser : {static_cast<ComponentBrowser*>(Form3), static_cast<ComponentBrowser*>(Form4),
                                      static_cast<ComponentBrowser*>(Form5)})
        if (browser && browser->ListView1 == list) return browser;
    return nullptr;
}

}  // namespace mien::ui
