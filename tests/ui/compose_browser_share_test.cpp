// Start-up's shared scan: the three browsers read each picture once between them, and each must
// still show, report and leave behind exactly what a scan of its own gives, also when its tiles
// come from the tile cache as they are first drawn.
#include <QApplication>
#include <QThreadPool>

#include "compose_fixture.h"
#include "pixel_compare.h"
#include "ui/component_scan.h"
#include "ui/pane_widget.h"

namespace mien::ui::compose_testing {
namespace {

using SharedScanTest = CompositionTest;

struct BrowserView {
    QStringList captions;
    std::vector<Bitmap> tiles;  // in item order
};

BrowserView viewOf(const ComponentBrowser& browser) {
    BrowserView view;
    for (int row = 0; row < browser.ListView1->count(); ++row) {
        const QListWidgetItem& item = *browser.ListView1->item(row);
        view.captions << item.text();
        view.tiles.push_back(browser.tileOf(item));
        const QImage drawn = item.icon().pixmap(browser.tileSize()).toImage().convertToFormat(QImage::Format_RGB888);
        EXPECT_EQ(drawn, toQImage(view.tiles.back(), false).convertToFormat(QImage::Format_RGB888))
            << item.text().toStdString();
    }
    return view;
}

TEST_F(SharedScanTest, EachBrowserShowsAndReportsWhatItsOwnScanGives) {
    // Sizes on both sides of each tile size, broken bitmaps, the never-opened types, and entries
    // that are not listed.
    const std::pair<int, int> sizes[] = {{640, 480}, {18, 78}, {75, 66}, {92, 69}, {50, 40}, {1000, 1}, {150, 130}};
    for (int n = 0; n < int(std::size(sizes)); ++n)
        writeBmp(component("pic" + std::to_string(n) + ".bmp"),
                 test_support::filledBitmap(sizes[n].first, sizes[n].second, rgb(30 * n, 255 - 20 * n, 7 * n)));
    writeText(component("broken1.bmp"), "BM but nothing else");
    writeText(component("broken2.BMP"), "");
    writeText(component("photo.JPG"), "not decoded");
    writeText(component("notes.txt"), "not listed");
    fs::create_directory(component("folder.bmp"));

    runCreationHandlers();
    std::vector<BrowserView> own;
    for (ComponentBrowser* browser : browsers()) own.push_back(viewOf(*browser));
    const QStringList ownErrors = std::exchange(errors_.messages, {});
    ASSERT_EQ(ownErrors.size(), 3);

    // Without a cache, then with one: the first start fills it, the second reads it.
    const fs::path cacheFolder = root_ / "cache" / "mien";
    const std::optional<fs::path> caches[] = {std::nullopt, cacheFolder, cacheFolder};
    for (const std::optional<fs::path>& cache : caches) {
        SCOPED_TRACE(cache ? "with the tile cache" : "without a cache");
        createWindows();
        {
            const SharedComponentScan shared(browserTileSizes(), cache);
            runCreationHandlers();
        }
        QThreadPool::globalInstance()->waitForDone();  // the shared scan ends there
        for (std::size_t i = 0; i < own.size(); ++i) {
            ComponentBrowser& browser = *browsers()[i];
            SCOPED_TRACE(browser.windowTitle().toStdString());
            const BrowserView view = viewOf(browser);
            EXPECT_EQ(view.captions, own[i].captions);
            ASSERT_EQ(view.tiles.size(), own[i].tiles.size());
            for (std::size_t t = 0; t < view.tiles.size(); ++t)
                EXPECT_TRUE(test_support::samePixelsAs(view.tiles[t], own[i].tiles[t]))
                    << view.captions[int(t)].toStdString();
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_TRUE(browser.ListView1->updatesEnabled());
        }
        EXPECT_EQ(std::exchange(errors_.messages, {}), ownErrors);
        EXPECT_EQ(fs::current_path(), fs::canonical(ComponentDir()));
    }
    EXPECT_TRUE(fs::exists(TileCache::fileFor(cacheFolder, fs::canonical(ComponentDir()))));
}

}  // namespace
}  // namespace mien::ui::compose_testing
