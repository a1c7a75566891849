/*
 * Picks stripe colours from a fixed palette and makes text fit to stand in XML content and
 * double-quoted attributes.
 */
#include "writers/RouteStyle.h"

#include <array>

namespace ribbon::cli {
namespace {

constexpr std::array<const char*, stripeColourCount> stripeColours = {
    "#1f77b4", "#2ca02c", "#9467bd", "#d62728", "#17becf", "#e377c2", "#8c564b", "#bcbd22"};

}  // namespace

const char* stripeColour(int stripe) {
  // The remainder keeps the index inside the palette: stripe 9 gives 9 % 8 = 1, the second colour.
  return stripeColours[static_cast<std::size_t>(stripe) % stripeColours.size()];
}

std::string xmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace ribbon::cli
