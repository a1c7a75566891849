/*
 * Holds one attribute value as a variant of nothing, a truth value, a number, a text or a list,
 * and converts it to whatever type the caller asks for. Assigning replaces the kind held together
 * with the value; the getters leave both alone. They look at the value through one visiting helper
 * that unwraps boxed texts and lists, give zero, false or an empty result when nothing is held,
 * and clamp numbers that don't fit an integer. Comparisons sort both sides into broad classes
 * first and compare contents only within a class.
 */
#include "kv/wen/qel/Property.h"

#include <cpl_conv.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <type_traits>

namespace kv::wen::qel {
namespace {

// Converting an out-of-range real to an integer is undefined in C++, so both limits are tested
// before the cast. The upper one is built from min() because the largest 64-bit integer has no
// exact double. For int, 3e9 gives 2147483647 and -2.7 gives -2.
template <typename Integer>
Integer saturatingFromReal(double value) {
  if (std::isnan(value)) return 0;
  // Both limits as reals: 2^(n-1) is exact; anything at or above it saturates.
  constexpr double upperExclusive = -static_cast<double>(std::numeric_limits<Integer>::min());
  if (value >= upperExclusive) return std::numeric_limits<Integer>::max();
  if (value <= static_cast<double>(std::numeric_limits<Integer>::min())) {
    return std::numeric_limits<Integer>::min();
  }
  return static_cast<Integer>(value);  // truncates toward zero, now in range
}

// A plain cast would typically wrap, turning 4294967297 into 1; here it becomes 2147483647.
int saturatingToInt(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// CPLStrtod expects a decimal point whatever the locale, which strtod does not. Text that doesn't
// start with a number gives 0.
double textToReal(const CPLString& text) { return CPLStrtod(text.c_str(), nullptr); }

// Integers are read as such first, because a double can't hold all of them beyond 2^53:
// "9007199254740993" would lose its last digit.
std::int64_t textToInt64(const CPLString& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtoll sets errno on overflow but doesn't clear it on success, so an older error would be
  // mistaken for one.
  errno = 0;
  const long long integer = std::strtoll(begin, &end, 10);
  // Stopping at a point or an exponent means that the text is a real: "1e3" must give 1000, not 1.
  // Digits out of range also take the route through a real, which then saturates, while "12abc"
  // stays 12.
  const bool plainInteger = end != begin && errno == 0 && *end != '.' && *end != 'e' &&
                            *end != 'E' && *end != 'x' && *end != 'X';
  if (plainInteger) return static_cast<std::int64_t>(integer);
  return saturatingFromReal<std::int64_t>(textToReal(text));
}

bool textToBoolean(const CPLString& text) {
  // EQUAL ignores case, so "TRUE" counts. Any other text is false, even "2", although the number 2
  // is true.
  return EQUAL(text.c_str(), "1") || EQUAL(text.c_str(), "true") || EQUAL(text.c_str(), "yes");
}

std::vector<CPLString> splitAtCommas(const CPLString& text) {
  std::vector<CPLString> fields;
  // Empty text means no fields at all, whereas "1,,2" gives three with an empty one in the middle,
  // and "1," gives two.
  if (text.empty()) return fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // After the last comma `comma` is npos; the huge count that results is cut by substr to the
    // rest of the text.
    fields.emplace_back(text.substr(start, comma - start));
    if (comma == CPLString::npos) break;
    start = comma + 1;
  }
  return fields;
}

CPLString formatReal(double value) {
  CPLString text;
  text.Printf("%.15g", value);
  // Fifteen digits keep 0.1 as "0.1", but 0.1 + 0.2 would come out as "0.3" and read back as
  // another number, so it gets the seventeen digits that identify any double. NaN never equals
  // itself and is left out of the test.
  if (!std::isnan(value) && CPLStrtod(text.c_str(), nullptr) != value) {
    text.Printf("%.17g", value);
  }
  return text;
}

using IntList = detail::PackedList<int>;
using RealList = detail::PackedList<double>;

template <typename Held>
constexpr bool isBoxed = false;
template <typename T>
constexpr bool isBoxed<detail::Boxed<T>> = true;

// Calls `visitor` with the value held, a boxed text or list unboxed.
template <typename Visitor, typename Value>
decltype(auto) visitHeld(Visitor&& visitor, const Value& value) {
  // std::visit needs the same return type for every alternative, which is why visitors with mixed
  // branches spell theirs out.
  return std::visit(
      [&visitor](const auto& held) -> decltype(auto) {
        if constexpr (isBoxed<std::decay_t<decltype(held)>>)
          return visitor(*held);
        else
          return visitor(held);
      },
      value);
}

// The order of the names is the sort order between classes in operator<, so moving one changes how
// mixed values sort.
enum class ValueClass { Empty, Number, Text, List };

template <typename Value>
ValueClass classOf(const Value& value) {
  return visitHeld(
      [](const auto& held) {
        using Held = std::decay_t<decltype(held)>;
        // Whatever isn't named in these branches counts as a number, so a new alternative in the
        // variant would land there too.
        if constexpr (std::is_same_v<Held, std::monostate>)
          return ValueClass::Empty;
        else if constexpr (std::is_same_v<Held, CPLString>)
          return ValueClass::Text;
        else if constexpr (std::is_same_v<Held, IntList> || std::is_same_v<Held, RealList>)
          return ValueClass::List;
        else
          return ValueClass::Number;
      },
      value);
}

template <typename Value>
const CPLString& textOf(const Value& value) {
  // std::get throws when something else is held, so call this only after classOf has answered
  // Text.
  return *std::get<detail::Boxed<CPLString>>(value);
}

}  // namespace

Property& Property::operator=(int value) {
  value_ = value;
  return *this;
}
Property& Property::operator=(std::int64_t value) {
  value_ = value;
  return *this;
}
Property& Property::operator=(double value) {
  value_ = value;
  return *this;
}
Property& Property::operator=(bool value) {
  // A truth value stays an alternative of its own rather than an int, which is how subType can
  // still recognise it.
  value_ = value;
  return *this;
}
// A list of as many elements as the one held is written over it, without a new block.
Property& Property::operator=(const std::vector<double>& value) {
  auto* held = std::get_if<RealList>(&value_);
  // A list of the other element type isn't matched by get_if and is replaced, so the property
  // takes on the type of the new list.
  if (held == nullptr || !held->overwrite(value)) value_ = RealList(value);
  return *this;
}
Property& Property::operator=(const std::vector<int>& value) {
  auto* held = std::get_if<IntList>(&value_);
  if (held == nullptr || !held->overwrite(value)) value_ = IntList(value);
  return *this;
}
Property& Property::operator=(const CPLString& value) {
  value_ = detail::Boxed<CPLString>(value);
  return *this;
}
// Without this overload a string literal would be stored as a truth value, because the conversion
// from pointer to bool ranks ahead of building a CPLString. A null pointer becomes empty text,
// which isEmpty doesn't count as empty.
Property& Property::operator=(const char* value) {
  value_ = detail::Boxed<CPLString>(CPLString(value == nullptr ? "" : value));
  return *this;
}

// True only when no value is held; an empty text or an empty list is still a value.
bool Property::isEmpty() const { return std::holds_alternative<std::monostate>(value_); }

OGRFieldType Property::type() const {
  return visitHeld(
      [](const auto& held) {
        using Held = std::decay_t<decltype(held)>;
        // Truth values report as integers and are told apart by subType alone. A property holding
        // nothing falls through to the last branch and reports OFTString.
        if constexpr (std::is_same_v<Held, bool> || std::is_same_v<Held, int>)
          return OFTInteger;
        else if constexpr (std::is_same_v<Held, std::int64_t>)
          return OFTInteger64;
        else if constexpr (std::is_same_v<Held, double>)
          return OFTReal;
        else if constexpr (std::is_same_v<Held, IntList>)
          return OFTIntegerList;
        else if constexpr (std::is_same_v<Held, RealList>)
          return OFTRealList;
        else
          return OFTString;
      },
      value_);
}

OGRFieldSubType Property::subType() const {
  return std::holds_alternative<bool>(value_) ? OFSTBoolean : OFSTNone;
}

bool Property::getAsBoolean() const {
  return visitHeld(
      [](const auto& held) -> bool {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>)
          return false;
        else if constexpr (std::is_same_v<Held, CPLString>)
          return textToBoolean(held);
        else if constexpr (std::is_same_v<Held, double>)
          return !std::isnan(held) && held != 0.0;
        else if constexpr (std::is_same_v<Held, IntList>) {
          // A list answers through its first element: {0, 5} is false, and so is an empty list.
          return !held.empty() && held.front() != 0;
        } else if constexpr (std::is_same_v<Held, RealList>) {
          // NaN differs from 0.0 and would otherwise count as true.
          return !held.empty() && !std::isnan(held.front()) && held.front() != 0.0;
        } else
          return held != 0;
      },
      value_);
}

