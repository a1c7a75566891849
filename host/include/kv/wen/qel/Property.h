// Property: the host's typed value, built on GDAL's OGR field types. A value has one kind
// (OGRFieldType plus OFSTBoolean for booleans) or is empty. Readers convert between kinds by
// the table below. Copies carry value and kind (a copy of a text or a list is a copy of its
// elements); a value moved from is left empty. Numbers are held in place and texts and lists on
// the heap, so a value is two words (the storage is in detail/PropertyStorage.h).
//
// Kinds and what type() / subType() report:
//   empty                 OFTString       OFSTNone
//   boolean               OFTInteger      OFSTBoolean
//   int                   OFTInteger      OFSTNone
//   64-bit integer        OFTInteger64    OFSTNone
//   real                  OFTReal         OFSTNone
//   text                  OFTString       OFSTNone
//   list of int           OFTIntegerList  OFSTNone
//   list of reals         OFTRealList     OFSTNone
//
// Reading (the same table holds for every reader):
//   - empty reads false, 0, 0.0, "" and an empty list.
//   - boolean, integers and reals convert numerically; a boolean is 1 or 0.
//   - A real read as an integer is truncated toward zero; NaN reads 0 and a value outside the
//     integer's range reads the nearest end of the range (no undefined conversion).
//   - A 64-bit integer read as an int saturates at the int range in the same way.
//   - getAsBoolean is true for a non-zero number; NaN reads false.
//   - Text is parsed by GDAL's locale-independent CPLStrtod (leading blanks skipped, the longest
//     numeric prefix taken, "nan" and "inf" understood, 0 when there is no number). Integer
//     readers take a plain decimal integer exactly and otherwise convert the real as above.
//     Text reads as boolean true only for "1", "true" or "yes", letter case ignored.
//   - Text read as a list is split at commas, each field parsed as above; "" is the empty list.
//   - A scalar read as a list is a one-element list; a list read as a scalar is its first
//     element, or 0 when it is empty.
//   - getAsString writes integers in decimal, reals with the fewest digits (15 or 17
//     significant) that read back to the same value, booleans as "1" / "0", and lists as their
//     elements joined by commas without blanks.
//
// Comparison: values fall into four classes ordered empty < number < text < list. Within
// "number" (boolean, integers, reals) values compare numerically: exactly between integers,
// as reals otherwise; NaN is never equal to anything and never less than anything. Texts
// compare by their bytes; lists element by element as reals (lexicographically). Values of
// different classes are never equal and order by class. Comparison with an int, 64-bit
// integer or real is comparison with a Property holding that number.
#pragma once

#include "kv/wen/HostExport.h"
#include "kv/wen/qel/detail/PropertyStorage.h"

#include <cpl_string.h>
#include <ogr_core.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace kv::wen::qel {

class KV_QEL_API Property {
 public:
  Property() = default;  // empty: reads as false, 0, 0.0, "" and an empty list
  Property(const Property&) = default;
  Property(Property&& other) noexcept : value_(std::exchange(other.value_, {})) {}
  Property& operator=(const Property&) = default;
  Property& operator=(Property&& other) noexcept {
    value_ = std::exchange(other.value_, {});
    return *this;
  }
  ~Property() = default;

  Property& operator=(int value);
  Property& operator=(std::int64_t value);
  Property& operator=(double value);
  Property& operator=(bool value);
  Property& operator=(const std::vector<double>& value);
  Property& operator=(const std::vector<int>& value);
  Property& operator=(const CPLString& value);
  Property& operator=(const char* value);

  bool isEmpty() const;
  OGRFieldType type() const;        // OFTString for an empty value
  OGRFieldSubType subType() const;  // OFSTBoolean for a boolean

  bool getAsBoolean() const;
  int getAsGInt32() const;
  std::int64_t getAsGInt64() const;
  double getAsDouble() const;
  std::vector<double> getAsDoubles() const;
  std::vector<int> getAsIntegers() const;
  CPLString getAsString() const;

  bool operator==(const Property& other) const;
  bool operator<(const Property& other) const;
  bool operator==(int value) const;
  bool operator<(int value) const;
  bool operator==(std::int64_t value) const;
  bool operator<(std::int64_t value) const;
  bool operator==(double value) const;
  bool operator<(double value) const;

  template <typename T>
  bool operator!=(const T& value) const {
    return !(*this == value);
  }
  template <typename T>
  bool operator>(const T& value) const {
    return !(*this < value) && !(*this == value);
  }

  explicit operator bool() const { return getAsBoolean(); }
  explicit operator int() const { return getAsGInt32(); }
  explicit operator std::int64_t() const { return getAsGInt64(); }
  explicit operator double() const { return getAsDouble(); }
  explicit operator std::vector<double>() const { return getAsDoubles(); }
  explicit operator CPLString() const { return getAsString(); }

 private:
  detail::PropertyValue value_;
};

// Keys are matched exactly, letter case included.
using PropertyMap = std::map<CPLString, Property>;

}  // namespace kv::wen::qel
