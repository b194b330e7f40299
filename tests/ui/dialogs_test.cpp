// The picture dialogs as the real interface sets them up, looked at without being shown.
#include <QComboBox>
#include <QFileSystemModel>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "raster/picture_io.h"
#include "ui/dialogs.h"

namespace mien::ui {
namespace {

namespace fs = std::filesystem;

// Each test runs on a fresh fixture with its own temporary folder, so equal file names in
// different tests cannot meet. QTemporaryDir removes the folder with the fixture.
class PictureDialogTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Only builds the path and creates nothing, so a test can also use it to name a file that does
    // not exist.
    std::string file(const char* name) const { return (fs::path(dir_.path().toStdString()) / name).string(); }
    void writeBitmap(const char* name, const Bitmap& bitmap) const {
        writeFileAtomic(file(name), encodeBmp24(bitmap));
    }

    QTemporaryDir dir_;
};

// Shows the file in the preview and waits until its preview is up.
void showAndWait(PicturePreview& preview, const std::string& fileName) {
    // wait() counts only signals that arrive after it is called, so this works because shown is
    // emitted from the event loop and not inside showFile.
    QSignalSpy shown(&preview, &PicturePreview::shown);
    preview.showFile(QString::fromStdString(fileName));
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(shown.wait(10000)) << fileName;
}

// Reads the patterns from the model behind the dialog's file list, since the label text alone does
// not show what is listed. Without a model the placeholder text makes the comparison fail
// readably.
QStringList listedPatterns(const QFileDialog& dialog) {
    const auto* files = dialog.findChild<QFileSystemModel*>();
    return files ? files->nameFilters() : QStringList{QStringLiteral("no file list")};
}

TEST_F(PictureDialogTest, FilterEntriesKeepTheirLabelsAndListFilesByEachPattern) {
    const QStringList labels = {QStringLiteral("All (*.bmp;*.ico;*.emf;*.wmf)"), QStringLiteral("Bitmaps (*.bmp)"),
                                QStringLiteral("Icons (*.ico)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
                                QStringLiteral("Metafiles (*.wmf)")};
    const QStringList all = {QStringLiteral("*.bmp"), QStringLiteral("*.ico"), QStringLiteral("*.emf"),
                             QStringLiteral("*.wmf")};
    for (const QFileDialog::AcceptMode mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        SCOPED_TRACE(int(mode));
        const std::unique_ptr<QFileDialog> dialog = makePictureDialog(nullptr, mode, "");
        EXPECT_EQ(dialog->nameFilters(), labels);
        EXPECT_EQ(dialog->selectedNameFilter(), labels.front());
        const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->itemText(0), labels.front());
        // The model must hold four separate patterns; the label's "*.bmp;*.ico;*.emf;*.wmf" taken
        // as one pattern would fail here.
        EXPECT_EQ(listedPatterns(*dialog), all);

        // The user picks another entry and then "All" again, as the file type box reports it.
        for (const QString& label : {labels[1], labels[0]}) {
            // selectNameFilter does not emit filterSelected, which Qt keeps for the user's choice,
            // so the test emits it by hand. Going to "Bitmaps" first makes the return to "All" a
            // real change.
            dialog->selectNameFilter(label);
            emit dialog->filterSelected(label);
        }
        EXPECT_EQ(listedPatterns(*dialog), all);
    }
}

TEST_F(PictureDialogTest, DialogOpensOnTheLastConfirmedNameAndItsFolder) {
    const std::string last = file("portrait.bmp");
    // portrait.bmp is never written: a save dialog has to accept the name of a file that does not
    // exist yet.
    const std::unique_ptr<QFileDialog> dialog = makePictureDialog(nullptr, QFileDialog::AcceptSave, last);
    EXPECT_EQ(dialog->directory().absolutePath(), dir_.path());
    EXPECT_EQ(dialog->selectedFiles(), QStringList{QString::fromStdString(last)});
}

TEST_F(PictureDialogTest, OnlyTheOpenDialogPreviewsTheSelection) {
    EXPECT_EQ(makePictureDialog(nullptr, QFileDialog::AcceptSave, "")->findChild<PicturePreview*>(), nullptr);
    const std::unique_ptr<QFileDialog> dialog = makePictureDialog(nullptr, QFileDialog::AcceptOpen, "");
    auto* preview = dialog->findChild<PicturePreview*>();
    ASSERT_NE(preview, nullptr);

    Bitmap small(30, 20);
    small.setPixel(0, 0, clRed);
    writeBitmap("small.bmp", small);
    // One spy serves both waits below, because each wait looks only for a signal newer than its
    // own start.
    QSignalSpy previewed(preview, &PicturePreview::shown);
    // Stands in for the user highlighting a file in the list.
    emit dialog->currentChanged(QString::fromStdString(file("small.bmp")));
    ASSERT_TRUE(previewed.wait(10000));
    const QImage shown = preview->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(30, 20)) << "a picture that fits is shown at its size";
    // The single red pixel sits in a corner, so a picture turned upside down would fail as well.
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));

    // The temporary stream closes at the end of this statement, so the file is complete before the
    // dialog announces it.
    std::ofstream(file("broken.bmp")) << "not a bitmap";
    emit dialog->currentChanged(QString::fromStdString(file("broken.bmp")));
    // shown is emitted for an unreadable file too, and the earlier small picture must be gone by
    // then.
    ASSERT_TRUE(previewed.wait(10000));
    EXPECT_TRUE(preview->pixmap().isNull());
}

