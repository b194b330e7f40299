/*
 * Runs the real composition windows against a temporary root, with the process-wide settings they
 * depend on swapped before each test and put back after it. SetUp sets the drive variable before
 * it asks for the component directory, and installs the recorders before it builds the windows. A
 * test then writes its files, calls runCreationHandlers to fill the browsers, and drives the
 * windows through dispatch. What they report or ask for collects in errors_ and saveDialog_, where
 * the test reads it.
 */
#pragma once
// Shared set-up of the composition window and browser tests: a private drive-D root with an
// empty component directory, the error box and the save dialog replaced by recorders, and the
// four composition windows created and registered as Form2 .. Form5.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "imaging/paths.h"
#include "raster/picture_io.h"
#include "ui/browser.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/forms.h"
#include "ui/pane_widget.h"
#include "ui/tform2.h"
#include "test_pictures.h"

// Readable failure output for the recorded messages.
static inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace mien::ui::compose_testing {

namespace fs = std::filesystem;

// Keeps the messages in the order they were shown. They pile up over the whole test unless it
// takes them out.
class ErrorRecorder : public ErrorReporter {
public:
    void showError(const QString& text) override { messages << text; }
    QStringList messages;
};

// Answers every save dialog alike and records the name each one opened on.
class SaveDialogAnswer : public PictureDialogs {
public:
    // Acts like a dialog that was cancelled.
    std::optional<std::string> openPicture(QWidget*, const std::string&) override { return std::nullopt; }
    std::optional<std::string> savePicture(QWidget*, const std::string& fileName) override {
        openedOn.push_back(fileName);
        return answer;
    }
    // While this is empty, each save dialog counts as cancelled.
    std::optional<std::string> answer;
    std::vector<std::string> openedOn;
};

using test_support::filledBitmap;

inline void writeBmp(const fs::path& file, const Bitmap& bitmap) {
    Picture picture;
    picture.assign(bitmap);
    savePicture(picture, file.string());
}

inline void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.isValid());
        root_ = fs::path(tempDir_.path().toStdString()) / "root";
        const char* previous = std::getenv("MIEN_DRIVE_D");
        // The value is copied because setenv may invalidate the pointer from getenv. An unset
        // variable is kept apart from an empty one, so that TearDown can restore either.
        previousDriveD_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("MIEN_DRIVE_D", (root_ / "D").c_str(), 1);
        fs::create_directories(ComponentDir());
        previousDirectory_ = fs::current_path();
        previousReporter_ = setErrorReporter(&errors_);
        previousDialogs_ = setPictureDialogs(&saveDialog_);
        createWindows();
    }

    void TearDown() override {
        // The globals are cleared before any window is destroyed, so code that runs during
        // destruction finds null and not a window that is already gone.
        Form2 = nullptr;
        Form3 = nullptr;
        Form4 = nullptr;
        Form5 = nullptr;
        form2_.reset();
        form3_.reset();
        form4_.reset();
        form5_.reset();
        // The recorders are members of the test object, so the former handlers must be back before
        // it is destroyed.
        setPictureDialogs(previousDialogs_);
        setErrorReporter(previousReporter_);
        // Leaves the temporary tree before tempDir_ deletes it.
        fs::current_path(previousDirectory_);
        if (previousDriveD_) setenv("MIEN_DRIVE_D", previousDriveD_->c_str(), 1);
        else unsetenv("MIEN_DRIVE_D");
    }

    // May be called again within a test to imitate another start: assigning to each unique_ptr
    // destroys the former window, and the global then points to the new one. Pointers and items
    // taken from the old windows are invalid afterwards.
    void createWindows() {
        form2_ = std::make_unique<TForm2>();
        Form2 = form2_.get();
        form3_ = std::make_unique<TForm3>();
        Form3 = form3_.get();
        form4_ = std::make_unique<TForm4>();
        Form4 = form4_.get();
        form5_ = std::make_unique<TForm5>();
        Form5 = form5_.get();
    }

    // The creation handlers in start-up order, each through dispatch.
    void runCreationHandlers() {
        dispatch([this] { form2_->FormCreate(); });
        // The lists are filled here, so the files a test wants to see must be written before.
        for (ComponentBrowser* browser : browsers()) dispatch([browser] { browser->FormCreate(); });
    }

    // The pointers stay valid until the next createWindows or TearDown.
    std::array<ComponentBrowser*, 3> browsers() const { return {form3_.get(), form4_.get(), form5_.get()}; }

    static QStringList captions(const ComponentBrowser& browser) {
        QStringList texts;
        for (int row = 0; row < browser.ListView1->count(); ++row) texts << browser.ListView1->item(row)->text();
        return texts;
    }

    // Gives null when no item has this caption, so a caller that dereferences the result must know
    // that the item is listed.
    static QListWidgetItem* itemCaptioned(const ComponentBrowser& browser, const QString& caption) {
        const QList<QListWidgetItem*> found = browser.ListView1->findItems(caption, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }

    // Selects the item in Form3's list and drops it on the canvas.
    void dropFromForm3(const QString& caption) {
        QListWidgetItem* item = itemCaptioned(*form3_, caption);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(item, nullptr) << caption.toStdString();
        form3_->ListView1->setCurrentItem(item);
        dispatch([this] { form2_->Image2DragDrop(form3_->ListView1); });
    }

    fs::path component(const std::string& name) const { return ComponentDir() / name; }

    // Members are destroyed in reverse order, so the directory and the recorders outlive the
    // windows declared after them.
    QTemporaryDir tempDir_;
    fs::path root_;
    ErrorRecorder errors_;
    SaveDialogAnswer saveDialog_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TForm5> form5_;

private:
    std::optional<std::string> previousDriveD_;
    fs::path previousDirectory_;
    ErrorReporter* previousReporter_ = nullptr;
    PictureDialogs* previousDialogs_ = nullptr;
};

}  // namespace mien::ui::compose_testing
