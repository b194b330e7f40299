// The Photo menus: exporting the composition canvas, and features of the main window made into
// components.
#include <deque>

#include <QAction>
#include <QImage>
#include <QMenuBar>

#include "compose_fixture.h"
#include "raster/photo_io.h"
#include "ui/photo_dialogs.h"
#include "ui/photo_menu.h"

namespace mien::ui {
namespace {

namespace fs = std::filesystem;

// Each dialog takes the next scripted answer.
class ScriptedPhotoDialogs : public PhotoDialogs {
public:
    std::optional<std::string> openPhoto(QWidget*) override { return next(photoAnswers); }
    std::optional<std::string> exportPicture(QWidget*) override { return next(exportAnswers); }
    std::optional<int> choose(QWidget*, const QString&, const QStringList&) override { return next(choiceAnswers); }
    std::optional<std::string> componentName(QWidget*, const std::string& suggestion) override {
        suggestions.push_back(suggestion);
        return next(nameAnswers);
    }
    bool confirmReplace(QWidget*, const std::string& fileName) override {
        replaceQuestions.push_back(fileName);
        return next(replaceAnswers);
    }

    std::deque<std::optional<std::string>> photoAnswers, exportAnswers, nameAnswers;
    std::deque<std::optional<int>> choiceAnswers;
    std::deque<bool> replaceAnswers;
    std::vector<std::string> suggestions, replaceQuestions;

private:
    template <class T>
    static T next(std::deque<T>& answers) {
        if (answers.empty()) {
            ADD_FAILURE() << "a dialog ran without a scripted answer";
            return T{};
        }
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class CanvasExportTest : public testing::CompositionTest {
protected:
    void SetUp() override {
        CompositionTest::SetUp();
        previous_ = setPhotoDialogs(&dialogs_);
        runCreationHandlers();
    }
    void TearDown() override {
        setPhotoDialogs(previous_);
        CompositionTest::TearDown();
    }

    void exportAs(const char* action, const fs::path& file) {
        dialogs_.exportAnswers.push_back(file.string());
        form2_->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }

    // A white-keyed component with a red 3 x 2 block, stamped at (10, 20).
    void stampRedBlock() {
        Bitmap component(5, 4);
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 4; ++x) component.setPixel(x, y, clRed);
        form2_->Image3->pane().set(std::move(component));
        form2_->Image2MouseDown(10, 20);
    }

    fs::path file(const std::string& name) const { return root_ / name; }

    ScriptedPhotoDialogs dialogs_;

private:
    PhotoDialogs* previous_ = nullptr;
};

TEST_F(CanvasExportTest, PhotoMenuComesAfterTheFileMenu) {
    QStringList titles;
    for (QAction* menu : form2_->MainMenu1->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral(u"檔案"), QStringLiteral("Photo")}));
}

TEST_F(CanvasExportTest, CanvasExportsWithItsBackgroundTransparent) {
    stampRedBlock();
    exportAs("ExportTransparent1", file("face.png"));
    ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    const QImage image = QImage(QString::fromStdString(file("face.png").string())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(240, 320));
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            const bool red = x >= 11 && x < 14 && y >= 21 && y < 23;
            ASSERT_EQ(image.pixel(x, y), red ? qRgba(255, 0, 0, 255) : qRgba(255, 255, 255, 0)) << x << "," << y;
        }
}

TEST_F(CanvasExportTest, CanvasExportsOpaqueInEachFormat) {
    stampRedBlock();
    const Bitmap& canvas = *form2_->Image2->pane().picture.bitmap();
    for (const char* name : {"face.png", "face.tif", "face.webp"}) {
        exportAs("ExportPicture1", file(name));
        EXPECT_TRUE(samePixels(loadPhoto(file(name).string()), canvas)) << name;
    }
    exportAs("ExportPicture1", file("face.jpg"));
    EXPECT_EQ(loadPhoto(file("face.jpg").string()).width(), 240);
    EXPECT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
}

TEST_F(CanvasExportTest, FormatsThatCannotHoldTheExportAreRefused) {
    exportAs("ExportTransparent1", file("face.jpg"));
    exportAs("ExportPicture1", file("face.gif"));
    EXPECT_EQ(errors_.messages,
              (QStringList{QStringLiteral("only PNG, TIFF and WebP keep a transparent background."),
                           QString::fromStdString(file("face.gif").string() +
                                                  ": choose a name ending in .png, .jpg, .tif, .webp or .bmp.")}));
    EXPECT_FALSE(fs::exists(file("face.jpg")));
    EXPECT_FALSE(fs::exists(file("face.gif")));
    dialogs_.exportAnswers.push_back(std::nullopt);  // cancelled: nothing happens
    form2_->findChild<QAction*>(QStringLiteral("ExportPicture1"))->trigger();
    EXPECT_EQ(errors_.messages.size(), 2);
}

}  // namespace
}  // namespace mien::ui
