// LocalProjection: an equirectangular projection about a centre, in metres east (x) and north
// (y) of it, on a sphere of the WGS84 mean radius. Good for pictures and side distances over a
// few hundred kilometres; not for geodesy. Longitudes are taken the short way round from the
// centre, so that a route across the antimeridian stays in one piece.
#pragma once

#include "kv/wen/qel/Coordinate.h"

#include <vector>

namespace ribbon::cli {

struct PlanePoint {
  double x = 0.0;  // metres east of the centre
  double y = 0.0;  // metres north of the centre
};

class LocalProjection {
 public:
  LocalProjection(double centreLongitude_deg, double centreLatitude_deg);
  // About the middle of the points' latitude extent and of the shortest arc of longitude that
  // holds them all.
  static LocalProjection around(const std::vector<kv::wen::qel::Coordinate>& points);

  PlanePoint project(double longitude_deg, double latitude_deg) const;

 private:
  double centreLongitude_deg_;
  double centreLatitude_deg_;
  double metresPerDegreeEast_;
  double metresPerDegreeNorth_;
};

}  // namespace ribbon::cli