std::int64_t Property::getAsGInt64() const {
  return visitHeld(
      [](const auto& held) -> std::int64_t {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>)
          return 0;
        else if constexpr (std::is_same_v<Held, CPLString>)
          return textToInt64(held);
        else if constexpr (std::is_same_v<Held, double>) {
          return saturatingFromReal<std::int64_t>(held);
        } else if constexpr (std::is_same_v<Held, IntList>) {
          // As in the other scalar getters, the first element stands for the list. The text "7,8"
          // gives 7 too, since reading stops at the comma.
          return held.empty() ? 0 : held.front();
        } else if constexpr (std::is_same_v<Held, RealList>) {
          return held.empty() ? 0 : saturatingFromReal<std::int64_t>(held.front());
        } else
          return static_cast<std::int64_t>(held);
      },
      value_);
}

int Property::getAsGInt32() const {
  // Reals are clamped to int in one step; everything else passes through 64 bits first, so the
  // text "3000000000" ends as 2147483647.
  if (const double* real = std::get_if<double>(&value_)) return saturatingFromReal<int>(*real);
  if (const auto* reals = std::get_if<RealList>(&value_)) {
    return reals->empty() ? 0 : saturatingFromReal<int>(reals->front());
  }
  return saturatingToInt(getAsGInt64());
}

