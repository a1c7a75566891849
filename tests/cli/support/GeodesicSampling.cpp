/*
 * Finds the least distance from a point to a geodesic, or to a line of them, by brute-force
 * sampling, as a reference for tests. One segment is walked in 5 m steps and then in 1 cm steps
 * around the best of them. A whole line is first scanned every 100 m to rule out segments that
 * cannot hold the nearest point, and the rest go through the single-segment search. The functions
 * share no state, and coordinates hold longitude in x and latitude in y, so they are swapped on
 * the way into GeographicLib.
 */
#include "GeodesicSampling.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <algorithm>
#include <limits>

namespace ribbon::cli::test {

using kv::wen::qel::Coordinate;

double sampledDistance_m(const Coordinate& point, const Coordinate& a, const Coordinate& b) {
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  const GeographicLib::GeodesicLine line = wgs84.InverseLine(a.y, a.x, b.y, b.x);
  const auto distanceAt = [&](double along_m) {
    double lat = 0.0;
    double lon = 0.0;
    // Both loops below step past the ends of the segment, and Position would follow the geodesic
    // beyond them. The clamp turns those steps into samples of the end point itself.
    line.Position(std::clamp(along_m, 0.0, line.Distance()), lat, lon);
    double distance = 0.0;
    wgs84.Inverse(point.y, point.x, lat, lon, distance);
    return distance;
  };
  const double coarse_m = 5.0;
  double bestAlong_m = 0.0;
  double least = distanceAt(0.0);
  // The extra step makes sure the far end is sampled: on a 12 m segment the steps are 0, 5, 10 and
  // 15, and 15 is clamped to 12. A segment of no length yields its one point.
  for (double along_m = 0.0; along_m <= line.Distance() + coarse_m; along_m += coarse_m) {
    const double distance = distanceAt(along_m);
    if (distance < least) {
      least = distance;
      bestAlong_m = along_m;
    }
  }
  // The window reaches one coarse step to each side, up to the neighbouring samples. If the best
  // step was the 15 of a 12 m segment, it runs from 10 to 20 and still covers the last 2 m.
  for (double along_m = bestAlong_m - coarse_m; along_m <= bestAlong_m + coarse_m;
       along_m += 0.01) {
    least = std::min(least, distanceAt(along_m));
  }
  return least;
}

double sampledDistanceToLine_m(const Coordinate& point, const std::vector<Coordinate>& line) {
  // Every 100 m first: a segment whose samples all lie more than 50 m farther than the nearest
  // sample of all cannot hold the nearest point.
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  const double coarse_m = 100.0;
  // Entry i belongs to the segment from vertex i - 1 to vertex i, so entry 0 is never used. A line
  // of fewer than two vertices has no segment and the result is infinity.
  std::vector<double> coarseLeast(line.size(), std::numeric_limits<double>::infinity());
  double leastOfAll = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < line.size(); ++i) {
    const GeographicLib::GeodesicLine segment =
        wgs84.InverseLine(line[i - 1].y, line[i - 1].x, line[i].y, line[i].x);
    for (double along_m = 0.0; along_m <= segment.Distance() + coarse_m; along_m += coarse_m) {
      double lat = 0.0;
      double lon = 0.0;
      segment.Position(std::min(along_m, segment.Distance()), lat, lon);
      double distance = 0.0;
      wgs84.Inverse(point.y, point.x, lat, lon, distance);
      coarseLeast[i] = std::min(coarseLeast[i], distance);
    }
    leastOfAll = std::min(leastOfAll, coarseLeast[i]);
  }
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < line.size(); ++i) {
    // With samples 100 m apart, no point of a segment is more than 50 m from one, so the true
    // distance can undercut the sampled one by 50 m at most. If the least of all is 200 m, a
    // segment at 251 m is skipped and one at 250 m is still searched.
    if (coarseLeast[i] - coarse_m / 2.0 > leastOfAll) continue;
    least = std::min(least, sampledDistance_m(point, line[i - 1], line[i]));
  }
  return least;
}

}  // namespace ribbon::cli::test
