#include "imaging/skin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace mien {

namespace {

// The HSV rule as the program defines it: singles where values are kept, extended arithmetic
// in between, square root and arc cosine of doubles.
bool hsvSkinExact(int red, int green, int blue) {
    const float r = float(red), g = float(green), b = float(blue);
    const float maximum = std::max({r, g, b});
    const float minimum = std::min({r, g, b});
    static const long double inverse255 = 1.0L / 255;
    const float v = float(maximum * inverse255);
    const float s = maximum > 0 ? float((static_cast<long double>(maximum) - minimum) / maximum) : 0.0f;
    float h = 0.0f;
    if (!(r == g && g == b)) {
        const long double rg = static_cast<long double>(r) - g;
        const long double rb = static_cast<long double>(r) - b;
        const long double gb = static_cast<long double>(g) - b;
        const double root = std::sqrt(double(rg * rg + rb * gb));
        const double theta = std::acos(double((rg + rb) * 0.5f / root));
        h = b <= g ? float(theta) : float(2.0f * static_cast<long double>(3.1415926) - theta);
    }
    return h >= 0.0f && h <= 1.388 && s >= 0.23 && s <= 0.63 && v >= 0.35 && v <= 1.0f;
}

enum Verdict : std::uint8_t { Reject, Accept, Undecided };

// Integer form of the HSV rule, equal to hsvSkinExact for every colour: V >= 0.35 is max >= 90;
// the saturation bounds are 23 max <= 100 (max - min) <= 63 max; hue needs B <= G and
// cos(theta) >= cos(1.388), compared in squares. Colours whose hue lies too close to the bound
// for that comparison are left undecided.
Verdict hsvVerdict(int red, int green, int blue) {
    static const float cosBoundSquared = float(std::cos(1.388) * std::cos(1.388));
    const int maximum = std::max({red, green, blue});
    const int spread = maximum - std::min({red, green, blue});
    const int twiceCosineNumerator = 2 * red - green - blue;
    const bool plain = maximum >= 90 && blue <= green && spread > 0 && 23 * maximum <= 100 * spread &&
                       100 * spread <= 63 * maximum && twiceCosineNumerator > 0;
    if (!plain) return Reject;
    const float numeratorSquared = float(twiceCosineNumerator * twiceCosineNumerator);
    const float fourRootSquared = float(4 * ((red - green) * (red - green) + (red - blue) * (green - blue)));
    const float excess = numeratorSquared - cosBoundSquared * fourRootSquared;
    const float margin = (numeratorSquared + fourRootSquared) * (1.0f / 16384);
    if (excess > margin) return Accept;
    if (excess < -margin) return Reject;
    return Undecided;
}

// Cr and Cb times 1000 against the bounds times 1000: the decimal results are multiples of
// 0.001, so single rounding only decides a value that equals a bound, and it compares equal.
bool ycbcrFast(int red, int green, int blue) {
    const int cr = 500 * red - 419 * green - 81 * blue;
    const int cb = 500 * blue - 169 * red - 332 * green;
    return cr >= 5000 && cr <= 45000 && cb >= -51000 && cb <= -1000;
}

bool hsvFast(int red, int green, int blue) {
    const Verdict verdict = hsvVerdict(red, green, blue);
    return verdict == Undecided ? hsvSkinExact(red, green, blue) : verdict == Accept;
}

template <bool (*accepts)(int, int, int)>
void segmentRow(const std::uint8_t* source, std::uint8_t* target, int width) {
    for (int x = 0; x < width; ++x, source += 3, target += 3) {
        if (accepts(source[2], source[1], source[0])) std::memcpy(target, source, 3);
        else std::memset(target, 0xFF, 3);
    }
}

}  // namespace

bool hsvSkin(int red, int green, int blue) { return hsvFast(red, green, blue); }

bool ycbcrSkin(int red, int green, int blue) { return ycbcrFast(red, green, blue); }

// Clearing and copying meet in one pass: each pixel of the overlap ends white or as the source
// pixel, and nothing outside the overlap is written.
void segmentSkin(const Bitmap& source, Bitmap& target, SkinRule rule) {
    const int width = std::min(source.width(), target.width());
    const int height = std::min(source.height(), target.height());
    const auto row = rule == SkinRule::Hsv ? segmentRow<hsvFast> : segmentRow<ycbcrFast>;
    for (int y = 0; y < height; ++y) row(source.row(y), target.row(y), width);
}

}  // namespace mien