double Property::getAsDouble() const {
  return visitHeld(
      [](const auto& held) -> double {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>)
          return 0.0;
        else if constexpr (std::is_same_v<Held, CPLString>)
          return textToReal(held);
        else if constexpr (std::is_same_v<Held, IntList> || std::is_same_v<Held, RealList>) {
          return held.empty() ? 0.0 : static_cast<double>(held.front());
        } else
          return static_cast<double>(held);
      },
      value_);
}

std::vector<double> Property::getAsDoubles() const {
  return visitHeld(
      [this](const auto& held) -> std::vector<double> {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>)
          return {};
        else if constexpr (std::is_same_v<Held, RealList>)
          return held.toVector();
        else if constexpr (std::is_same_v<Held, IntList>) {
          return std::vector<double>(held.begin(), held.end());
        } else if constexpr (std::is_same_v<Held, CPLString>) {
          std::vector<double> reals;
          // An empty field still takes its place as 0, so "1.5,,2" gives {1.5, 0, 2} and later
          // elements keep their positions.
          for (const CPLString& field : splitAtCommas(held)) reals.push_back(textToReal(field));
          return reals;
        } else
          return {getAsDouble()};
      },
      value_);
}

std::vector<int> Property::getAsIntegers() const {
  return visitHeld(
      [this](const auto& held) -> std::vector<int> {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>)
          return {};
        else if constexpr (std::is_same_v<Held, IntList>)
          return held.toVector();
        else if constexpr (std::is_same_v<Held, RealList>) {
          std::vector<int> integers;
          // Each element is truncated and clamped by itself, so one that is out of range doesn't
          // affect the others.
          for (double real : held) integers.push_back(saturatingFromReal<int>(real));
          return integers;
        } else if constexpr (std::is_same_v<Held, CPLString>) {
          std::vector<int> integers;
          for (const CPLString& field : splitAtCommas(held)) {
            integers.push_back(saturatingToInt(textToInt64(field)));
          }
          return integers;
        } else
          return {getAsGInt32()};
      },
      value_);
}

