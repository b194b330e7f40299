// Region grow on fuzzed working files. The input holds the run's parameters, then the template
// file, then the working frame file:
//   0..3   seed x, seed y (pane pixel, 16-bit signed each)
//   4..7   MaskWidth, MaskHeight (16-bit signed each)
//   8..9   columns and rows (times 4) that an earlier large binarization added to MaskGrid
//   10..11 template length L; then L bytes of template; the rest is the frame file.
// A run that completes must leave a result of the template's 1078 header bytes and one byte per
// frame pixel.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/region_grow.h"
#include "raster/failure.h"
#include "raster/picture_io.h"
#include "scratch_folder.h"
#include "workbench/workbench.h"

namespace {

constexpr std::size_t kParameterBytes = 12;

using Files = mien::WorkingFiles;

const Files& scratchFiles() {
    static const Files files = [] {
        const std::filesystem::path folder = makeScratchFolder("working_frame_fuzz");
        return Files{folder / "3.bmp", folder / "1.bmp", folder / "2.bmp"};
    }();
    return files;
}

void clear(mien::Grid& grid) {
    for (int x = 0; x < grid.columns(); ++x) std::fill_n(grid.column(x), grid.rows(), 0);
}

// A workbench on the scratch files as start-up leaves it, with a mask grid of the given size (as
// binarizing a larger picture leaves it). Kept between runs: a fresh one each time costs most of
// a run.
mien::Workbench& startUpWorkbench(int maskColumns, int maskRows) {
    static mien::Workbench bench(scratchFiles());
    mien::Workspace& workspace = bench.state().workspace;
    if (workspace.MaskGrid.columns() != maskColumns || workspace.MaskGrid.rows() != maskRows)
        workspace.MaskGrid = mien::Grid(maskColumns, maskRows);
    else
        clear(workspace.MaskGrid);
    clear(workspace.MaskSnapshot);
    return bench;
}

int i16At(const std::uint8_t* data, std::size_t at) { return std::int16_t(data[at] | data[at + 1] << 8); }

void checkResult(const Files& files, const std::vector<std::uint8_t>& templateBytes) {
    const std::vector<std::uint8_t> result =
        mien::readFileBytes(files.growResult.string(), std::size_t(mien::kGrowResultBytes) + 1);
    if (result.size() != std::size_t(mien::kGrowResultBytes)) std::abort();
    if (templateBytes.size() < std::size_t(mien::kGrowTemplateHeaderBytes) ||
        std::memcmp(result.data(), templateBytes.data(), mien::kGrowTemplateHeaderBytes) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kParameterBytes) return 0;
    const Files& files = scratchFiles();
    const std::size_t templateLength =
        std::min<std::size_t>(data[10] | data[11] << 8, size - kParameterBytes);
    const std::uint8_t* templateStart = data + kParameterBytes;
    const std::vector<std::uint8_t> templateBytes(templateStart, templateStart + templateLength);
    const std::vector<std::uint8_t> frameBytes(templateStart + templateLength, data + size);

    mien::Workbench& bench = startUpWorkbench(mien::Grid::kInitialColumns + 4 * data[8],
                                              mien::Grid::kInitialRows + 4 * data[9]);
    bench.state().workspace.MaskWidth = i16At(data, 4);
    bench.state().workspace.MaskHeight = i16At(data, 6);
    std::filesystem::remove(files.growResult);
    try {
        mien::writeFileAtomic(files.growTemplate.string(), templateBytes);
        mien::writeFileAtomic(files.maskFrame.string(), frameBytes);
        bench.click(mien::PaneId::Binarization, i16At(data, 0), i16At(data, 2), mien::MouseButton::Left);
        bench.regionGrow();
    } catch (const mien::Failure&) {
        // Files that do not have the working layout are refused.
        return 0;
    }
    checkResult(files, templateBytes);
    return 0;
}
