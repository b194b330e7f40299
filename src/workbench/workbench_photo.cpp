// The Photo menu's commands that cut features of the opened picture into components.
#include "imaging/components.h"
#include "raster/failure.h"
#include "raster/resample.h"
#include "workbench/workbench.h"

namespace mien {

namespace {

// The 240 x 320 frame that Open puts into the selection and result panes for the picture.
Bitmap openedFrame(Picture& opened) {
    return *ResampleToFrame(bitmapView(opened), opened.width(), opened.height(), kFrameWidth, kFrameHeight);
}

}  // namespace

Bitmap Workbench::boxComponent() const {
    if (state_.openFileName.empty()) throw ProblemFailure(Problem::of(Problem::Code::OpenFirst));
    if (state_.workspace.BoxClickPhase == 0) throw ProblemFailure(Problem::of(Problem::Code::BoxSecondCorner));
    Box box;
    try {
        box = boxFromEdits();
    } catch (const Failure&) {
        throw ProblemFailure(Problem::of(Problem::Code::BoxTwoCorners));
    }
    Picture opened;
    readOpened(opened);
    return cutBox(bitmapView(opened), box.left, box.top, box.right, box.bottom);
}

Bitmap Workbench::regionComponent() const {
    if (state_.openFileName.empty()) throw ProblemFailure(Problem::of(Problem::Code::OpenFirst));
    const GrowResult region = readGrowResult(files_.growResult);
    Picture opened;
    readOpened(opened);
    return cutRegion(openedFrame(opened), region);
}

}  // namespace mien
