// Coverage of target lines by the swaths of hand-laid routes, against a reference of its own:
// the line sampled every few metres with GeographicLib, each sample tested against each swath's
// geodesic outline.
#include "coverage/Coverage.h"
#include "route/PlannedRoute.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

const GeographicLib::Geodesic& wgs84() { return GeographicLib::Geodesic::WGS84(); }

Coordinate lonLat(double longitude_deg, double latitude_deg) {
  Coordinate point;
  point.x = longitude_deg;
  point.y = latitude_deg;
  return point;
}

// `distance_m` from `from` at `azimuth_deg`.
Coordinate moved(const Coordinate& from, double azimuth_deg, double distance_m) {
  double latitude = 0.0, longitude = 0.0;
  wgs84().Direct(from.y, from.x, azimuth_deg, distance_m, latitude, longitude);
  return lonLat(longitude, latitude);
}

// A polyline from `start`, one leg per (azimuth, length) pair.
std::vector<Coordinate> polyline(const Coordinate& start,
                                 const std::vector<std::pair<double, double>>& legs) {
  std::vector<Coordinate> points = {start};
  for (const auto& [azimuth_deg, length_m] : legs) {
    points.push_back(moved(points.back(), azimuth_deg, length_m));
  }
  return points;
}

// The line shifted `left_m` to the left at each vertex, square to the leg it starts (the last
// vertex: square to the last leg); a bent line's stripe then keeps its offset on every leg
// except at the bends.
std::vector<Coordinate> shifted(const std::vector<Coordinate>& line, double left_m) {
  std::vector<Coordinate> points;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::size_t a = i + 1 < line.size() ? i : i - 1;
    double distance = 0.0, azimuth1 = 0.0, azimuth2 = 0.0;
    wgs84().Inverse(line[a].y, line[a].x, line[a + 1].y, line[a + 1].x, distance, azimuth1,
                    azimuth2);
    points.push_back(moved(line[i], (i == a ? azimuth1 : azimuth2) - 90.0, left_m));
  }
  return points;
}

void addStripe(PlannedRoute& route, std::vector<Coordinate> points, bool backwards) {
  if (backwards) std::reverse(points.begin(), points.end());
  for (const Coordinate& point : points) {
    RouteWaypoint waypoint;
    waypoint.longitude_deg = point.x;
    waypoint.latitude_deg = point.y;
    waypoint.kind = WaypointKind::action;
    waypoint.stripe = route.stripeCount;
    route.waypoints.push_back(waypoint);
  }
  ++route.stripeCount;
}

// Whether `point` lies inside the swath's geodesic outline (a convex ring, interior on the right
// of each edge).
bool insideOutline(const std::array<Coordinate, 4>& outline, const Coordinate& point) {
  for (std::size_t k = 0; k < 4; ++k) {
    const Coordinate& a = outline[k];
    const Coordinate& b = outline[(k + 1) % 4];
    double edge = 0.0, toPoint = 0.0, unused = 0.0, distance = 0.0;
    wgs84().Inverse(a.y, a.x, b.y, b.x, distance, edge, unused);
    wgs84().Inverse(a.y, a.x, point.y, point.x, distance, toPoint, unused);
    if (std::sin((toPoint - edge) * M_PI / 180.0) < 0.0) return false;
  }
  return true;
}

// The swath's outline by GeographicLib: each band edge square to the leg's geodesic at its ends.
std::array<Coordinate, 4> referenceOutline(const Swath& swath) {
  double distance = 0.0, departure = 0.0, arrival = 0.0;
  wgs84().Inverse(swath.legStart.y, swath.legStart.x, swath.legEnd.y, swath.legEnd.x, distance,
                  departure, arrival);
  return {moved(swath.legStart, departure + 90.0, swath.atStart.start_m),
          moved(swath.legEnd, arrival + 90.0, swath.atEnd.start_m),
          moved(swath.legEnd, arrival + 90.0, swath.atEnd.end_m),
          moved(swath.legStart, departure + 90.0, swath.atStart.end_m)};
}

struct SampledCoverage {
  double covered_m = 0.0;
  double overlapped_m = 0.0;
  std::vector<CoverageGap> gaps;
};

SampledCoverage sampled(const std::vector<Coordinate>& line, const std::vector<Swath>& swaths,
                        double step_m) {
  SampledCoverage result;
  std::vector<std::array<Coordinate, 4>> outlines;
  for (const Swath& swath : swaths) outlines.push_back(referenceOutline(swath));
  double start_m = 0.0;
  bool inGap = false;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const GeographicLib::GeodesicLine leg =
        wgs84().InverseLine(line[i].y, line[i].x, line[i + 1].y, line[i + 1].x);
    const double length_m = leg.Distance();
    for (double s = step_m / 2.0; s < length_m; s += step_m) {
      double latitude = 0.0, longitude = 0.0;
      leg.Position(s, latitude, longitude);
      std::set<int> stripes;
      for (std::size_t k = 0; k < swaths.size(); ++k) {
        if (insideOutline(outlines[k], lonLat(longitude, latitude))) {
          stripes.insert(swaths[k].stripe);
        }
      }
      const double at_m = start_m + s;
      if (!stripes.empty()) result.covered_m += step_m;
      if (stripes.size() >= 2) result.overlapped_m += step_m;
      if (stripes.empty() && !inGap) result.gaps.push_back({at_m, at_m});
      if (stripes.empty()) result.gaps.back().to_m = at_m;
      inGap = stripes.empty();
    }
    start_m += length_m;
  }
  return result;
}

