// The progress callback passed by value through every planning call: (fraction done in [0, 1],
// message, user data) -> non-zero to go on. An empty function means "no progress reporting".
#pragma once

#include <functional>

namespace kv::wen::msn {

using ProgressFunc = std::function<int(double, const char*, void*)>;

}  // namespace kv::wen::msn
