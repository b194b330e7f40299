#pragma once
// Photographs for the detection tests: decoded by Qt (the program itself reads BMP files only)
// and brought to the sizes the program works at.
#include <QImage>
#include <stdexcept>
#include <string>

#include "raster/bitmap.h"

namespace mien::test_support {

inline Bitmap bitmapOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Bitmap bitmap(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* source = rgb.constScanLine(y);
        std::uint8_t* target = bitmap.row(y);
        for (int x = 0; x < rgb.width(); ++x) {
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    return bitmap;
}

inline Bitmap loadPhoto(const std::string& fileName) {
    QImage image(QString::fromStdString(fileName));
    if (image.isNull()) throw std::runtime_error("cannot decode " + fileName);
    return bitmapOf(image);
}

}  // namespace mien::test_support
