#pragma once
// Rows of byte values into the cells of a column-first grid, a strip of rows at a time, so that
// each column receives one short run instead of one cell per row.
#include <cstddef>
#include <cstdint>

#include "imaging/workspace.h"
#include "raster/simd_level.h"

namespace mien {

// Tall enough that each column receives whole cache lines, several in a row, per visit.
inline constexpr int kStripRows = 64;

// A result much larger than the processor's own caches is not read again before the command
// ends, so its lines may go straight to memory; a smaller one stays cached for whoever reads it next.
inline constexpr std::size_t kStreamedBytes = std::size_t(4) << 20;

// Streamed to memory, a grid takes its columns' lines faster in longer runs, so a strip whose
// grid is streamed may be twice as tall.
inline constexpr int kStreamedStripRows = 2 * kStripRows;

// Rows top .. top + rows - 1 of width values each, `width` bytes apart in
// strip, into cells [0 .. width - 1][top .. top + rows - 1] of the grid.
void writeStripToColumns(const std::uint8_t* strip, int width, int rows, int top, Grid& grid);

// The vector levels at which writeStripToColumns has paths of its own.
SimdLevels gridStripSimdLevels();

}  // namespace mien
