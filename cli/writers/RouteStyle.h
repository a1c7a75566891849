// RouteStyle: what the pictures and globe-viewer files share: the colours of the stripes (by
// stripe number, repeating after eight) and of the other parts of a route, as "#rrggbb", and
// text escaped for XML.
#pragma once

#include <string>

namespace ribbon::cli {

// How many stripe colours there are before they repeat.
constexpr int stripeColourCount = 8;
const char* stripeColour(int stripe);

namespace colour {
constexpr const char* target = "#e08a1e";
constexpr const char* transition = "#555555";
constexpr const char* preturn = "#c0392b";
constexpr const char* aim = "#7a7a7a";
constexpr const char* feeder = "#1a9850";
constexpr const char* home = "#1a9850";
constexpr const char* part = "#6a3d9a";
constexpr const char* trigger = "#ffd92f";
constexpr const char* gap = "#b2182b";
}  // namespace colour

// `text` with &, <, > and " as XML entities.
std::string xmlEscaped(const std::string& text);

}  // namespace ribbon::cli
