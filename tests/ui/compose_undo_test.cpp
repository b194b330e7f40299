// The composition window's Edit menu: stamps and drops taken back and done again.
#include <QAction>
#include <QMenuBar>

#include "compose_fixture.h"
#include "ui/compose_undo.h"

namespace mien::ui::compose_testing {
namespace {

// Works on the live window. The canvas has to hold a bitmap before canvas() is used, and an action
// is found by its object name, which must exist because the result is dereferenced at once.
class CompositionUndoTest : public CompositionTest {
protected:
    Bitmap& canvas() { return *form2_->Image2->pane().picture.bitmap(); }
    QAction& action(const char* name) { return *form2_->findChild<QAction*>(QString::fromLatin1(name)); }
    void trigger(const char* name) { action(name).trigger(); }
    void clickCanvas(int x, int y) { dispatch([=, this] { form2_->Image2MouseDown(x, y); }); }
};

// No creation handler runs here, so the menus and their shortcuts must come from the window's
// constructor, and with nothing done yet both actions are disabled.
TEST_F(CompositionUndoTest, EditMenuFollowsTheFileMenuWithTheStandardShortcuts) {
    const QList<QAction*> menus = form2_->menuBar()->actions();
    ASSERT_GE(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QString::fromUtf8("檔案"));
    EXPECT_EQ(menus[1]->text(), "Edit");
    EXPECT_EQ(action("EditUndo").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(action("EditRedo").shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    EXPECT_FALSE(action("EditUndo").isEnabled());
    EXPECT_FALSE(action("EditRedo").isEnabled());
}

TEST_F(CompositionUndoTest, StampsAndDropsGoBackAndComeAgainInOrder) {
    Bitmap brow = filledBitmap(6, 4, clWhite);
    // The canvas is white, so a purely white stamp could not be seen; the red pixel makes each one
    // change the canvas.
    brow.setPixel(1, 1, clRed);
    writeBmp(component("brow.bmp"), brow);
    runCreationHandlers();
    // canvas() refers to the live bitmap, so each state to compare with later has to be copied.
    const Bitmap blank = canvas().copy();
    dropFromForm3("brow.bmp");
    clickCanvas(10, 20);
    const Bitmap oneStamp = canvas().copy();
    clickCanvas(50, 60);
    const Bitmap twoStamps = canvas().copy();
    // If the two states looked alike, the comparisons after the undo steps would prove nothing.
    ASSERT_FALSE(samePixels(oneStamp, twoStamps));
    EXPECT_EQ(action("EditUndo").text(), "Undo Stamp");

    trigger("EditUndo");
    EXPECT_TRUE(samePixels(canvas(), oneStamp));
    EXPECT_EQ(action("EditRedo").text(), "Redo Stamp");
    trigger("EditUndo");
    // The drop changed only Image3, so the canvas is blank again while one step is still left to
    // undo.
    EXPECT_TRUE(samePixels(canvas(), blank));
    EXPECT_EQ(action("EditUndo").text(), "Undo Drop of brow.bmp");
    trigger("EditUndo");
    EXPECT_TRUE(form2_->Image3->pane().picture.isEmpty());
    EXPECT_FALSE(action("EditUndo").isEnabled());

    // Three steps come back in their first order: the drop, then the stamp at (10, 20), then the
    // one at (50, 60).
    trigger("EditRedo");
    trigger("EditRedo");
    trigger("EditRedo");
    EXPECT_TRUE(samePixels(canvas(), twoStamps));
    EXPECT_TRUE(samePixels(*form2_->Image3->pane().picture.bitmap(), brow));
    EXPECT_FALSE(action("EditRedo").isEnabled());
    EXPECT_TRUE(errors_.messages.isEmpty());
}

TEST_F(CompositionUndoTest, AStampAfterAnUndoDropsWhatCouldBeRedone) {
    Bitmap dot = filledBitmap(3, 3, clWhite);
    dot.setPixel(1, 1, clBlue);
    writeBmp(component("dot.bmp"), dot);
    runCreationHandlers();
    dropFromForm3("dot.bmp");
    clickCanvas(0, 0);
    trigger("EditUndo");
    ASSERT_TRUE(action("EditRedo").isEnabled());
    // A new step after an undo starts another history, so the undone stamp can no longer be
    // brought back.
    clickCanvas(100, 100);
    EXPECT_FALSE(action("EditRedo").isEnabled());
    // A stamp's top left corner lies at the click, so the blue centre of the undone one was at (0
    // + 1, 0 + 1) and that of the new one is at (101, 101).
    EXPECT_EQ(canvas().pixel(1, 1), clWhite);
    EXPECT_EQ(canvas().pixel(101, 101), clBlue);
}

}  // namespace
}  // namespace mien::ui::compose_testing
