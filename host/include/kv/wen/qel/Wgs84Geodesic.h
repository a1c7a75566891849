// Direct and inverse geodesic problems on the WGS84 ellipsoid, solved by a short-line method
// where it is valid and by GeographicLib's general solution elsewhere; both agree with
// GeographicLib to well under a micrometre in position and 1e-9 degrees in azimuth.
//
// Latitudes and longitudes in degrees, distances in metres, azimuths in degrees clockwise from
// north in (-180, 180]. A direct solution's longitude continues from the start's longitude (it
// is not wrapped), so points along a line keep the line's longitudes; an inverse accepts any
// longitudes. NaN input, or a latitude beyond the poles, gives NaN results.
//
// The short-line method serves a problem when all of these hold:
//   - the length (for the inverse, the straight chord between the points) is at most
//     kShortLineReach_m, which also keeps it far from nearly antipodal points;
//   - both ends lie within kShortLineLatitude_deg of the equator (closer to a pole, azimuths
//     turn fast with position);
//   - the line spans at most kShortLineLongitudeSpan_deg of longitude (a short line spans more
//     only when it passes close by a pole);
//   - the points do not coincide (the azimuths are then GeographicLib's conventional ones).
// Anything else goes to GeographicLib.
#pragma once

#include "kv/wen/HostExport.h"

#include <optional>

namespace kv::wen::qel::geodesic {

constexpr double kShortLineReach_m = 100000.0;
constexpr double kShortLineLatitude_deg = 89.5;
constexpr double kShortLineLongitudeSpan_deg = 90.0;

struct DirectSolution {
  double latitude_deg = 0.0;
  double longitude_deg = 0.0;
  double azimuth_deg = 0.0;  // forward azimuth at the point reached
};

struct Position {
  double latitude_deg = 0.0;
  double longitude_deg = 0.0;
};

struct InverseSolution {
  double distance_m = 0.0;
  double departure_deg = 0.0;  // forward azimuth at the first point
  double arrival_deg = 0.0;    // forward azimuth at the second point
};

// The point `distance_m` (signed: negative goes backwards) along the geodesic that leaves
// (latitude_deg, longitude_deg) at `azimuth_deg`.
KV_QEL_API DirectSolution solveDirect(double latitude_deg, double longitude_deg, double azimuth_deg,
                                      double distance_m);

// The point alone, as solveDirect gives it, without the azimuth there (a fifth of the cost).
KV_QEL_API Position solveDirectPosition(double latitude_deg, double longitude_deg,
                                        double azimuth_deg, double distance_m);

// The geodesic between two points.
KV_QEL_API InverseSolution solveInverse(double latitude1_deg, double longitude1_deg,
                                        double latitude2_deg, double longitude2_deg);

// The short-line method alone: empty where the rule above sends the problem to GeographicLib.
KV_QEL_API std::optional<DirectSolution> solveShortDirect(double latitude_deg, double longitude_deg,
                                                          double azimuth_deg, double distance_m);
KV_QEL_API std::optional<Position> solveShortDirectPosition(double latitude_deg,
                                                            double longitude_deg,
                                                            double azimuth_deg, double distance_m);
KV_QEL_API std::optional<InverseSolution> solveShortInverse(double latitude1_deg,
                                                            double longitude1_deg,
                                                            double latitude2_deg,
                                                            double longitude2_deg);

}  // namespace kv::wen::qel::geodesic
