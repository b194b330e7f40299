#include <array>
#include <string>
#include <system_error>
#include <vector>

#include "imaging/paths.h"
#include "raster/canvas.h"
#include "raster/failure.h"
#include "raster/picture_io.h"

namespace mien {

namespace {

namespace fs = std::filesystem;

constexpr int kTemplateWidth = 240;
constexpr int kTemplateHeight = 320;
constexpr std::uint32_t kTemplateDataOffset = 14 + 40 + 256 * 4;
constexpr std::uint32_t kTemplatePixelBytes = kTemplateWidth * kTemplateHeight;

void putLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// An 8-bit 240 x 320 BMP with a grey palette (index i shows as grey i), all pixels white: the
// header and palette that region grow copies into its result.
std::vector<std::uint8_t> whiteGrowTemplate() {
    std::vector<std::uint8_t> bytes = {'B', 'M'};
    putLittleEndian(bytes, kTemplateDataOffset + kTemplatePixelBytes, 4);
    putLittleEndian(bytes, 0, 4);  // two reserved words
    putLittleEndian(bytes, kTemplateDataOffset, 4);
    putLittleEndian(bytes, 40, 4);
    putLittleEndian(bytes, kTemplateWidth, 4);
    putLittleEndian(bytes, kTemplateHeight, 4);  // positive: bottom row first
    putLittleEndian(bytes, 1, 2);                // planes
    putLittleEndian(bytes, 8, 2);                // bits per pixel
    putLittleEndian(bytes, 0, 4);                // no compression
    putLittleEndian(bytes, kTemplatePixelBytes, 4);
    putLittleEndian(bytes, 2835, 4);  // 72 dpi
    putLittleEndian(bytes, 2835, 4);
    putLittleEndian(bytes, 256, 4);  // colours used
    putLittleEndian(bytes, 0, 4);    // all important
    for (int i = 0; i < 256; ++i) bytes.insert(bytes.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
    bytes.resize(kTemplateDataOffset + kTemplatePixelBytes, 255);
    return bytes;
}

// Whites inside a component that must not drop out when it is stamped without its background.
constexpr TColor kEyeWhite = rgb(250, 250, 250);
constexpr TColor kGlint = rgb(254, 254, 254);
constexpr TColor kInk = rgb(30, 25, 20);
constexpr TColor kBrowBrown = rgb(70, 45, 25);
constexpr TColor kLipRed = rgb(190, 45, 60);
constexpr TColor kMouthDark = rgb(110, 20, 25);

// The canvas pen is one pixel wide: a thick stroke is the thin one repeated over a small disc.
template <typename DrawThin>
void thick(Canvas& canvas, TColor color, int width, DrawThin drawThin) {
    canvas.pen().color = color;
    const int reach = width / 2;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= reach * reach + reach) drawThin(dx, dy);
}

void curve(Canvas& canvas, TColor color, int width, std::initializer_list<TPoint> points) {
    thick(canvas, color, width, [&](int dx, int dy) {
        std::vector<TPoint> moved(points);
        for (TPoint& p : moved) p = TPoint{p.X + dx, p.Y + dy};
        canvas.polyBezier(moved.data(), int(moved.size()));
    });
}

void line(Canvas& canvas, TColor color, int width, TPoint from, TPoint to) {
    thick(canvas, color, width, [&](int dx, int dy) {
        canvas.moveTo(from.X + dx, from.Y + dy);
        canvas.lineTo(to.X + dx, to.Y + dy);
    });
}

void disc(Canvas& canvas, TColor color, int left, int top, int right, int bottom) {
    canvas.pen().color = color;
    canvas.brush().color = color;
    canvas.brush().style = BrushStyle::Solid;
    canvas.ellipse(left, top, right, bottom);
}

// An ellipse with a ring `width` pixels wide around its filling.
void ring(Canvas& canvas, TColor ringColor, int width, TColor fill, int left, int top, int right,
          int bottom) {
    disc(canvas, ringColor, left, top, right, bottom);
    disc(canvas, fill, left + width, top + width, right - width, bottom - width);
}

// An iris with its pupil and glint, centred at (cx, cy).
void iris(Canvas& canvas, int cx, int cy, int radius, TColor color) {
    ring(canvas, kInk, 1, color, cx - radius, cy - radius, cx + radius + 1, cy + radius + 1);
    const int pupil = radius / 2;
    disc(canvas, kInk, cx - pupil, cy - pupil, cx + pupil + 1, cy + pupil + 1);
    disc(canvas, kGlint, cx - pupil + 1, cy - pupil + 1, cx + 2, cy + 2);
}

void drawRoundEye(Canvas& canvas) {
    ring(canvas, kInk, 2, kEyeWhite, 6, 10, 94, 46);
    iris(canvas, 50, 28, 15, rgb(120, 75, 35));
}

void drawAlmondEye(Canvas& canvas) {
    ring(canvas, kInk, 2, kEyeWhite, 8, 14, 102, 44);
    iris(canvas, 55, 29, 13, rgb(60, 110, 170));
    curve(canvas, kInk, 4, {{6, 30}, {25, 6}, {80, 4}, {104, 26}});
}

void drawCartoonEye(Canvas& canvas) {
    ring(canvas, kInk, 3, kEyeWhite, 8, 4, 62, 70);
    disc(canvas, kInk, 24, 26, 50, 60);
    disc(canvas, kGlint, 30, 32, 39, 41);
    disc(canvas, kGlint, 41, 48, 45, 52);
}

void drawSmilingEye(Canvas& canvas) {
    curve(canvas, kInk, 4, {{10, 34}, {30, 8}, {70, 8}, {90, 34}});
    line(canvas, kInk, 2, {22, 20}, {14, 10});
    line(canvas, kInk, 2, {36, 13}, {32, 3});
    line(canvas, kInk, 2, {50, 11}, {50, 1});
    line(canvas, kInk, 2, {64, 13}, {68, 3});
    line(canvas, kInk, 2, {78, 20}, {86, 10});
}

void drawArchedBrow(Canvas& canvas) {
    curve(canvas, kBrowBrown, 8, {{10, 32}, {35, 6}, {75, 4}, {104, 24}});
}

void drawAngryBrow(Canvas& canvas) {
    curve(canvas, kInk, 10, {{10, 12}, {40, 14}, {75, 24}, {104, 36}});
}

// A tapered arch: strokes of falling width that all start at the thick inner end.
void drawThinBrow(Canvas& canvas) {
    for (int step = 0; step < 3; ++step)
        curve(canvas, kBrowBrown, 6 - 2 * step,
              {{8, 30 - step}, {30, 8 - step}, {70, 6 + step}, {100 - 4 * step, 22 + step}});
}

void drawBushyBrow(Canvas& canvas) {
    for (int offset = 0; offset < 14; offset += 3)
        curve(canvas, rgb(50, 35, 25), 3,
              {{8 + offset / 2, 38 - offset}, {35, 14 - offset / 2}, {80, 12 - offset / 3},
               {110 - offset, 30 - offset / 2}});
}

void drawSmile(Canvas& canvas) {
    curve(canvas, kMouthDark, 5, {{10, 14}, {35, 46}, {75, 46}, {100, 14}});
    line(canvas, kMouthDark, 3, {6, 10}, {14, 18});
    line(canvas, kMouthDark, 3, {104, 10}, {96, 18});
}

void drawLips(Canvas& canvas) {
    ring(canvas, rgb(140, 30, 45), 2, kLipRed, 12, 8, 98, 32);
    ring(canvas, rgb(140, 30, 45), 2, kLipRed, 18, 22, 92, 48);
    curve(canvas, kMouthDark, 2, {{20, 28}, {40, 33}, {70, 33}, {90, 28}});
}

void drawLaughingMouth(Canvas& canvas) {
    ring(canvas, kInk, 2, kMouthDark, 10, 6, 100, 56);
    canvas.pen().color = kEyeWhite;
    canvas.brush().color = kEyeWhite;
    canvas.rectangle(30, 10, 80, 20);
    disc(canvas, rgb(230, 110, 120), 34, 34, 76, 52);
}

void drawSurprisedMouth(Canvas& canvas) {
    ring(canvas, kLipRed, 6, kMouthDark, 10, 6, 50, 54);
}

void drawHookNose(Canvas& canvas) {
    curve(canvas, kInk, 3, {{30, 4}, {26, 30}, {18, 50}, {28, 58}});
    curve(canvas, kInk, 3, {{28, 58}, {36, 64}, {46, 60}, {50, 54}});
}

void drawNostrils(Canvas& canvas) {
    curve(canvas, kInk, 2, {{8, 30}, {4, 44}, {20, 50}, {30, 44}});
    curve(canvas, kInk, 2, {{62, 30}, {66, 44}, {50, 50}, {40, 44}});
    disc(canvas, kInk, 18, 38, 28, 44);
    disc(canvas, kInk, 42, 38, 52, 44);
}

struct Sample {
    const char* name;
    int width;
    int height;
    void (*draw)(Canvas&);
};

// Drawn on white; none reaches the bottom-left pixel, whose colour the composition leaves out.
constexpr std::array<Sample, 14> kSamples = {{
    {"eye1.bmp", 100, 56, drawRoundEye},
    {"eye2.bmp", 110, 52, drawAlmondEye},
    {"eye3.bmp", 70, 76, drawCartoonEye},
    {"eye4.bmp", 100, 44, drawSmilingEye},
    {"brow1.bmp", 114, 42, drawArchedBrow},
    {"brow2.bmp", 114, 48, drawAngryBrow},
    {"brow3.bmp", 108, 40, drawThinBrow},
    {"brow4.bmp", 120, 48, drawBushyBrow},
    {"mouth1.bmp", 110, 56, drawSmile},
    {"mouth2.bmp", 110, 56, drawLips},
    {"mouth3.bmp", 110, 62, drawLaughingMouth},
    {"mouth4.bmp", 60, 60, drawSurprisedMouth},
    {"nose1.bmp", 60, 72, drawHookNose},
    {"nose2.bmp", 70, 58, drawNostrils},
}};

// Any entry, also a broken link, counts as present.
bool present(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

void createFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) throw Failure("Cannot create folder " + folder.string(), folder.string());
}

void writeIfMissing(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    if (!present(file)) writeFileAtomic(file.string(), bytes);
}

Bitmap drawSample(const Sample& sample) {
    Bitmap picture(sample.width, sample.height);
    Canvas canvas = picture.canvas();
    sample.draw(canvas);
    return picture;
}

}  // namespace

void installGrowTemplate() {
    createFolder(GrowTemplatePath().parent_path());
    writeIfMissing(GrowTemplatePath(), whiteGrowTemplate());
}

void installDefaults() {
    createFolder(GrowTemplatePath().parent_path());
    createFolder(ComponentDir());
    writeIfMissing(GrowTemplatePath(), whiteGrowTemplate());
    // Samples are added only to a folder that holds none of them, so a folder the user has
    // arranged is left as it is.
    for (const Sample& sample : kSamples)
        if (present(ComponentDir() / sample.name)) return;
    for (const Sample& sample : kSamples)
        writeIfMissing(ComponentDir() / sample.name, encodeBmp24(drawSample(sample)));
}

}  // namespace mien
