// A worker thread's heap, readied by platform::reserveThreadHeap, takes a route's allocations
// without growing again: glibc's heap statistics show the room taken at once and kept.
#include "base/Platform.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#  include <malloc.h>
#endif

#include <cstddef>
#include <thread>
#include <vector>

namespace ribbon::cli {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool heapIsGlibcs = false;  // the sanitizer's allocator replaces it
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
constexpr bool heapIsGlibcs = false;
#  else
constexpr bool heapIsGlibcs = true;
#  endif
#else
constexpr bool heapIsGlibcs = true;
#endif

TEST(ReserveThreadHeap, TheThreadsHeapGrowsOnceAndKeepsTheRoom) {
#if defined(__GLIBC__)
  if (!heapIsGlibcs) GTEST_SKIP() << "the heap is the sanitizer's";
  platform::keepFreedMemoryForReuse();
  std::size_t reserved_bytes = 0;
  std::size_t afterWork_bytes = 0;
  std::thread worker([&] {
    const std::size_t before_bytes = mallinfo2().arena;
    platform::reserveThreadHeap();
    reserved_bytes = mallinfo2().arena - before_bytes;
    {
      // About what a worker holds for a 2000-vertex line: 16 MB in blocks of 16 kB.
      std::vector<std::vector<double>> blocks;
      for (int i = 0; i < 1000; ++i) blocks.emplace_back(2000, 1.0);
    }
    afterWork_bytes = mallinfo2().arena - before_bytes;
  });
  worker.join();
  EXPECT_GE(reserved_bytes, std::size_t{30} * 1024 * 1024);
  EXPECT_EQ(afterWork_bytes, reserved_bytes) << "the heap grew, or gave the room back";
#else
  GTEST_SKIP() << "the heap is not glibc's";
#endif
}

}  // namespace
}  // namespace ribbon::cli
