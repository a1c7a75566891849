// RunSpread: work spread over threads, the caller's among them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace ribbon::cli {

// Runs work(0) .. work(count - 1) on at most `threads` threads, the caller's among them.
template <typename Work>
void runSpread(std::size_t count, std::size_t threads, const Work& work) {
  const std::size_t runs = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
  std::vector<std::jthread> others;
  for (std::size_t r = 1; r < runs; ++r) {
    others.emplace_back([&, r] {
      for (std::size_t i = r; i < count; i += runs) work(i);
    });
  }
  for (std::size_t i = 0; i < count; i += runs) work(i);
}

}  // namespace ribbon::cli
