/*
 * Prints a double in fixed notation with std::to_chars, which ignores the locale, and settles how
 * NaN and negative zero look.
 */
#include "writers/NumberText.h"

#include <charconv>
#include <cmath>

namespace ribbon::cli {

std::string fixedText(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  // At two decimals, -0.004 prints as "-0.00" and becomes "0.00".
  if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos) {
    if (text[0] == '-') text.erase(0, 1);  // no "-0.00"
  }
  return text;
}

}  // namespace ribbon::cli
