#pragma once
#include <string>

#include "raster/picture.h"

namespace mien {

// An image pane: a picture drawn 1:1 from the top-left corner, a position and a size.
class ImagePane {
public:
    ImagePane(int atLeft, int atTop, int paneWidth, int paneHeight, bool sizesToPicture = true)
        : left(atLeft), top(atTop), width(paneWidth), height(paneHeight), autoSize(sizesToPicture) {}

    Picture picture;
    int left;
    int top;
    int width;
    int height;
    bool autoSize;
    bool transparent = false;

    // To be called whenever the picture changed: applies AutoSize.
    void pictureChanged();
    // Assign a bitmap to the picture (an independent copy), then AutoSize.
    void assign(const Bitmap& bitmap);
    void set(Bitmap&& bitmap);
    // Load picture by extension; on failure the picture is unchanged.
    void load(const std::string& fileName);
};

// The pane's bitmap canvas: a pane without a picture first gets a white bitmap of its size; a
// pane holding an icon or metafile fails with "Can only modify an image if it contains a bitmap".
Canvas paneCanvas(ImagePane& pane);

}  // namespace mien
