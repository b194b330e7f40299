// The Photo menu's commands that cut features of the opened picture into components.
#include "imaging/components.h"
#include "raster/failure.h"
#include "raster/resample.h"
#include "workbench/workbench.h"

namespace mien {

namespace {

constexpr const char* kOpenFirst = "Open or import a picture first";

// The 240 x 320 frame that Open puts into the selection and result panes for the picture.
Bitmap openedFrame(Picture& opened) {
    return *ResampleToFrame(bitmapView(opened), opened.width(), opened.height(), kFrameWidth, kFrameHeight);
}

}  // namespace

Bitmap Workbench::boxComponent() const {
    if (state_.openFileName.empty()) throw Failure(kOpenFirst);
    if (state_.workspace.BoxClickPhase == 0) throw Failure("Mark a box first: click its second corner on the source pane");
    Box box;
    try {
        box = boxFromEdits();
    } catch (const Failure&) {
        throw Failure("Mark a box first: click two corners on the source pane");
    }
    Picture opened;
    readOpened(opened);
    return cutBox(bitmapView(opened), box.left, box.top, box.right, box.bottom);
}

Bitmap Workbench::regionComponent() const {
    if (state_.openFileName.empty()) throw Failure(kOpenFirst);
    const GrowResult region = readGrowResult(files_.growResult);
    Picture opened;
    readOpened(opened);
    return cutRegion(openedFrame(opened), region);
}

}  // namespace mien
