// The geodesy the ribbon builder is made of: WGS84 through the host's geodesic solutions
// (Wgs84Geodesic.h: the short-line method for its legs and steps, GeographicLib beyond),
// positions in degrees, distances in metres, azimuths in degrees clockwise from north.
#pragma once

#include "kv/wen/qel/Wgs84Geodesic.h"

#include <optional>

namespace kv::wen::msn::stripe {

struct LatLon {
  double latitude_deg = 0.0;
  double longitude_deg = 0.0;
};

// A geodesic given by a point on it and its forward azimuth there.
struct GeodesicRay {
  LatLon origin;
  double azimuth_deg = 0.0;
};

// A point on a geodesic with the geodesic's forward azimuth at that point.
struct RayPoint {
  LatLon position;
  double azimuth_deg = 0.0;
};

// The geodesic from `from` to `to`: its length and the forward azimuths at both ends.
qel::geodesic::InverseSolution inverse(const LatLon& from, const LatLon& to);

// Radius of the sphere whose curvature is the ellipsoid's Gaussian curvature at this latitude.
// Distances and angles within some kilometres of that latitude obey that sphere's trigonometry
// to far better than a millimetre per kilometre.
double gaussianRadius_m(double latitude_deg);

// The point `distance_m` from `from` along `azimuth_deg`. Its longitude continues from
// from.longitude_deg (no wrap into [-180, 180)), so points near a line keep its longitudes.
LatLon destination(const LatLon& from, double azimuth_deg, double distance_m);

// The point `distance_m` (signed) along `ray` from its origin, with the azimuth there.
RayPoint pointAlong(const GeodesicRay& ray, double distance_m);

// Where two geodesics cross, as signed distances from each ray's origin.
struct Meeting {
  double alongA_m = 0.0;
  double alongB_m = 0.0;
};

// Solves for the crossing of `a` and `b` by Newton steps in the tangent plane, starting from
// the guesses. Empty when the geodesics are parallel there or the crossing lies farther than
// `reach_m` from either guess.
std::optional<Meeting> meet(const GeodesicRay& a, double guessA_m, const GeodesicRay& b,
                            double guessB_m, double reach_m);

// The same for crossings near the rays' origins, in one step: the triangle of the two origins
// and the crossing is solved on the sphere of the Gaussian curvature at a's origin, from the
// geodesic between the origins. Good to micrometres for crossings within some kilometres.
std::optional<Meeting> meetNear(const GeodesicRay& a, const GeodesicRay& b, double reach_m);

}  // namespace kv::wen::msn::stripe
