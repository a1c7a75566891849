// Element access by position with a bounds test that fails with the same text on every
// platform, so that a planning failure reads the same wherever it happens.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace ribbon::planner {

// vector[index]; std::out_of_range("invalid vector subscript") outside [0, size).
template <typename T>
const T& elementAt(const std::vector<T>& vector, std::ptrdiff_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= vector.size()) {
    throw std::out_of_range("invalid vector subscript");
  }
  return vector[static_cast<std::size_t>(index)];
}

}  // namespace ribbon::planner
