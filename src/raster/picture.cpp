/*
 * A picture's kind and size come from whichever graphic its variant holds; with none, the size is
 * 0 x 0.
 */
#include "raster/picture.h"

namespace mien {

Picture::Kind Picture::kind() const {
    // These numbers are positions in graphic_'s type list, so reordering the list means changing
    // them.
    switch (graphic_.index()) {
        case 1: return Kind::Bitmap;
        case 2: return Kind::Icon;
        case 3: return Kind::Metafile;
        default: return Kind::None;
    }
}

int Picture::width() const {
    if (auto* b = bitmap()) return b->width();
    if (auto* i = icon()) return i->width;
    if (auto* m = metafile()) return m->width;
    return 0;
}

int Picture::height() const {
    if (auto* b = bitmap()) return b->height();
    if (auto* i = icon()) return i->height;
    if (auto* m = metafile()) return m->height;
    return 0;
}

Bitmap& bitmapView(Picture& picture) {
    if (!picture.bitmap()) picture.set(Bitmap());
    return *picture.bitmap();
}

}  // namespace mien
