// Geodesy: the tool's measures on the WGS84 ellipsoid, in one place. Two solvers serve them, each
// named for what it is, and each caller keeps to the one it was written with so that its figures
// stay the same to the last digit:
//   exact       GeographicLib's general solution, exact to round-off: for the few distances a
//               plan measures once or point by point (home to the route's start, which end of
//               the route is nearer home, how far apart two route points are);
//   short-line  the host's solution (kv/wen/qel/Wgs84Geodesic.h): a short-line method for lines
//               up to 100 km and GeographicLib's beyond. It agrees with the exact one to well
//               under a micrometre and is several times quicker: for the many legs of a route
//               and of a line (its length, its coverage, its swaths).
// Latitudes and longitudes in degrees, distances in metres, azimuths in degrees clockwise from
// north. Coordinates hold longitude in x and latitude in y. NaN input gives NaN results.
#pragma once

#include "kv/wen/qel/Coordinate.h"
#include "kv/wen/qel/Wgs84Geodesic.h"

namespace ribbon::cli::geodesy {

// The ellipsoid's equatorial radius and flattening.
double equatorialRadius_m();
double flattening();

// The exact geodesic distance between two points.
double exactDistance_m(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                       double longitude2_deg);
double exactDistance_m(const kv::wen::qel::Coordinate& from, const kv::wen::qel::Coordinate& to);

// The short-line solution of the geodesic between two points: its length, and its azimuths at
// the first point and at the second.
using Leg = kv::wen::qel::geodesic::InverseSolution;
Leg shortLineLeg(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                 double longitude2_deg);
double shortLineDistance_m(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                           double longitude2_deg);

// The short-line solution of the point `distance_m` (negative: backwards) along the geodesic that
// leaves (latitude_deg, longitude_deg) at `azimuth_deg`; its longitude is not wrapped.
using Destination = kv::wen::qel::geodesic::DirectSolution;
Destination shortLineDestination(double latitude_deg, double longitude_deg, double azimuth_deg,
                                 double distance_m);

}  // namespace ribbon::cli::geodesy
