// Antimeridian: lines and rings cut where they cross longitude ±180, as RFC 7946 (section
// 3.1.9) asks of GeoJSON, so that no piece spans the world when read as plain longitudes. A leg
// crosses where its ends' longitudes differ by more than 180 degrees: it is taken the short way
// round. The crossing's latitude and height are interpolated linearly in longitude.
#pragma once

#include <vector>

namespace ribbon::cli {

struct GeoPosition {
  double longitude_deg = 0.0;  // within [-180, 180]
  double latitude_deg = 0.0;
  double height_m = 0.0;  // NaN when there is none
};

// The polyline `line` in pieces, each within [-180, 180]: a piece that reaches the antimeridian
// ends at +180 (or -180) and the next starts at the other one. One piece when it does not cross.
std::vector<std::vector<GeoPosition>> cutLineAtAntimeridian(const std::vector<GeoPosition>& line);

// The closed ring `ring` (first position repeated last) in closed rings, each within
// [-180, 180] and wound as `ring` is. For a ring narrower than 180 degrees of longitude.
std::vector<std::vector<GeoPosition>> cutRingAtAntimeridian(const std::vector<GeoPosition>& ring);

}  // namespace ribbon::cli
