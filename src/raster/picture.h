#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "raster/bitmap.h"
#include "raster/canvas.h"

namespace mien {

// An icon as read from a .ico file: the decoded image for display, the file's bytes for saving.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // width * height pixels, 0xAARRGGBB, top row first
    std::vector<std::uint8_t> fileBytes;
};

// A metafile is kept as the file's bytes; its size comes from the header. It is not rendered.
struct Metafile {
    int width = 0;
    int height = 0;
    bool enhanced = false;
    std::vector<std::uint8_t> fileBytes;
};

// Holds at most one graphic: a bitmap, an icon or a metafile.
class Picture {
public:
    enum class Kind { None, Bitmap, Icon, Metafile };

    Kind kind() const;
    bool isEmpty() const { return kind() == Kind::None; }
    int width() const;
    int height() const;

    Bitmap* bitmap() { return std::get_if<Bitmap>(&graphic_); }
    const Bitmap* bitmap() const { return std::get_if<Bitmap>(&graphic_); }
    const Icon* icon() const { return std::get_if<Icon>(&graphic_); }
    const Metafile* metafile() const { return std::get_if<Metafile>(&graphic_); }

    void assign(const Bitmap& bitmap) { graphic_ = bitmap.copy(); }
    void set(Bitmap&& bitmap) { graphic_ = std::move(bitmap); }
    void set(Icon&& icon) { graphic_ = std::move(icon); }
    void set(Metafile&& metafile) { graphic_ = std::move(metafile); }
    void clear() { graphic_ = std::monostate{}; }

private:
    std::variant<std::monostate, Bitmap, Icon, Metafile> graphic_;
};

// The picture's bitmap; anything else is dropped for a new empty bitmap, which is returned.
Bitmap& bitmapView(Picture& picture);

}  // namespace mien
