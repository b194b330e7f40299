// The main window's Edit and Recipe menus: undo and redo of its commands, recipes saved and run,
// marks exported.
#include <QMenuBar>
#include <QPushButton>

#include "main_fixture.h"
#include "ui/edit_menu.h"
#include "ui/recipe_menus.h"
#include "workbench/recipe.h"

namespace mien::ui::main_testing {
namespace {

class RecipeAnswers : public RecipeDialogs {
public:
    std::optional<std::string> saveRecipe(QWidget*) override { return answer; }
    std::optional<std::string> openRecipe(QWidget*) override { return answer; }
    std::optional<std::string> exportMarks(QWidget*) override { return answer; }
    std::optional<std::string> answer;
};

class MainUndoTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        installDefaults();  // the region-grow template
        previousRecipeDialogs_ = setRecipeDialogs(&recipeAnswers_);
    }
    void TearDown() override {
        setRecipeDialogs(previousRecipeDialogs_);
        MainWindowTest::TearDown();
    }

    QString actionText(const char* name) const { return control<QAction>(name).text(); }
    void clickPane(const char* name, int x, int y) { emit control<PaneWidget>(name).mouseDown(x, y, MouseButton::Left); }

    RecipeAnswers recipeAnswers_;

private:
    RecipeDialogs* previousRecipeDialogs_ = nullptr;
};

TEST_F(MainUndoTest, EditAndRecipeMenusFollowTheFiveMenus) {
    QStringList titles;
    for (QAction* menu : form_->menuBar()->actions()) titles << menu->text();
    ASSERT_GE(titles.size(), 7);
    EXPECT_EQ(titles[5], "Edit");
    EXPECT_EQ(titles[6], "Recipe");
    EXPECT_EQ(control<QAction>("EditUndo").shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(actionText("SaveRecipe"), QString::fromUtf8("Save recipe…"));
    EXPECT_EQ(actionText("RunRecipe"), QString::fromUtf8("Run recipe…"));
    EXPECT_EQ(actionText("ExportMarks"), QString::fromUtf8("Export marks…"));
    EXPECT_FALSE(control<QAction>("EditUndo").isEnabled());
}

TEST_F(MainUndoTest, UndoBringsBackPanesEditsListAndSliderAndRedoDoesItAgain) {
    openBitmap(patternBitmap(120, 90));
    const Bitmap frame = bitmapOf("Image2").copy();
    for (int threshold : {30, 60, 90}) slideTo(threshold);
    const Bitmap binarized = bitmapOf("Image3").copy();
    clickPane("Image2", 10, 20);
    clickPane("Image2", 50, 60);
    EXPECT_EQ(actionText("EditUndo"), "Undo Click on the selection pane");

    trigger("EditUndo");
    trigger("EditUndo");
    EXPECT_EQ(control<QListWidget>("ListBox1").count(), 0);
    EXPECT_TRUE(samePixels(bitmapOf("Image2"), frame));
    EXPECT_EQ(actionText("EditUndo"), "Undo Threshold 90");
    trigger("EditUndo");
    EXPECT_EQ(control<QScrollBar>("ScrollBar1").value(), 0);
    EXPECT_EQ(text("Edit1"), "0");
    EXPECT_TRUE(pane("Image3").picture.isEmpty());
    EXPECT_EQ(actionText("EditRedo"), "Redo Threshold 90");

    trigger("EditRedo");
    EXPECT_EQ(control<QScrollBar>("ScrollBar1").value(), 90);
    EXPECT_EQ(text("Edit1"), "90");
    EXPECT_TRUE(samePixels(bitmapOf("Image3"), binarized));
    EXPECT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
}

TEST_F(MainUndoTest, TypedSeedIsAStepAndTheSavedRecipeReplaysInTheWindow) {
    openBitmap(patternBitmap(120, 90));
    slideTo(100);
    control<QLineEdit>("Edit6").setText("120");
    control<QLineEdit>("Edit7").setText("160");
    control<QPushButton>("Button2").click();
    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join(QLatin1Char(10)).toStdString();
    const Bytes grown = readBytes(GrowResultPath());
    EXPECT_EQ(actionText("EditUndo"), "Undo Region Grow");

    recipeAnswers_.answer = file("steps.json").string();
    trigger("SaveRecipe");
    const Recipe saved = loadRecipe(file("steps.json").string());
    ASSERT_EQ(saved.steps.size(), 5u) << recipeJson(saved);
    EXPECT_EQ(saved.steps[2], RecipeStep::edit(6, "120"));

    fs::remove(GrowResultPath());
    trigger("RunRecipe");
    EXPECT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    EXPECT_EQ(readBytes(GrowResultPath()), grown);
}

TEST_F(MainUndoTest, ExportMarksWritesJsonOrCsvByTheName) {
    openBitmap(patternBitmap(480, 640), "tall.bmp");
    clickPane("Image2", 120, 160);
    recipeAnswers_.answer = file("marks.csv").string();
    trigger("ExportMarks");
    const Bytes csv = readBytes(file("marks.csv"));
    EXPECT_EQ(std::string(csv.begin(), csv.end()), "index,x,y,source_x,source_y\n0,120,160,240,320\n");
    recipeAnswers_.answer = file("marks.json").string();
    trigger("ExportMarks");
    const Bytes json = readBytes(file("marks.json"));
    EXPECT_NE(std::string(json.begin(), json.end()).find("\"landmarks_in_source\""), std::string::npos);
}

TEST_F(MainUndoTest, AFailingRecipeStepIsShownWithItsNumber) {
    writeBytes(file("bad.json"), Bytes{'{', '}'});
    recipeAnswers_.answer = file("bad.json").string();
    trigger("RunRecipe");
    ASSERT_EQ(errors_.messages.size(), 1);
    EXPECT_EQ(errors_.messages[0], "Not a recipe: \"mien-recipe\" is missing.");

    const std::string grow = R"({"mien-recipe": 1, "steps": [{"do": "grayscale"}, {"do": "region-grow"}]})";
    writeBytes(file("grow.json"), Bytes(grow.begin(), grow.end()));
    recipeAnswers_.answer = file("grow.json").string();
    trigger("RunRecipe");
    ASSERT_EQ(errors_.messages.size(), 2);
    EXPECT_TRUE(errors_.messages[1].startsWith("Step 2 (region-grow): ")) << errors_.messages[1].toStdString();
}

}  // namespace
}  // namespace mien::ui::main_testing
