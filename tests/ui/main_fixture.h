#pragma once
// Shared set-up of the main-window tests: a private drive-D root with its working folder, the
// error box, the picture dialogs and the message dialog replaced
// by recorders, and a fresh main window registered as Form1.
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "imaging/paths.h"
#include "test_files.h"
#include "test_pictures.h"
#include "workbench/workbench.h"
#include "raster/picture_io.h"
#include "raster/resample.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/forms.h"
#include "ui/pane_widget.h"
#include "ui/tform1.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace mien::ui::main_testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class RecordedErrors : public ErrorReporter {
public:
    void showError(const QString& text) override { messages << text; }
    QStringList messages;
};

class RecordedMessages : public MessageDialog {
public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// Each dialog run takes the next scripted answer, a confirmed name or a cancel, and records the
// name the dialog opened on.
class ScriptedDialogs : public PictureDialogs {
public:
    std::optional<std::string> openPicture(QWidget*, const std::string& fileName) override {
        openedOn.push_back(fileName);
        return next(openAnswers);
    }
    std::optional<std::string> savePicture(QWidget*, const std::string& fileName) override {
        openedOn.push_back(fileName);
        return next(saveAnswers);
    }
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::vector<std::string> openedOn;  // every dialog run in order

private:
    static std::optional<std::string> next(std::deque<std::optional<std::string>>& answers) {
        if (answers.empty()) {
            ADD_FAILURE() << "a dialog ran without a scripted answer";
            return std::nullopt;
        }
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

using ::mien::test_support::put16;
using ::mien::test_support::put32;
using ::mien::test_support::readBytes;
using ::mien::test_support::writeBytes;
using test_support::filledBitmap;
using test_support::patternBitmap;

inline void writeBmp(const fs::path& file, const Bitmap& bitmap) { writeBytes(file, encodeBmp24(bitmap)); }

// Every channel of every pixel at least `level`.
inline bool allAtLeast(const Bitmap& bitmap, int level) {
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const TColor c = bitmap.pixel(x, y);
            if (redOf(c) < level || greenOf(c) < level || blueOf(c) < level) return false;
        }
    return true;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.isValid());
        const char* previous = std::getenv("MIEN_DRIVE_D");
        previousDriveD_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("MIEN_DRIVE_D", file("D").c_str(), 1);
        fs::create_directories(MaskFramePath().parent_path());
        previousReporter_ = setErrorReporter(&errors_);
        previousDialogs_ = setPictureDialogs(&dialogs_);
        previousMessage_ = setMessageDialog(&messages_);
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
    }

    void TearDown() override {
        Form1 = nullptr;
        form_.reset();
        setMessageDialog(previousMessage_);
        setPictureDialogs(previousDialogs_);
        setErrorReporter(previousReporter_);
        if (previousDriveD_) setenv("MIEN_DRIVE_D", previousDriveD_->c_str(), 1);
        else unsetenv("MIEN_DRIVE_D");
    }

    fs::path file(const std::string& name) const { return fs::path(tempDir_.path().toStdString()) / name; }

    template <class Control>
    Control& control(const char* name) const {
        auto* found = form_->findChild<Control*>(QString::fromLatin1(name));
        if (!found) throw std::runtime_error(std::string("no control ") + name);
        return *found;
    }

    ImagePane& pane(const char* name) const { return control<PaneWidget>(name).pane(); }
    // The grids and lists of the window's workbench.
    Workspace& windowWorkspace() const { return form_->workbench().state().workspace; }
    Bitmap& bitmapOf(const char* paneName) const {
        Bitmap* bitmap = pane(paneName).picture.bitmap();
        if (!bitmap) throw std::runtime_error(std::string(paneName) + " holds no bitmap");
        return *bitmap;
    }
    QString text(const char* name) const {
        if (auto* edit = form_->findChild<QLineEdit*>(QString::fromLatin1(name))) return edit->text();
        return control<QLabel>(name).text();
    }

    // The menu item as the user picks it: through its action and dispatch.
    void trigger(const char* actionName) { control<QAction>(actionName).trigger(); }

    void openAnswered(const std::optional<std::string>& answer) {
        dialogs_.openAnswers.push_back(answer);
        trigger("Open1");
    }

    // Opens a 24-bit BMP of the bitmap and expects no failure.
    void openBitmap(const Bitmap& bitmap, const std::string& name = "photo.bmp") {
        writeBmp(file(name), bitmap);
        openAnswered(file(name).string());
        ASSERT_TRUE(errors_.messages.isEmpty()) << errors_.messages.join('\n').toStdString();
    }

    // A thumb move on the threshold slider.
    void slideTo(int threshold) { control<QScrollBar>("ScrollBar1").setValue(threshold); }

    QTemporaryDir tempDir_;
    RecordedErrors errors_;
    RecordedMessages messages_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<TForm1> form_;

private:
    std::optional<std::string> previousDriveD_;
    ErrorReporter* previousReporter_ = nullptr;
    PictureDialogs* previousDialogs_ = nullptr;
    MessageDialog* previousMessage_ = nullptr;
};

}  // namespace mien::ui::main_testing
