// A slow, independent inverse geodesic in 113-bit floating point, to judge the last digits of
// double-precision solutions of lines so short that GeographicLib's own round-off shows.
//
// The geodesic is followed in absolute Earth-centred coordinates by its power series to order
// 14 (exact to the format's precision up to 100 km), and the inverse found by Newton steps with
// a Jacobian by finite differences. No care for cancellation is needed at this precision.
#pragma once

namespace geodesy_check {

struct QuadInverse {
  double distance_m;
  double departure_deg;
  double arrival_deg;
};

QuadInverse quadInverse(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                        double longitude2_deg);

}  // namespace geodesy_check
