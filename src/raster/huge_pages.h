#pragma once
// Large pixel buffers and grids are walked across their whole extent by every command (a grid
// column by column, a bitmap row by row); with 4 KiB pages each column step is a new page and a
// new address translation. Backing such buffers with 2 MiB pages removes most of those misses.
#include <cstddef>

namespace mien {

// Asks for huge pages over the 2 MiB-aligned part of [begin, begin + bytes) if it is large
// enough to matter. Call before first touching the memory. Only a hint: nothing changes where
// the system declines.
void adviseHugePages(void* begin, std::size_t bytes);

}  // namespace mien
