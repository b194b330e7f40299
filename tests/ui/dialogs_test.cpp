// The picture dialogs as the real interface sets them up, looked at without being shown.
#include <QComboBox>
#include <QFileSystemModel>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "raster/picture_io.h"
#include "ui/dialogs.h"

namespace mien::ui {
namespace {

namespace fs = std::filesystem;

class PictureDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string file(const char* name) const { return (fs::path(dir_.path().toStdString()) / name).string(); }
    void writeBitmap(const char* name, const Bitmap& bitmap) const {
        writeFileAtomic(file(name), encodeBmp24(bitmap));
    }

    QTemporaryDir dir_;
};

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
        EXPECT_EQ(listedPatterns(*dialog), all);

        // The user picks another entry and then "All" again, as the file type box reports it.
        for (const QString& label : {labels[1], labels[0]}) {
            dialog->selectNameFilter(label);
            emit dialog->filterSelected(label);
        }
        EXPECT_EQ(listedPatterns(*dialog), all);
    }
}

TEST_F(PictureDialogTest, DialogOpensOnTheLastConfirmedNameAndItsFolder) {
    const std::string last = file("portrait.bmp");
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
    emit dialog->currentChanged(QString::fromStdString(file("small.bmp")));
    const QImage shown = preview->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(30, 20)) << "a picture that fits is shown at its size";
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));

    std::ofstream(file("broken.bmp")) << "not a bitmap";
    emit dialog->currentChanged(QString::fromStdString(file("broken.bmp")));
    EXPECT_TRUE(preview->pixmap().isNull());
}

TEST_F(PictureDialogTest, PreviewScalesALargePictureDownKeepingItsProportions) {
    PicturePreview preview;
    const QSize area = preview.contentsRect().size();
    writeBitmap("wide.bmp", Bitmap(area.width() * 4, area.height()));
    writeBitmap("tall.bmp", Bitmap(10, area.height() * 2));
    preview.showFile(QString::fromStdString(file("wide.bmp")));
    EXPECT_EQ(preview.pixmap().size(), QSize(area.width(), area.height() / 4));
    preview.showFile(QString::fromStdString(file("tall.bmp")));
    EXPECT_EQ(preview.pixmap().size(), QSize(5, area.height()));
    for (const char* nothing : {"missing.bmp", "photo.jpg", ""}) {
        preview.showFile(QString::fromStdString(file("wide.bmp")));
        preview.showFile(QString::fromStdString(*nothing ? file(nothing) : std::string()));
        EXPECT_TRUE(preview.pixmap().isNull()) << nothing;
    }
}

}  // namespace
}  // namespace mien::ui
