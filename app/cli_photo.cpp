#include "cli_photo.h"

#include <exception>
#include <functional>

#include "cli_batch.h"
#include "imaging/components.h"
#include "raster/photo_io.h"

namespace mien::cli {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;

// Makes the component and writes it to the last operand; a failure is reported with the input.
int writeComponent(const Request& request, const std::function<Bitmap()>& make) {
    try {
        Picture component;
        component.set(make());
        savePictureAs(component, request.operands.back(), request.format.value_or(PhotoFormat::Bmp));
        return kDone;
    } catch (const std::exception& failure) {
        reportFailure(request.operands[0], failure.what());
        return kFailed;
    }
}

// The picture as Open or Import photo puts it into the source pane.
Bitmap openedBitmap(const std::string& fileName) {
    Picture picture;
    loadAnyPicture(picture, fileName);
    return std::move(bitmapView(picture));
}

}  // namespace

int runComponentFromBox(const Request& request) {
    return writeComponent(request, [&] {
        const Box& box = *request.box;
        return cutBox(openedBitmap(request.operands[0]), box.first.x, box.first.y, box.second.x, box.second.y);
    });
}

int runComponentFromRegion(const Request& request) {
    return writeComponent(request, [&] {
        return cutRegion(openedBitmap(request.operands[0]), readGrowResult(request.operands[1]));
    });
}

}  // namespace mien::cli
