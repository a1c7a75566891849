// The vehicle models that fly without turn manoeuvres. A model name that begins with "PH" or
// "DJI", in any ASCII letter case, names a multirotor: the planner flies it straight from point
// to point (no pre-turn loops, no corner routes), and ribbon-plan's missions call it a
// multirotor unless vehicle.type says otherwise. The comparison looks at ASCII letters only,
// whatever the locale; a name shorter than a prefix does not begin with it.
#pragma once

#include <string_view>

namespace ribbon {

constexpr bool startsWithAsciiIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

constexpr bool fliesWithoutTurnManoeuvres(std::string_view vehicleModel) {
  return startsWithAsciiIgnoringCase(vehicleModel, "PH") ||
         startsWithAsciiIgnoringCase(vehicleModel, "DJI");
}

}  // namespace ribbon
