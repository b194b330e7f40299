#pragma once
#include <optional>
#include <string>

#include "raster/bitmap.h"

namespace mien {

// The platform's plain message dialog (text, one OK button, application title, no icon).
class MessageDialog {
public:
    virtual ~MessageDialog() = default;
    virtual void showMessage(const std::string& text) = 0;
};

inline constexpr int kFrameWidth = 240;
inline constexpr int kFrameHeight = 320;

// Bilinear resampling into a target of the given size, anchored at the top-left corner; the
// source size is given by the caller; neighbours outside the source read as 255. A target width
// or height of 0 or less shows "Invalided parameter" and gives nothing.
std::optional<Bitmap> ResampleToFrame(const Bitmap& source, int sourceWidth, int sourceHeight,
                                      int targetWidth, int targetHeight, MessageDialog& dialog);

}  // namespace mien
