// The main window's Edit and Recipe menus: undo and redo of its commands, recipes saved and run,
// marks exported.
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include "main_fixture.h"
#include "ui/edit_menu.h"
#include "ui/recipe_menus.h"
#include "workbench/recipe.h"

namespace mien::ui::main_testing {
namespace {

// Drives the Edit and Recipe menus with prepared answers in place of the dialogs. A test sets the
// answer, the photo choice or the consent to replace, triggers a menu action by its name, and then
// reads panes, files, recorded errors and the questions that were asked. MainUndoTest installs
// these answers after the base set-up and puts the earlier dialogs back before the base tear-down.
// The recipe tests rely on commands being recorded as steps, which can be saved, loaded and run
// again.
class RecipeAnswers : public RecipeDialogs {
public:
    std::optional<std::string> saveRecipe(QWidget*, const std::string& start) override {
        // Saving a recipe and exporting marks add to the same list, so a test can check the
        // starting places of both in the order they were asked.
        starts.push_back(start);
        return answer;
    }
    std::optional<std::string> openRecipe(QWidget*) override { return answer; }
    std::optional<std::string> exportMarks(QWidget*, const std::string& start) override {
        starts.push_back(start);
        return answer;
    }
    std::optional<RecipePhoto> choosePhoto(QWidget*, const std::string& open, const std::string& own) override {
        // The question is recorded even when the prepared reply is a cancel, so a test can prove
        // that it was asked.
        photoQuestions.push_back({open, own});
        return photo;
    }
    bool confirmReplace(QWidget*, const std::vector<std::string>& files) override {
        replaceQuestions.push_back(files);
        return replace;
    }
    std::optional<std::string> answer;
    // The defaults agree to everything, so a test that is not about these questions runs straight
    // through. An empty optional stands for a cancelled dialog.
    std::optional<RecipePhoto> photo = RecipePhoto::Own;
    bool replace = true;
    std::vector<std::string> starts;
    std::vector<std::pair<std::string, std::string>> photoQuestions;
    std::vector<std::vector<std::string>> replaceQuestions;
};

class MainUndoTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        installDefaults();  // the region-grow template
        // The previous dialogs are kept because this pointer refers to a member and must not stay
        // installed after the fixture is gone.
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
    // This has to be an assertion that stops the test, because the next lines read entries 5 and
    // 6.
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
    // Clicks draw their lines into the selection pane's own bitmap, so the picture to compare with
    // is copied before them.
    const Bitmap frame = bitmapOf("Image2").copy();
    // Three slider moves in a row become one undo step named after the last value. A single undo
    // therefore goes from 90 straight back to 0, not to 60.
    for (int threshold : {30, 60, 90}) slideTo(threshold);
    const Bitmap binarized = bitmapOf("Image3").copy();
    clickPane("Image2", 10, 20);
    clickPane("Image2", 50, 60);
    EXPECT_EQ(actionText("EditUndo"), "Undo Click on the selection pane");

    // There is one undo for each of the two clicks; together they empty the list and remove the
    // line between the points.
    trigger("EditUndo");
    trigger("EditUndo");
    EXPECT_EQ(control<QListWidget>("ListBox1").count(), 0);
    EXPECT_TRUE(samePixels(bitmapOf("Image2"), frame));
    EXPECT_EQ(actionText("EditUndo"), "Undo Threshold 90");
    trigger("EditUndo");
    EXPECT_EQ(control<QScrollBar>("ScrollBar1").value(), 0);
    EXPECT_EQ(text("Edit1"), "0");
    // The pane held no picture before the first threshold, so undoing the merged step empties it.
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
    // Text set in an edit becomes a recipe step of its own, without a click on a pane.
    control<QLineEdit>("Edit6").setText("120");
    control<QLineEdit>("Edit7").setText("160");
    control<QPushButton>("Button2").click();
    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join(QLatin1Char(10)).toStdString();
    const Bytes grown = readBytes(GrowResultPath());
    EXPECT_EQ(actionText("EditUndo"), "Undo Region Grow");

    recipeAnswers_.answer = file("steps.json").string();
    trigger("SaveRecipe");
    const Recipe saved = loadRecipe(file("steps.json").string());
    // The five steps are the open, the threshold, the two typed seeds and the region grow, which
    // puts the edit of Edit6 at index 2.
    ASSERT_EQ(saved.steps.size(), 5u) << recipeJson(saved);
    EXPECT_EQ(saved.steps[2], RecipeStep::edit(6, "120"));

