/*
 * Uses the stream's default notation: 0.1 gives "0.1", 1e20 gives "1e+20".
 */
#include "base/MessageNumber.h"

#include <sstream>

namespace ribbon::cli {

std::string messageNumber(double value, int significantDigits) {
  std::ostringstream out;
  out.precision(significantDigits);
  out << value;
  return out.str();
}

}  // namespace ribbon::cli
