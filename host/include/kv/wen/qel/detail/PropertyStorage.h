// The storage behind Property's values: texts in a deep-copied heap box, lists of numbers in
// one heap block each, and the variant of a value's kinds. Not for users of Property: its
// layout may change with the library.
#pragma once

#include <cpl_string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kv::wen::qel::detail {

// One value of type T on the heap, copied deeply. Only a moved-from box is without a value.
template <typename T>
class Boxed {
 public:
  explicit Boxed(T value) : held_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : held_(std::make_unique<T>(*other.held_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) held_ = std::make_unique<T>(*other.held_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  const T& operator*() const { return *held_; }

 private:
  std::unique_ptr<T> held_;
};

// A list of numbers in one heap block: its length, then its elements. Copies are deep. Only a
// moved-from list is without a block; it reads as empty.
template <typename T>
class PackedList {
  static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::size_t));

 public:
  explicit PackedList(const std::vector<T>& values) : PackedList(values.data(), values.size()) {}
  PackedList(const PackedList& other) : PackedList(other.begin(), other.size()) {}
  PackedList(PackedList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  PackedList& operator=(const PackedList& other) {
    PackedList copy(other);
    std::swap(block_, copy.block_);
    return *this;
  }
  PackedList& operator=(PackedList&& other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~PackedList() { ::operator delete(block_); }

  std::size_t size() const {
    std::size_t count = 0;
    if (block_ != nullptr) std::memcpy(&count, block_, sizeof count);
    return count;
  }
  bool empty() const { return size() == 0; }
  const T* begin() const { return block_ == nullptr ? nullptr : elements(); }
  const T* end() const { return begin() + size(); }
  const T& operator[](std::size_t index) const { return begin()[index]; }
  const T& front() const { return *begin(); }
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

  // Overwrites the elements with `values` when it has as many; false, unchanged, otherwise.
  bool overwrite(const std::vector<T>& values) {
    if (block_ == nullptr || values.size() != size()) return false;
    std::copy(values.begin(), values.end(), elements());
    return true;
  }

 private:
  PackedList(const T* values, std::size_t count)
      : block_(::operator new(sizeof(std::size_t) + count * sizeof(T))) {
    std::memcpy(block_, &count, sizeof count);
    std::copy(values, values + count, elements());
  }
  T* elements() const {
    return std::launder(reinterpret_cast<T*>(static_cast<char*>(block_) + sizeof(std::size_t)));
  }

  void* block_;
};

// A value: empty, a boolean, an int, a 64-bit integer, a real, a text or a list of ints or
// reals; numbers in place, texts and lists on the heap.
using PropertyValue = std::variant<std::monostate, bool, int, std::int64_t, double,
                                   Boxed<CPLString>, PackedList<int>, PackedList<double>>;

}  // namespace kv::wen::qel::detail
