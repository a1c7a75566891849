// NumberText: locale-independent number text for the text formats the tool writes.
#pragma once

#include <string>

namespace ribbon::cli {

// `value` with `decimals` digits after the point.
std::string fixedText(double value, int decimals);

}  // namespace ribbon::cli
