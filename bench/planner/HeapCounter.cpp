/*
 * Serves the global new and delete from malloc and free while keeping a running total of live
 * bytes and its highest value. Both directions count a block by its usable size, so an allocation
 * and its release cancel exactly.
 */
#include "HeapCounter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

void* allocate(std::size_t size) {
  // malloc(0) may return null, which would look like a failure here, so an empty request takes one
  // byte.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  liveBytes += malloc_usable_size(block);
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  return block;
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  // The size must be read before the block is freed.
  liveBytes -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

namespace bench {

HeapUse heapUse() { return {liveBytes, peakBytes}; }
void resetHeapPeak() { peakBytes = liveBytes; }

}  // namespace bench

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
// The size passed in is ignored, since release asks the allocator.
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
