// The component browsers' directory scan: which entries are listed, their tiles, failures.
#include <QApplication>
#include <QMimeData>

#include "compose_fixture.h"

namespace mien::ui::compose_testing {
namespace {

using BrowserScanTest = CompositionTest;

// Compares with a silver bitmap of the tile's own size, so one pixel of another colour is enough
// to give false. Silver is the empty tile background, and the test pictures therefore use other
// colours.
bool isPlainSilver(const Bitmap& tile) { return samePixels(tile, filledBitmap(tile.width(), tile.height(), clSilver)); }

// During a scan the cursor is overridden and the list does not repaint. Both must be undone at the
// end, also after a picture that could not be read.
void expectScanBracketClosed(const ComponentBrowser& browser) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(browser.ListView1->updatesEnabled());
}

TEST_F(BrowserScanTest, ListsPictureFilesByNameKeepingTheirLetterCase) {
    writeBmp(component("Brow1.bmp"), filledBitmap(4, 3, clRed));
    writeBmp(component("MIXED.Bmp"), filledBitmap(5, 5, clBlue));
    writeBmp(component(".hidden.bmp"), filledBitmap(2, 2, clGreen));
    // Only the first three names have a listed type. The name "bmp" has no dot and so no
    // extension, and "y.jpe" shows that a near match does not count.
    for (const char* name : {"photo.JPG", "a.jpeg", "c.GIF", "skip.png", "noext", "x.tif", "y.jpe", "bmp"})
        writeText(component(name), "not decoded");
    // A directory must stay out of the list even when its name ends like a picture's.
    fs::create_directory(component("dir.BMP"));

    runCreationHandlers();

    // The order goes by character code: the dot comes first, then capitals, then small letters, so
    // "MIXED.Bmp" stands before "a.jpeg".
    const QStringList expected{".hidden.bmp", "Brow1.bmp", "MIXED.Bmp", "a.jpeg", "c.GIF", "photo.JPG"};
    for (ComponentBrowser* browser : browsers()) {
        SCOPED_TRACE(browser->windowTitle().toStdString());
        EXPECT_EQ(captions(*browser), expected);
        expectScanBracketClosed(*browser);
        // These types are listed without being opened: their content is no picture, yet the tile
        // stays silver and no error is reported.
        for (const char* name : {"a.jpeg", "c.GIF", "photo.JPG"}) {
            const Bitmap& tile = browser->tileOf(*itemCaptioned(*browser, name));
            EXPECT_EQ(tile.width(), browser->tileSize().width());
            EXPECT_EQ(tile.height(), browser->tileSize().height());
            EXPECT_TRUE(isPlainSilver(tile)) << name;
        }
        EXPECT_FALSE(isPlainSilver(browser->tileOf(*itemCaptioned(*browser, "MIXED.Bmp"))));
    }
    EXPECT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('|').toStdString();
    // The scan leaves the process in the component directory. The canonical form is needed because
    // current_path gives a path with links resolved, which the temporary root need not be.
    EXPECT_EQ(fs::current_path(), fs::canonical(ComponentDir()));
}

TEST_F(BrowserScanTest, EmptyDirectoryGivesAnEmptyList) {
    runCreationHandlers();
    for (ComponentBrowser* browser : browsers()) {
        EXPECT_EQ(browser->ListView1->count(), 0);
        expectScanBracketClosed(*browser);
    }
    EXPECT_TRUE(errors_.messages.isEmpty());
}

TEST_F(BrowserScanTest, UnreadableBitmapIsReportedOnceAndTheScanGoesOn) {
    writeText(component("a.bmp"), "BM but nothing else");
    writeBmp(component("b.bmp"), filledBitmap(6, 6, clRed));
    writeText(component("c.bmp"), "another broken one");
    writeText(component("d.jpg"), "");

    // Only Form3 is run, because each browser reports for itself and the message count below is
    // that of a single scan.
    dispatch([this] { form3_->FormCreate(); });

    // Two bitmaps are broken but only one message appears, and the entries after the first failure
    // are still listed and drawn. The empty d.jpg adds none, as it is never opened.
    EXPECT_EQ(errors_.messages, QStringList{"Bitmap image is not valid."});
    EXPECT_EQ(captions(*form3_), (QStringList{"a.bmp", "b.bmp", "c.bmp", "d.jpg"}));
    EXPECT_TRUE(isPlainSilver(form3_->tileOf(*itemCaptioned(*form3_, "a.bmp"))));
    EXPECT_TRUE(isPlainSilver(form3_->tileOf(*itemCaptioned(*form3_, "c.bmp"))));
    EXPECT_FALSE(isPlainSilver(form3_->tileOf(*itemCaptioned(*form3_, "b.bmp"))));
    expectScanBracketClosed(*form3_);
}

// The fit itself is tested with the thumbnail code; here it must reach the tile that the item
// shows: a small picture centred unscaled, a large one reduced to fill the tile.
TEST_F(BrowserScanTest, TileShowsThePictureWhereTheFitRulePutsIt) {
    struct Case {
        const char* name;
        int width, height;
        QRect covered;  // in the 75 x 65 tile of Form3
    };
    // The small picture's margins are (75 - 50) / 2 = 12, rounded down, and (65 - 40) / 2 = 12.
    // The large one is exactly twice the tile in both directions, so it leaves no silver border.
    const Case cases[] = {{"small.bmp", 50, 40, QRect(12, 12, 50, 40)}, {"large.bmp", 150, 130, QRect(0, 0, 75, 65)}};
    for (const Case& c : cases) writeBmp(component(c.name), filledBitmap(c.width, c.height, clRed));

    dispatch([this] { form3_->FormCreate(); });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap& tile = form3_->tileOf(*itemCaptioned(*form3_, c.name));
        ASSERT_EQ(tile.width(), 75);
        ASSERT_EQ(tile.height(), 65);
        for (int y = 0; y < 65; ++y)
            for (int x = 0; x < 75; ++x)
                ASSERT_EQ(tile.pixel(x, y), c.covered.contains(x, y) ? clRed : clSilver) << x << "," << y;
    }
}