// A right-looking radar 3000 m up, 30 degrees down with a 20 degree beam: 3575 m to 8242 m.
const kv::wen::msn::SensorFootprint radar(30.0, -30.0, 20.0, std::nan(""));

struct CoverageCase {
  std::string name;
  std::vector<Coordinate> line;
  std::vector<std::pair<double, bool>> stripes;  // offset to the left, flown backwards
};

TEST(Coverage, MatchesSampledGeodesyOnStraightAndBentLines) {
  const Coordinate origin = lonLat(8.4, 40.0);
  const std::vector<Coordinate> straight = polyline(origin, {{0.0, 20000.0}});
  const std::vector<Coordinate> bent =
      polyline(origin, {{10.0, 8000.0}, {70.0, 6000.0}, {20.0, 7000.0}});
  const std::vector<Coordinate> zigzag =
      polyline(origin, {{0.0, 5000.0}, {-40.0, 3000.0}, {30.0, 4000.0}, {0.0, 0.0}, {0.0, 4000.0}});
  const std::vector<CoverageCase> cases = {
      {"straight, one stripe with the line on its right", straight, {{6000.0, false}}},
      {"straight, one stripe too near: all a gap", straight, {{2000.0, false}}},
      {"straight, two stripes overlapping", straight, {{5000.0, false}, {7000.0, false}}},
      {"straight, alternating sweeps: only the forward stripes image the line",
       straight,
       {{6000.0, false}, {4000.0, true}, {2000.0, false}}},
      {"bent, one stripe: a wedge open at the outer bend", bent, {{6000.0, false}}},
      {"bent, stripes either side: the left one flown back",
       bent,
       {{6000.0, false}, {-6000.0, true}}},
      {"zigzag with a repeated vertex, two stripes", zigzag, {{4500.0, false}, {7000.0, false}}},
  };
  for (const CoverageCase& row : cases) {
    PlannedRoute route;
    for (const auto& [left_m, backwards] : row.stripes) {
      addStripe(route, shifted(row.line, left_m), backwards);
    }
    const std::vector<Swath> swaths = routeSwaths(route, radar, 3000.0);
    const LineCoverage coverage = lineCoverage(row.line, swaths);
    const double step_m = 2.0;
    const SampledCoverage reference = sampled(row.line, swaths, step_m);
    const double tolerance_m = 2.0 * step_m * static_cast<double>(reference.gaps.size() + 1);
    EXPECT_NEAR(coverage.covered_m, reference.covered_m, tolerance_m) << row.name;
    EXPECT_NEAR(coverage.overlapped_m, reference.overlapped_m, tolerance_m) << row.name;
    // Gaps shorter than the sampling step are beyond what the reference sees.
    const auto longer = [&](const std::vector<CoverageGap>& all) {
      std::vector<CoverageGap> kept;
      for (const CoverageGap& gap : all) {
        if (gap.to_m - gap.from_m > 2.0 * step_m) kept.push_back(gap);
      }
      return kept;
    };
    const std::vector<CoverageGap> found = longer(coverage.gaps);
    const std::vector<CoverageGap> expected = longer(reference.gaps);
    std::string gaps;
    for (const CoverageGap& gap : found) {
      gaps += " [" + std::to_string(gap.from_m) + ", " + std::to_string(gap.to_m) + "]";
    }
    gaps += " against";
    for (const CoverageGap& gap : expected) {
      gaps += " [" + std::to_string(gap.from_m) + ", " + std::to_string(gap.to_m) + "]";
    }
    ASSERT_EQ(found.size(), expected.size()) << row.name << ":" << gaps;
    for (std::size_t g = 0; g < found.size(); ++g) {
      EXPECT_NEAR(found[g].from_m, expected[g].from_m, step_m) << row.name << ":" << gaps;
      EXPECT_NEAR(found[g].to_m, expected[g].to_m, step_m) << row.name << ":" << gaps;
    }
  }
}

