// Heap use of the whole process (the plug-in and the host libraries included), counted by the
// program's replacement of the global operator new and delete: the bytes live now and the most
// live since the last reset. Sizes are the allocator's usable sizes, so they include its
// rounding but not its per-block bookkeeping. Single-threaded, like the planning.
#pragma once

#include <cstddef>

namespace bench {

struct HeapUse {
  std::size_t live_B;
  std::size_t peak_B;
};

HeapUse heapUse();
// Starts a new peak from the bytes live now.
void resetHeapPeak();

}  // namespace bench