// With no component directory to change to, the scan lists whatever directory the process is in. A
// drop still looks for the file under the component directory, so an entry can be listed and yet
// fail to open.
TEST_F(BrowserScanTest, MissingComponentDirectoryListsTheCurrentOneAndDropsFailToOpen) {
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    writeBmp(elsewhere / "brow.bmp", filledBitmap(3, 3, clRed));
    // This works because the directory is still empty; fs::remove does not delete one with
    // entries.
    fs::remove(ComponentDir());
    fs::current_path(elsewhere);

    runCreationHandlers();
    EXPECT_EQ(captions(*form3_), QStringList{"brow.bmp"});
    EXPECT_EQ(fs::current_path(), fs::canonical(elsewhere));

    dropFromForm3("brow.bmp");
    EXPECT_EQ(errors_.messages,
              QStringList{QString::fromStdString("Cannot open file " + component("brow.bmp").string() + ".")});
    // A failed drop must leave the picture of Image3 empty.
    EXPECT_TRUE(form2_->Image3->pane().picture.isEmpty());
}

TEST_F(BrowserScanTest, OnlyTheFirstBrowserIsADragSource) {
    EXPECT_TRUE(form3_->ListView1->dragEnabled());
    EXPECT_FALSE(form4_->ListView1->dragEnabled());
    EXPECT_FALSE(form5_->ListView1->dragEnabled());

    // The caller owns the returned object, hence the unique_ptr. The payload names the source
    // window and not the picture, so the receiver has to look up the selected item itself.
    const std::unique_ptr<QMimeData> payload(form3_->ListView1->componentMimeData());
    EXPECT_EQ(payload->data(kComponentMimeType), QByteArray("Form3"));
}

TEST_F(BrowserScanTest, WindowsCarryTheirCaptionsAndTileSizes) {
    struct Expected {
        ComponentBrowser* browser;
        const char* caption;
        QSize tile;
    };
    // No creation handler has run here, so the caption, tile size and view mode must already be
    // set by the constructors, which also leave the windows hidden.
    for (const Expected& e : {Expected{form3_.get(), "Form3", {75, 65}}, Expected{form4_.get(), "Form4", {92, 69}},
                              Expected{form5_.get(), "Form5", {92, 69}}}) {
        EXPECT_EQ(e.browser->windowTitle(), e.caption);
        EXPECT_EQ(e.browser->ListView1->iconSize(), e.tile);
        EXPECT_EQ(e.browser->ListView1->viewMode(), QListView::IconMode);
        EXPECT_FALSE(e.browser->isVisible());
    }
}

}  // namespace
}  // namespace mien::ui::compose_testing
