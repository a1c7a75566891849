// A number as messages show it: `significantDigits` significant digits, the shortest form.
#pragma once

#include <string>

namespace ribbon::cli {

std::string messageNumber(double value, int significantDigits = 15);

}  // namespace ribbon::cli
