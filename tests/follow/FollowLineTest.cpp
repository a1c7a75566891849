// Line following through the planning frame: the target of the replan is the line followed.
#include <gtest/gtest.h>

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "FollowTestSupport.h"
#include "kv/wen/msn/Planner.h"

namespace {

using follow_test::FollowingPlanner;
using follow_test::throwsWith;
using kv::wen::msn::Planner;
using kv::wen::msn::Route;
using kv::wen::msn::Waypoint;
using kv::wen::qel::Coordinate;

constexpr double kNoHeight = std::numeric_limits<double>::quiet_NaN();
constexpr double kHeight = 50.0;

Coordinate vertex(double lon, double lat, double z) { return Coordinate{lon, lat, z}; }

// The point offset_m to the left of the geodesic a -> b, square to it at `fraction` of its
// length: that point of the geodesic is the nearest one to it.
Coordinate beside(const Coordinate& a, const Coordinate& b, double fraction, double offset_m) {
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  const GeographicLib::GeodesicLine line = geodesic.InverseLine(a.y, a.x, b.y, b.x);
  double lat = 0.0;
  double lon = 0.0;
  double heading = 0.0;
  line.Position(fraction * line.Distance(), lat, lon, heading);
  Coordinate point;
  geodesic.Direct(lat, lon, heading - 90.0, offset_m, point.y, point.x);
  return point;
}

// Plain waypoints at z 0, each tagged with its index in property "tag".
Route routeAt(const std::vector<Coordinate>& points) {
  std::vector<Waypoint> waypoints;
  for (const Coordinate& p : points) {
    waypoints.emplace_back(p.x, p.y, 0.0);
    waypoints.back().properties()["tag"] = static_cast<int>(waypoints.size() - 1);
  }
  return Route(waypoints);
}

std::string frameOf(const Waypoint& waypoint) {
  const auto frame = waypoint.properties().find("altitudeFrame");
  return frame == waypoint.properties().end() ? "(none)" : frame->second.getAsString();
}

TEST(FollowLineTest, HeightsComeFromTheNearestPointOfTheLine) {
  const std::vector<Coordinate> line = {vertex(8.00, 45.00, 100.0), vertex(8.10, 45.00, 300.0),
                                        vertex(8.10, 45.05, 200.0)};
  struct Row {
    const char* name;
    Coordinate position;
    double lineHeight_m;
  };
  const Row rows[] = {
      {"a quarter along the first segment", beside(line[0], line[1], 0.25, 300.0), 150.0},
      {"half way, to the right", beside(line[0], line[1], 0.5, -300.0), 200.0},
      {"four fifths along", beside(line[0], line[1], 0.8, 300.0), 260.0},
      {"half way along the second segment", beside(line[1], line[2], 0.5, -300.0), 250.0},
      {"beyond the line's end", vertex(8.10, 45.06, kNoHeight), 200.0},
      {"outside the corner", vertex(8.105, 44.995, kNoHeight), 300.0},
  };
  std::vector<Coordinate> positions;
  for (const Row& row : rows) positions.push_back(row.position);
  FollowingPlanner planner;
  planner.input = routeAt(positions);
  planner.relativeHeight_m = kHeight;

  Route followed = planner.followAlong(line);

  ASSERT_EQ(followed.count(), planner.input.count());
  for (int i = 0; i < followed.count(); ++i) {
    const Row& row = rows[i];
    EXPECT_NEAR(followed.at(i).position().z, row.lineHeight_m + kHeight, 1e-3) << row.name;
    EXPECT_EQ(frameOf(followed.at(i)), "absolute") << row.name;
    EXPECT_EQ(planner.input.at(i).position().z, 0.0) << row.name << ": the input is unchanged";
  }
  EXPECT_EQ(followed.altitudeFrame().getAsString(), "absolute");
  EXPECT_EQ(planner.result().route().altitudeFrame().getAsString(), "absolute");
}

TEST(FollowLineTest, LineWithoutHeightsGivesTheRelativeFrame) {
  FollowingPlanner planner;
  planner.input = routeAt({vertex(8.01, 45.001, 0.0), vertex(8.05, 45.001, 0.0)});
  planner.relativeHeight_m = 120.0;

  Route followed =
      planner.followAlong({vertex(8.00, 45.00, kNoHeight), vertex(8.10, 45.00, kNoHeight)});

  ASSERT_EQ(followed.count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(followed.at(i).position().z, 120.0);
    EXPECT_EQ(frameOf(followed.at(i)), "relative");
  }
  EXPECT_EQ(followed.altitudeFrame().getAsString(), "relative");
  EXPECT_EQ(planner.result().route().altitudeFrame().getAsString(), "relative");
}

TEST(FollowLineTest, VerticesWithoutHeightsAreFilledAlongTheLine) {
  // The middle vertex has no height; it lies a third of the way from 100 m to 400 m.
  const std::vector<Coordinate> line = {vertex(8.00, 45.00, 100.0), vertex(8.03, 45.00, kNoHeight),
                                        vertex(8.09, 45.00, 400.0), vertex(8.09, 45.03, kNoHeight)};
  FollowingPlanner planner;
  planner.input = routeAt({beside(line[0], line[1], 0.5, 200.0), vertex(8.03, 45.002, 0.0),
                           vertex(8.0915, 45.02, 0.0)});
  planner.relativeHeight_m = 0.0;

  Route followed = planner.followAlong(line);

  ASSERT_EQ(followed.count(), 3);
  EXPECT_NEAR(followed.at(0).position().z, 150.0, 0.05);
  EXPECT_NEAR(followed.at(1).position().z, 200.0, 0.05);
  EXPECT_NEAR(followed.at(2).position().z, 400.0, 1e-6) << "held beyond the last known height";
}

TEST(FollowLineTest, EmptyTargetLineIsRefused) {
  FollowingPlanner planner;
  planner.input = routeAt({vertex(8.01, 45.0, 0.0)});
  EXPECT_TRUE(throwsWith<std::invalid_argument>([&] { planner.followAlong({}); },
                                                {"doFollowLine", "target line is empty"}));
  // Outside a replan there is no target, hence no line either.
  Planner idle;
  EXPECT_TRUE(throwsWith<std::invalid_argument>(
      [&] { idle.doRotorFollowLine(planner.input, kHeight, 0, 1, 1.0); },
      {"doRotorFollowLine", "target line is empty"}));
}

// A long saw-tooth line of square teeth, about 140 m a flank: every query point sits 10 m off
// a flank, or off a tooth's outer corner, far nearer to it than to anything else of the line.
TEST(FollowLineTest, LongLineFindsTheNearestSegmentEverywhere) {
  std::vector<Coordinate> line;
  constexpr int kVertices = 3000;
  for (int i = 0; i < kVertices; ++i) {
    line.push_back(
        vertex(8.0 + 0.0018 * i, i % 2 == 0 ? 45.0 : 45.0013, 100.0 + 37.0 * (i % 7) + 0.5 * i));
  }
  std::vector<Coordinate> positions;
  std::vector<double> expected_m;
  for (int i = 0; i + 1 < kVertices; i += 3) {
    for (const double fraction : {0.3, 0.55, 0.7}) {
      // Left of an up flank is the tooth's inside; alternate sides between flanks.
      const double offset_m = (i % 2 == 0 ? 10.0 : -10.0);
      positions.push_back(beside(line[i], line[i + 1], fraction, offset_m));
      expected_m.push_back(line[i].z + (line[i + 1].z - line[i].z) * fraction);
    }
    // Outside the corner at vertex i + 1, past it along the bisector.
    const double up = (i + 1) % 2 == 0 ? -1.0 : 1.0;
    positions.push_back(vertex(line[i + 1].x, line[i + 1].y + up * 0.0001, kNoHeight));
    expected_m.push_back(line[i + 1].z);
  }
  FollowingPlanner planner;
  planner.input = routeAt(positions);
  planner.relativeHeight_m = 0.0;

  Route followed = planner.followAlong(line);

  ASSERT_EQ(followed.count(), static_cast<int>(positions.size()));
  int wrong = 0;
  for (int i = 0; i < followed.count(); ++i) {
    if (std::fabs(followed.at(i).position().z - expected_m[i]) > 1e-3 && ++wrong <= 5) {
      ADD_FAILURE() << "query " << i << " at (" << positions[i].x << ", " << positions[i].y
                    << ") got " << followed.at(i).position().z << ", expected " << expected_m[i];
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A wandering line and points scattered over and beyond it, against a plain search over all
// segments in an azimuthal equidistant projection about each point (true to well under a
// millimetre at these distances).
TEST(FollowLineTest, NearestPointMatchesAPlainSearchOverAllSegments) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> turn_deg(-100.0, 100.0);
  std::uniform_real_distribution<double> length_m(20.0, 600.0);
  std::uniform_real_distribution<double> height_m(0.0, 500.0);
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  std::vector<Coordinate> line = {vertex(8.0, 45.0, height_m(random))};
  double heading_deg = 60.0;
  for (int i = 1; i < 400; ++i) {
    heading_deg += turn_deg(random);
    Coordinate next;
    geodesic.Direct(line.back().y, line.back().x, heading_deg, length_m(random), next.y, next.x);
    next.z = height_m(random);
    line.push_back(next);
  }
  std::uniform_real_distribution<double> lon(7.85, 8.15);
  std::uniform_real_distribution<double> lat(44.9, 45.1);
  std::vector<Coordinate> positions;
  for (int i = 0; i < 300; ++i) positions.push_back(vertex(lon(random), lat(random), kNoHeight));

  FollowingPlanner planner;
  planner.input = routeAt(positions);
  planner.relativeHeight_m = 0.0;
  Route followed = planner.followAlong(line);

  const GeographicLib::AzimuthalEquidistant projection(geodesic);
  ASSERT_EQ(followed.count(), static_cast<int>(positions.size()));
  for (std::size_t q = 0; q < positions.size(); ++q) {
    const Coordinate& p = positions[q];
    std::vector<std::pair<double, double>> planar;
    for (const Coordinate& v : line) {
      double x = 0.0;
      double y = 0.0;
      projection.Forward(p.y, p.x, v.y, v.x, x, y);
      planar.emplace_back(x, y);
    }
    double nearest = std::numeric_limits<double>::infinity();
    double expected = 0.0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const auto [ax, ay] = planar[i];
      const auto [bx, by] = planar[i + 1];
      const double dx = bx - ax;
      const double dy = by - ay;
      const double t = std::clamp(-(ax * dx + ay * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      const double distance = std::hypot(ax + t * dx, ay + t * dy);
      if (distance < nearest) {
        nearest = distance;
        expected = line[i].z + (line[i + 1].z - line[i].z) * t;
      }
    }
    EXPECT_NEAR(followed.at(static_cast<int>(q)).position().z, expected, 0.01)
        << "point " << q << " (" << p.x << ", " << p.y << "), " << nearest << " m off the line";
  }
}

TEST(FollowLineTest, RotorcraftStepsBetweenLevelsOfTheLine) {
  // A line climbing 200 m over 8 km, the route along it.
  const std::vector<Coordinate> line = {vertex(8.00, 45.00, 100.0), vertex(8.10, 45.00, 300.0)};
  std::vector<Coordinate> positions;
  for (int i = 0; i <= 8; ++i) positions.push_back(beside(line[0], line[1], i / 8.0, 100.0));
  FollowingPlanner planner;
  planner.operation = &Planner::doRotorFollowLine;
  planner.input = routeAt(positions);
  planner.tolerance_m = 30.0;

  Route followed = planner.followAlong(line);

  // Waypoints 25 m of line height apart: runs of two share a level, steps between runs.
  EXPECT_GT(followed.count(), planner.input.count());
  int tagged = 0;
  for (int i = 0; i < followed.count(); ++i) {
    const Coordinate p = followed.at(i).position();
    if (i + 1 < followed.count()) {
      const Coordinate next = followed.at(i + 1).position();
      EXPECT_TRUE(p.z == next.z || (p.x == next.x && p.y == next.y)) << "leg " << i;
    }
    const auto tag = followed.at(i).properties().find("tag");
    if (tag == followed.at(i).properties().end()) continue;  // an added step point
    EXPECT_EQ(tag->second.getAsGInt32(), tagged) << "the route's waypoints keep their order";
    const double required = 100.0 + 25.0 * tagged + planner.relativeHeight_m;
    EXPECT_GE(p.z, required - 1e-3) << "waypoint " << tagged;
    EXPECT_LE(p.z, required + planner.tolerance_m + 1e-3) << "waypoint " << tagged;
    ++tagged;
  }
  EXPECT_EQ(tagged, 9);
}

}  // namespace