TEST_F(PictureDialogTest, PreviewScalesALargePictureDownKeepingItsProportions) {
    PicturePreview preview;
    // The picture sizes derive from the area inside the frame, so the expected results hold for
    // other preview sizes.
    const QSize area = preview.contentsRect().size();
    // Four times too wide and exactly high enough: the width decides, the scale is 1/4 and the
    // height shrinks to a quarter.
    writeBitmap("wide.bmp", Bitmap(area.width() * 4, area.height()));
    // Twice too high: the scale is 1/2, so the width of 10 becomes 5.
    writeBitmap("tall.bmp", Bitmap(10, area.height() * 2));
    showAndWait(preview, file("wide.bmp"));
    EXPECT_EQ(preview.pixmap().size(), QSize(area.width(), area.height() / 4));
    showAndWait(preview, file("tall.bmp"));
    EXPECT_EQ(preview.pixmap().size(), QSize(5, area.height()));
    for (const char* nothing : {"missing.bmp", "photo.jpg", ""}) {
        // Not waited for, so each case starts with another preview still under way, whose result
        // must not fill the pixmap afterwards.
        preview.showFile(QString::fromStdString(file("wide.bmp")));
        // The empty name is passed as it is, because file("") would give the folder's path.
        showAndWait(preview, *nothing ? file(nothing) : std::string());
        EXPECT_TRUE(preview.pixmap().isNull()) << nothing;
    }
}

// Stepping through large pictures: the window's thread reads none of them, the preview of each
// file passed is dropped, and the last one's comes up, read from some of its rows only.
TEST_F(PictureDialogTest, PreviewsComeOffTheWindowsThreadAndPassedOnesAreDropped) {
    // The colours all differ, so the centre pixel at the end tells which file the preview came
    // from.
    const std::vector<TColor> colours{clRed, clGreen, clBlue, clYellow, rgb(255, 0, 255)};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        Bitmap large(1800, 1200);
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x) large.setPixel(x, y, colours[i]);
        writeBitmap(("large" + std::to_string(i) + ".bmp").c_str(), large);
    }
    PicturePreview preview;
    QSignalSpy shown(&preview, &PicturePreview::shown);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        preview.showFile(QString::fromStdString(file(("large" + std::to_string(i) + ".bmp").c_str())));
        EXPECT_TRUE(preview.pixmap().isNull()) << "the preview is not made on the window's thread";
    }
    ASSERT_TRUE(shown.wait(10000));
    // Delivers whatever is still queued, so that a passed file's preview would be counted below.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
    const QImage image = preview.pixmap().toImage();
    // The pictures are 3:2 and limited by the width: a width of 300 would give a height of 300 * 2
    // / 3 = 200.
    ASSERT_EQ(image.size(), QSize(preview.contentsRect().width(), preview.contentsRect().width() * 2 / 3));
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 0, 255));
}

}  // namespace
}  // namespace mien::ui