    // With the old result gone, equal bytes below can only come from the replay. The answer still
    // names steps.json, so the run opens the file just saved.
    fs::remove(GrowResultPath());
    trigger("RunRecipe");
    EXPECT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    EXPECT_EQ(readBytes(GrowResultPath()), grown);
}

TEST_F(MainUndoTest, ExportMarksWritesJsonOrCsvByTheName) {
    openBitmap(patternBitmap(480, 640), "tall.bmp");
    // The photo is twice the pane's 240 x 320 in both directions, so pane point (120,160) is
    // source point (240,320).
    clickPane("Image2", 120, 160);
    recipeAnswers_.answer = file("marks.csv").string();
    trigger("ExportMarks");
    const Bytes csv = readBytes(file("marks.csv"));
    EXPECT_EQ(std::string(csv.begin(), csv.end()), "index,x,y,source_x,source_y\n0,120,160,240,320\n");
    // Only the extension differs from the first export, and it alone switches the format from CSV
    // to JSON.
    recipeAnswers_.answer = file("marks.json").string();
    trigger("ExportMarks");
    const Bytes json = readBytes(file("marks.json"));
    EXPECT_NE(std::string(json.begin(), json.end()).find("\"landmarks_in_source\""), std::string::npos);
}

TEST_F(MainUndoTest, AFailingRecipeStepIsShownWithItsNumber) {
    // An empty object is valid JSON, so the failure comes from the missing recipe key and not from
    // parsing.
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
    // Steps are numbered from 1 in messages, so the second entry of the array is step 2. Only the
    // start of the message is fixed here.
    EXPECT_TRUE(errors_.messages[1].startsWith("Step 2 (region-grow): ")) << errors_.messages[1].toStdString();
}

// A recipe that brings its own photo in, run while another photo is open, runs on the photo the
// user chooses; saves over existing files only when the user agrees.
TEST_F(MainUndoTest, RunRecipeAsksWhichPhotoAndBeforeReplacingFiles) {
    // The two photos differ in size and content, so the mask shows which of them a run worked on.
    const Bitmap first = patternBitmap(120, 90), second = filledBitmap(60, 80, clRed);
    writeBmp(file("own.bmp"), first);
    const std::string recipe = R"({"mien-recipe": 1, "steps": [{"do": "open", "file": "own.bmp"},)"
                               R"( {"do": "threshold", "value": 100}, {"do": "save", "file": "mask.bmp"}]})";
    writeBytes(file("r.json"), Bytes(recipe.begin(), recipe.end()));
    openBitmap(second, "open.bmp");
    recipeAnswers_.answer = file("r.json").string();

    recipeAnswers_.photo = std::nullopt;  // cancelled: nothing runs
    trigger("RunRecipe");
    ASSERT_EQ(recipeAnswers_.photoQuestions.size(), 1u);
    EXPECT_EQ(recipeAnswers_.photoQuestions[0],
              (std::pair<std::string, std::string>{file("open.bmp").string(), "own.bmp"}));
    EXPECT_FALSE(fs::exists(file("mask.bmp")));
    EXPECT_EQ(form_->openPictureFileName(), file("open.bmp").string());

    recipeAnswers_.photo = RecipeDialogs::RecipePhoto::Open;
    trigger("RunRecipe");
    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    // Choosing the open photo passes over the recipe's own open step while the later steps still
    // run, so mask.bmp is written from open.bmp.
    EXPECT_EQ(form_->openPictureFileName(), file("open.bmp").string());
    const Bytes onOpen = readBytes(file("mask.bmp"));
    // No question is expected yet, because mask.bmp did not exist when this run began.
    EXPECT_TRUE(recipeAnswers_.replaceQuestions.empty());

    // mask.bmp exists now: declining leaves it and runs nothing.
    recipeAnswers_.photo = RecipeDialogs::RecipePhoto::Own;
    recipeAnswers_.replace = false;
    trigger("RunRecipe");
    ASSERT_EQ(recipeAnswers_.replaceQuestions.size(), 1u);
    EXPECT_EQ(recipeAnswers_.replaceQuestions[0], std::vector<std::string>{file("mask.bmp").string()});
    EXPECT_EQ(readBytes(file("mask.bmp")), onOpen);
    // The recipe's first step would have changed the open file, so the unchanged name shows that
    // the question is asked before any step runs.
    EXPECT_EQ(form_->openPictureFileName(), file("open.bmp").string());

    recipeAnswers_.replace = true;
    trigger("RunRecipe");
    EXPECT_EQ(form_->openPictureFileName(), file("own.bmp").string());
    // Now the mask comes from own.bmp, so it has to differ from the bytes kept from the run on the
    // other photo.
    EXPECT_NE(readBytes(file("mask.bmp")), onOpen);
}

// Save recipe and Export marks start in the photo's folder, then on the name confirmed last;
// marks of no known photo are an error and write nothing.
TEST_F(MainUndoTest, RecipeAndMarksDialogsStartInThePhotosFolderThenTheirOwn) {
    recipeAnswers_.answer = file("marks.json").string();
    trigger("ExportMarks");
    ASSERT_EQ(errors_.messages.size(), 1);
    EXPECT_FALSE(fs::exists(file("marks.json")));
    // No starting place was recorded, so the error is raised before the dialog is shown.
    EXPECT_TRUE(recipeAnswers_.starts.empty());
    errors_.messages.clear();

    fs::create_directories(file("photos"));
    openBitmap(patternBitmap(48, 64), "photos/p.bmp");
    // The ending slash makes this a folder without a suggested file name.
    const std::string folder = file("photos").string() + "/";
    trigger("ExportMarks");
    trigger("ExportMarks");
    recipeAnswers_.answer = file("r.json").string();
    trigger("SaveRecipe");
    trigger("SaveRecipe");
    // Each dialog remembers its own last name: the first recipe save starts in the photo's folder
    // again, although marks.json was confirmed just before it.
    EXPECT_EQ(recipeAnswers_.starts, (std::vector<std::string>{folder, file("marks.json").string(), folder,
                                                                file("r.json").string()}));
    EXPECT_EQ(loadRecipe(file("r.json").string()).steps.front(),
              RecipeStep::withFile(RecipeStep::Kind::Open, file("photos/p.bmp").string()));
}

// The Bezier outline counts landmarks since start-up; the status bar says how many more it needs.
TEST_F(MainUndoTest, BezierSaysHowManyMorePointsTheCurveNeeds) {
    openBitmap(patternBitmap(120, 90));
    // The curve is drawn at 4, 7, 10 and so on, so the message counts up to the next of these: 1
    // point lacks 3, 5 points lack 2, and 6 points lack 1.
    const std::vector<std::pair<int, QString>> cases = {
        {1, "Bezier curve: 3 more landmark point(s) needed; it is drawn through 4, 7, 10, ... points"},
        {3, "Bezier curve: 1 more landmark point(s) needed; it is drawn through 4, 7, 10, ... points"},
        {4, "Bezier curve drawn through 4 landmark points"},
        {5, "Bezier curve: 2 more landmark point(s) needed; it is drawn through 4, 7, 10, ... points"},
        {6, "Bezier curve: 1 more landmark point(s) needed; it is drawn through 4, 7, 10, ... points"},
        {7, "Bezier curve drawn through 7 landmark points"},
    };
    // The counter lives outside the loop because points add up across the cases; each case clicks
    // only what is still missing, going from 1 to 3 with two clicks.
    int clicked = 0;
    for (const auto& [points, status] : cases) {
        for (; clicked < points; ++clicked) clickPane("Image2", 10 + 20 * clicked, 30 + (clicked % 2) * 40);
        trigger("N2");
        EXPECT_EQ(form_->statusBar()->currentMessage(), status) << points;
    }
}

TEST_F(MainUndoTest, RegionGrowSaysWhereTheRegionWentAndHowManyCellsItHolds) {
    // At 240 x 320 the picture matches the pane, so pane point (55,105) falls inside the square at
    // x 50..59, y 100..109. Its 10 * 10 pixels are the 100 cells in the message.
    Bitmap picture = filledBitmap(240, 320, clWhite);
    for (int y = 100; y < 110; ++y)
        for (int x = 50; x < 60; ++x) picture.setPixel(x, y, clBlack);
    openBitmap(picture);
    slideTo(100);
    clickPane("Image3", 55, 105);
    control<QPushButton>("Button2").click();
    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    EXPECT_EQ(form_->statusBar()->currentMessage(),
              QString::fromStdString("Region Grow: 100 cells written to " + GrowResultPath().string()));
}

}  // namespace
}  // namespace mien::ui::main_testing
