#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QListWidget>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "raster/bitmap.h"
#include "ui/component_scan.h"

class QGroupBox;
class QMimeData;

namespace mien::ui {


// MIME type of a component dragged from a browser list; the data is the browser's name.
inline constexpr const char* kComponentMimeType = "application/x-mien-component";

// The thumbnail list of a browser: icon view, one selection at most, captions editable in place.
// Each item keeps the name of the file it lists apart from its caption, so an edited caption
// never changes which file the item stands for.
class ComponentList : public QListWidget {
    Q_OBJECT
public:
    ComponentList(QSize tileSize, bool dragSource, QWidget* parent);

    // The listed file's name as the directory gave it (no directory part).
    static std::string fileNameOf(const QListWidgetItem& item);
    static int imageIndexOf(const QListWidgetItem& item);

    // The item's icon shows the tile; its pixmap is made when the list first paints the item.
    QListWidgetItem* appendComponent(const std::string& fileName, int imageIndex, BrowserTile tile);
    QListWidgetItem* selectedItem() const;
    // The drag payload for the item: the component MIME type naming this list's browser.
    QMimeData* componentMimeData() const;

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QPoint pressPosition_;  // in viewport coordinates; where a drag grabs its item
};

// One browser window of the family TForm3, TForm4, TForm5; they differ only in these settings.
struct BrowserSettings {
    QString caption;
    QRect window;      // left, top and the outer width, height
    QRect groupBox;    // inside the window
    QRect listView;    // inside the group box
    QSize tile;        // W x H of the thumbnails
    bool dragSource;   // only the first browser's list starts drags
};

class ComponentBrowser : public QWidget {
    Q_OBJECT
public:
    explicit ComponentBrowser(const BrowserSettings& settings, QWidget* parent = nullptr);

    // The directory scan: lists the component pictures of ComponentDir() (which becomes the
    // process's current directory) with their thumbnails. A .BMP that cannot be read keeps its
    // item with a plain tile; the first such failure is reported once when the scan is over.
    void FormCreate();

    QSize tileSize() const { return settings_.tile; }
    // The tile that the item shows.
    const Bitmap& tileOf(const QListWidgetItem& item) const;
    // Where the item's file lies: inside ComponentDir(), whatever the caption says.
    static std::filesystem::path componentPath(const QListWidgetItem& item);

    QGroupBox* GroupBox1;
    ComponentList* ListView1;
    std::vector<BrowserTile> ImageList1;  // the browsers share equal tiles

private:
    // Lists the current directory; returns the message of the first .BMP that failed to load.
    std::optional<QString> scanCurrentDirectory();
    std::optional<QString> addEntry(const ComponentScan& scan, std::size_t entryIndex);

    BrowserSettings settings_;
};

class TForm3 : public ComponentBrowser {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

class TForm4 : public ComponentBrowser {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};

class TForm5 : public ComponentBrowser {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
};

// The tile sizes of the three browsers, each once.
std::vector<QSize> browserTileSizes();

// The browser whose ListView1 is the given object, testing Form3, Form4, Form5 in turn.
ComponentBrowser* browserOfList(const QObject* list);

}  // namespace mien::ui
