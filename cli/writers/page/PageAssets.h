// PageAssets: what the HTML page inlines, embedded into the program when it is built: Leaflet's
// script and style from Debian's libjs-leaflet (BSD-2-clause), the images its style names, and
// the page's own script (RoutePage.js) and style (RoutePage.css).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ribbon::cli::page {

std::string leafletScript();
std::string leafletStyle();

// An image the style refers to as url(NAME), to be replaced by a data: URI.
struct StyleImage {
  std::string_view name;  // "images/layers.png"
  std::basic_string_view<unsigned char> png;
};
std::vector<StyleImage> leafletStyleImages();

std::string pageScript();
std::string pageStyle();

}  // namespace ribbon::cli::page