// A right-looking radar's stripes alternate in direction: those flown with the line on their
// right image it, the ones flown back look away from it, whichever side of the line they lie.
TEST(Coverage, AlternatingSweepsOfARightLookingRadarImageOnlyWithTheLineOnTheirRight) {
  const std::vector<Coordinate> line = polyline(lonLat(8.4, 40.0), {{0.0, 15000.0}});
  PlannedRoute route;
  const std::vector<std::pair<double, bool>> stripes = {
      {6000.0, false}, {5000.0, true}, {-5000.0, false}, {-6000.0, true}};
  for (const auto& [left_m, backwards] : stripes)
    addStripe(route, shifted(line, left_m), backwards);
  const std::vector<Swath> swaths = routeSwaths(route, radar, 3000.0);
  for (int stripe = 0; stripe < 4; ++stripe) {
    std::vector<Swath> own;
    for (const Swath& swath : swaths) {
      if (swath.stripe == stripe) own.push_back(swath);
    }
    const bool lineOnTheRight = stripe == 0 || stripe == 3;
    EXPECT_NEAR(lineCoverage(line, own).coveredShare(), lineOnTheRight ? 1.0 : 0.0, 1e-5)
        << "stripe " << stripe;
  }
  const LineCoverage all = lineCoverage(line, swaths);
  EXPECT_NEAR(all.coveredShare(), 1.0, 1e-5);
  EXPECT_NEAR(all.overlappedShare(), 1.0, 1e-5) << "stripes 0 and 3 both image it";
}

// A leg of 2000 km among legs of metres (a stray vertex in a drone's line) is looked up in
// pieces along the surface, not in every cell of its whole chord's box: it is measured, and
// quickly.
TEST(Coverage, AVeryLongLegAmongShortOnesIsMeasuredPieceByPiece) {
  std::vector<std::pair<double, double>> legs(20, {0.0, 200.0});
  legs.insert(legs.begin() + 10, {0.0, 2000000.0});
  const std::vector<Coordinate> line = polyline(lonLat(8.4, 20.0), legs);
  // A camera 60 m up looking straight down with a 70 degree beam: 42 m either side.
  const kv::wen::msn::SensorFootprint camera(0.0, -90.0, 70.0, std::nan(""));
  PlannedRoute route;
  addStripe(route, shifted(line, 20.0), false);
  const LineCoverage coverage = lineCoverage(line, routeSwaths(route, camera, 60.0));
  EXPECT_GT(coverage.coveredShare(), 0.99);
}

// The corridor between the outermost stripes is measured on nine lines across it; on a straight
// line every one of them is imaged along its whole length or not at all.
TEST(Coverage, TheCorridorIsTheShareOfItsNineLinesImaged) {
  const std::vector<Coordinate> line = polyline(lonLat(8.4, 40.0), {{30.0, 12000.0}});
  const kv::wen::msn::SensorFootprint nadirCamera(0.0, -90.0, 70.0, std::nan(""));
  struct Row {
    const char* name;
    const kv::wen::msn::SensorFootprint& footprint;
    double height_m;
    std::vector<std::pair<double, bool>> stripes;
    double expectedShare;  // of the nine lines at 0, 1/8, ... of the way across
  };
  const std::vector<Row> rows = {
      // Swaths [-102, -18], [-42, 42] and [18, 102] m from the line hold all of [-60, 60].
      {"a nadir camera's three overlapping stripes",
       nadirCamera,
       60.0,
       {{60.0, false}, {0.0, true}, {-60.0, false}},
       1.0},
      // Each stripe images 3575 to 8242 m towards the line: [-2425, 2425] m of [-6000, 6000]
      // holds the lines at -1500, 0 and 1500 m.
      {"a radar's two stripes either side, both looking in",
       radar,
       3000.0,
       {{6000.0, false}, {-6000.0, true}},
       3.0 / 9.0},
  };
  for (const Row& row : rows) {
    PlannedRoute route;
    route.targetLine = line;
    for (const auto& [left_m, backwards] : row.stripes) {
      addStripe(route, shifted(line, left_m), backwards);
    }
    const std::vector<Swath> swaths = routeSwaths(route, row.footprint, row.height_m);
    const std::optional<CorridorEdges> edges = outermostStripes(route);
    ASSERT_TRUE(edges.has_value()) << row.name;
    // Placed in a local plane: within a quarter of a percent.
    EXPECT_NEAR(edges->left_m, row.stripes.front().first, 0.0025 * 6000.0) << row.name;
    EXPECT_NEAR(edges->right_m, row.stripes.back().first, 0.0025 * 6000.0) << row.name;
    const RouteCoverage coverage = measureCoverage(line, swaths, edges);
    ASSERT_TRUE(coverage.corridor.has_value()) << row.name;
    EXPECT_NEAR(coverage.corridor->coveredShare(), row.expectedShare, 1e-4) << row.name;
    EXPECT_EQ(coverage.corridor->gaps.empty(), row.expectedShare == 1.0) << row.name;
    EXPECT_NEAR(coverage.targetLine.coveredShare(), lineCoverage(line, swaths).coveredShare(),
                1e-12)
        << row.name;
    // On the caller's thread alone, as --all's workers measure it: the same figures.
    const RouteCoverage oneThread = measureCoverage(line, swaths, edges, 1);
    ASSERT_TRUE(oneThread.corridor.has_value()) << row.name;
    EXPECT_EQ(oneThread.corridor->covered_m, coverage.corridor->covered_m) << row.name;
    EXPECT_EQ(oneThread.corridor->gaps.size(), coverage.corridor->gaps.size()) << row.name;
    EXPECT_EQ(oneThread.targetLine.covered_m, coverage.targetLine.covered_m) << row.name;
  }
}

}  // namespace
}  // namespace ribbon::cli
