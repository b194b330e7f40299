// Build tool: turns the bundled photograph into the 24-bit BMP that the windows open, so that a
// first run has a picture at hand: make_sample IN.jpg OUT.bmp.
#include <cstdio>

#include <QImage>

#include "raster/bitmap.h"
#include "raster/picture_io.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sample IN OUT.bmp\n");
        return 2;
    }
    const QImage photo = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB888);
    if (photo.isNull()) {
        std::fprintf(stderr, "make_sample: cannot read %s\n", argv[1]);
        return 1;
    }
    mien::Bitmap bitmap(photo.width(), photo.height());
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const QRgb pixel = photo.pixel(x, y);
            bitmap.setPixel(x, y, mien::rgb(qRed(pixel), qGreen(pixel), qBlue(pixel)));
        }
    mien::writeFileAtomic(argv[2], mien::encodeBmp24(bitmap));
    return 0;
}
