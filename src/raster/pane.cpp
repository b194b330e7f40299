/*
 * Loading, copying or moving a picture into a pane ends in one resizing step, so an auto-sized
 * pane follows its picture.
 */
#include "raster/pane.h"

#include "raster/failure.h"
#include "raster/picture_io.h"

namespace mien {

void ImagePane::pictureChanged() {
    // An empty picture, or one with a zero side, leaves the pane's last size standing.
    if (autoSize && picture.width() > 0 && picture.height() > 0) {
        width = picture.width();
        height = picture.height();
    }
}

void ImagePane::assign(const Bitmap& bitmap) {
    picture.assign(bitmap);
    pictureChanged();
}

void ImagePane::set(Bitmap&& bitmap) {
    picture.set(std::move(bitmap));
    pictureChanged();
}

void ImagePane::load(const std::string& fileName) {
    loadPicture(picture, fileName);
    pictureChanged();
}

Canvas paneCanvas(ImagePane& pane) {
    switch (pane.picture.kind()) {
        case Picture::Kind::Bitmap: break;
        // The new bitmap takes the pane's own size, so no resizing need follow.
        case Picture::Kind::None: pane.picture.set(Bitmap(pane.width, pane.height)); break;
        default: throw Failure(msg::kCanOnlyModifyBitmap);
    }
    return pane.picture.bitmap()->canvas();
}

}  // namespace mien
