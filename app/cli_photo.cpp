#include "cli_photo.h"

#include <exception>
#include <functional>

#include "cli_batch.h"
#include "cli_commands.h"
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
        writeResult(component, request.operands.back(), request.format.value_or(PhotoFormat::Bmp));
        return kDone;
    } catch (const std::exception& failure) {
        reportFailure(request.operands[0], failure.what());
        return kFailed;
    }
}

}  // namespace

// The box is marked as the two clicks on the source pane mark it.
int runComponentFromBox(const Request& request) {
    return writeComponent(request, [&] {
        Workbench bench = openedWorkbench(request.operands[0]);
        const Box& box = *request.box;
        bench.markBox({box.first.x, box.first.y}, {box.second.x, box.second.y});
        return bench.boxComponent();
    });
}

// REGION stands in for the region-grow result file of the window's data root.
int runComponentFromRegion(const Request& request) {
    return writeComponent(request, [&] {
        Workbench bench(WorkingFiles{{}, {}, request.operands[1]});
        openInput(bench, request.operands[0]);
        return bench.regionComponent();
    });
}

}  // namespace mien::cli