CPLString Property::getAsString() const {
  return visitHeld(
      [](const auto& held) -> CPLString {
        using Held = std::decay_t<decltype(held)>;
        // For numbers and lists this is the counterpart of the text readers: joined fields split
        // again at the same commas, and formatReal writes enough digits for a finite real to read
        // back unchanged.
        CPLString text;
        if constexpr (std::is_same_v<Held, std::monostate>)
          return text;
        else if constexpr (std::is_same_v<Held, CPLString>)
          return held;
        else if constexpr (std::is_same_v<Held, bool>)
          return CPLString(held ? "1" : "0");
        else if constexpr (std::is_same_v<Held, int>)
          return text.Printf("%d", held);
        else if constexpr (std::is_same_v<Held, std::int64_t>) {
          return text.Printf("%lld", static_cast<long long>(held));
        } else if constexpr (std::is_same_v<Held, double>)
          return formatReal(held);
        else {
          // An empty list gives empty text, which splitAtCommas turns back into no elements.
          for (std::size_t i = 0; i < held.size(); ++i) {
            if (i > 0) text += ",";
            if constexpr (std::is_same_v<Held, IntList>) {
              text += CPLString().Printf("%d", held[i]);
            } else {
              text += formatReal(held[i]);
            }
          }
          return text;
        }
      },
      value_);
}

bool Property::operator==(const Property& other) const {
  const ValueClass mine = classOf(value_);
  // Values of different classes are never equal, so the number 1 differs from the text "1".
  if (mine != classOf(other.value_)) return false;
  switch (mine) {
    case ValueClass::Empty:
      return true;
    case ValueClass::Text:
      return textOf(value_) == textOf(other.value_);
    case ValueClass::List:
      // Lists are compared as reals, which hold every int exactly, so the integers {1, 2} equal
      // the reals {1.0, 2.0}. An element that is NaN makes the lists unequal.
      return getAsDoubles() == other.getAsDoubles();
    case ValueClass::Number:
      break;
  }
  // Two integers are compared in 64 bits, because as doubles 2^53 and 2^53 + 1 would look the
  // same. One real on either side moves the comparison to doubles. Truth values count as integers
  // here, so true equals 1.
  const bool bothIntegral = type() != OFTReal && other.type() != OFTReal;
  if (bothIntegral) return getAsGInt64() == other.getAsGInt64();
  return getAsDouble() == other.getAsDouble();
}

bool Property::operator<(const Property& other) const {
  const ValueClass mine = classOf(value_);
  const ValueClass theirs = classOf(other.value_);
  // Between classes only the order of ValueClass counts: nothing held comes first, then numbers,
  // texts and lists.
  if (mine != theirs) return mine < theirs;
  switch (mine) {
    case ValueClass::Empty:
      return false;
    case ValueClass::Text:
      // Texts are ordered by characters, not by the numbers they spell, so "10" comes before "9".
      return textOf(value_) < textOf(other.value_);
    case ValueClass::List:
      // The first differing element decides, and a list that is the beginning of another comes
      // before it: {1, 2} before {1, 2, 0}.
      return getAsDoubles() < other.getAsDoubles();
    case ValueClass::Number:
      break;
  }
  const bool bothIntegral = type() != OFTReal && other.type() != OFTReal;
  if (bothIntegral) return getAsGInt64() < other.getAsGInt64();
  return getAsDouble() < other.getAsDouble();
}

namespace {
// The argument's type picks the assignment operator, so an int, a 64-bit integer or a real keeps
// its kind and the exact integer comparison stays available.
template <typename Number>
Property holding(Number value) {
  Property property;
  property = value;
  return property;
}
}  // namespace

// These follow the class rules above: a property holding the text "5" doesn't equal 5, and one
// that holds nothing is less than any number.
bool Property::operator==(int value) const { return *this == holding(value); }
bool Property::operator<(int value) const { return *this < holding(value); }
bool Property::operator==(std::int64_t value) const { return *this == holding(value); }
bool Property::operator<(std::int64_t value) const { return *this < holding(value); }
bool Property::operator==(double value) const { return *this == holding(value); }
bool Property::operator<(double value) const { return *this < holding(value); }

}  // namespace kv::wen::qel
