#include "route/LocalProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ribbon::cli {
namespace {

constexpr double meanEarthRadius_m = 6371008.8;  // WGS84 mean radius (2a + b) / 3
constexpr double metresPerDegree = meanEarthRadius_m * std::numbers::pi / 180.0;

// Degrees east from `from_deg` to `longitude_deg` the short way round, within [-180, 180].
double eastOf(double longitude_deg, double from_deg) {
  return std::remainder(longitude_deg - from_deg, 360.0);
}

}  // namespace

LocalProjection::LocalProjection(double centreLongitude_deg, double centreLatitude_deg)
    : centreLongitude_deg_(centreLongitude_deg),
      centreLatitude_deg_(centreLatitude_deg),
      metresPerDegreeEast_(metresPerDegree *
                           std::cos(centreLatitude_deg * std::numbers::pi / 180.0)),
      metresPerDegreeNorth_(metresPerDegree) {}

LocalProjection LocalProjection::around(const std::vector<kv::wen::qel::Coordinate>& points) {
  if (points.empty()) return LocalProjection(0.0, 0.0);
  auto [minY, maxY] = std::minmax_element(points.begin(), points.end(),
                                          [](const auto& a, const auto& b) { return a.y < b.y; });
  // The longitudes' extent is the shortest arc holding them all: the circle less its widest
  // gap, so that points either side of the antimeridian lie together.
  std::vector<double> longitudes;
  longitudes.reserve(points.size());
  for (const auto& point : points) longitudes.push_back(eastOf(point.x, 0.0));
  std::sort(longitudes.begin(), longitudes.end());
  double widestGap_deg = longitudes.front() + 360.0 - longitudes.back();
  double arcStart_deg = longitudes.front();
  for (std::size_t i = 1; i < longitudes.size(); ++i) {
    const double gap_deg = longitudes[i] - longitudes[i - 1];
    if (gap_deg > widestGap_deg) {
      widestGap_deg = gap_deg;
      arcStart_deg = longitudes[i];
    }
  }
  const double arc_deg = 360.0 - widestGap_deg;
  return LocalProjection(eastOf(arcStart_deg + arc_deg / 2.0, 0.0), (minY->y + maxY->y) / 2.0);
}

PlanePoint LocalProjection::project(double longitude_deg, double latitude_deg) const {
  return {eastOf(longitude_deg, centreLongitude_deg_) * metresPerDegreeEast_,
          (latitude_deg - centreLatitude_deg_) * metresPerDegreeNorth_};
}

}  // namespace ribbon::cli
