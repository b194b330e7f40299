// The window is a view of its workbench: the same steps run headless on a workbench of another
// data root leave what the window shows.
#include "main_fixture.h"
#include "pixel_compare.h"

namespace mien::ui::main_testing {
namespace {

using test_support::samePixelsAs;

// Performs one sequence of steps twice, first through the window's signals and menu actions and
// then by direct calls on a Workbench with another data root, and compares the results. Panes,
// edits, list lines, probe captions, the mask file and the open file name have to agree. For a
// pane without a bitmap, bitmapIn returns a static empty one, so its reference stays valid and no
// null pointer is followed.
const Bitmap& bitmapIn(const ImagePane& pane) {
    static const Bitmap none;
    const Bitmap* bitmap = pane.picture.bitmap();
    return bitmap ? *bitmap : none;
}

TEST_F(MainWindowTest, AHeadlessRunEqualsTheWindowsResult) {
    writeBmp(file("photo.bmp"), patternBitmap(300, 200));
    const std::string photo = file("photo.bmp").string();
    const auto clickPane = [this](const char* name, int x, int y) { emit control<PaneWidget>(name).mouseDown(x, y); };

    openAnswered(photo);
    clickPane("Image1", 10, 20);
    clickPane("Image1", 100, 120);
    trigger("LPF1");
    trigger("GrayScale1");
    for (const auto& [x, y] : {std::pair{5, 6}, {50, 60}, {70, 20}}) clickPane("Image2", x, y);
    trigger("N2");
    slideTo(120);
    emit control<PaneWidget>("Image1").mouseMove(30, 40);
    clickPane("Image3", 44, 55);
    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();

    // The second root keeps the headless run's files apart from the window's, so the mask
    // comparison reads two separately written files.
    fs::create_directories(file("headless") / "zelqora");
    Workbench headless(file("headless"));
    ASSERT_FALSE(headless.open(photo));
    // The order has to match the window's run, since later steps work on what earlier ones left in
    // the panes.
    headless.click(PaneId::Source, 10, 20, MouseButton::Left);
    headless.click(PaneId::Source, 100, 120, MouseButton::Left);
    headless.lowPass();
    headless.grayscale();
    for (const auto& [x, y] : {std::pair{5, 6}, {50, 60}, {70, 20}})
        headless.click(PaneId::Selection, x, y, MouseButton::Left);
    headless.bezier();
    headless.threshold(120);
    headless.probe(30, 40);
    headless.click(PaneId::Binarization, 44, 55, MouseButton::Left);

    const WorkbenchState& expected = headless.state();
    EXPECT_TRUE(samePixelsAs(bitmapOf("Image1"), bitmapIn(expected.source)));
    EXPECT_TRUE(samePixelsAs(bitmapOf("Image2"), bitmapIn(expected.selection)));
    EXPECT_TRUE(samePixelsAs(bitmapOf("Image4"), bitmapIn(expected.result)));
    EXPECT_TRUE(samePixelsAs(bitmapOf("Image3"), bitmapIn(expected.binarization)));
    EXPECT_EQ(control<PaneWidget>("Image2").size(), QSize(expected.selection.width, expected.selection.height));
    // Edits are numbered from 1, so the last number is included.
    for (int number = 1; number <= WorkbenchState::kEditCount; ++number)
        EXPECT_EQ(text(("Edit" + std::to_string(number)).c_str()).toStdString(), headless.edit(number)) << number;
    QStringList lines;
    for (const std::string& line : expected.landmarkLines) lines << QString::fromStdString(line);
    const QListWidget& list = control<QListWidget>("ListBox1");
    // A differing count stops the test here, before the loop indexes lines by the list's rows.
    ASSERT_EQ(list.count(), lines.size());
    for (int row = 0; row < list.count(); ++row) EXPECT_EQ(list.item(row)->text(), lines[row]);
    // The probe is optional and is dereferenced below, so the test must stop if it is empty.
    ASSERT_TRUE(expected.probe);
    EXPECT_EQ(text("Label5").toStdString(), expected.probe->red);
    EXPECT_EQ(text("Label10").toStdString(), expected.probe->yPosition);
    EXPECT_EQ(readBytes(MaskFramePath()), readBytes(headless.files().maskFrame));
    EXPECT_EQ(form_->openPictureFileName(), expected.openFileName);
}

}  // namespace
}  // namespace mien::ui::main_testing
