// Which stripe each waypoint flies on, planned by the real plug-in over generated wiggly lines,
// checked against the truth the plan's construction gives: every stripe has one vertex per
// target vertex, so the k-th action point of an aimed route lies on stripe k div n for a line
// of n vertices; a route planned without aiming drops, within a stripe, the vertices that repeat
// the one before (never a stripe's first or last). Loop and repeat points fly on the stripe of
// the action point before them, corner-route points on none. Triggers must bracket exactly the
// true stripes and swaths cover only legs within one.
#include "base/CliError.h"
#include "mission/MissionItems.h"
#include "plugin/ConsoleCapture.h"
#include "plugin/PluginLoader.h"
#include "route/RouteStripes.h"
#include "run/FeaturePlan.h"

#include <gtest/gtest.h>
#include "kv/wen/msn/Target.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

kv::wen::msn::PlannerDriver& ribbonDriver() {
  static kv::wen::msn::PlannerDriver& driver = loadPlannerDriver(RIBBON_PLUGIN_LIBRARY, "Ribbon");
  return driver;
}

struct Case {
  std::string name;
  std::vector<Coordinate> line;
  int stripes = 1;
  double spacing_m = 1000.0;
  double orbitRadius_m = 300.0;
  double minTurnAngle_deg = 100.0;
  bool turningRight = true;
  RouteStart start = RouteStart::first;
};

// A line from (8 E, 40 N) of `vertexCount` vertices, legs of 400 to 2500 m, each turning up to
// 110 degrees from the one before: sharp bends get pre-turn loops, and outer stripes fold.
std::vector<Coordinate> wigglyLine(int vertexCount, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> leg_m(400.0, 2500.0);
  std::uniform_real_distribution<double> turn_deg(-110.0, 110.0);
  std::uniform_real_distribution<double> heading_deg(0.0, 360.0);
  Coordinate at;
  at.x = 8.0;
  at.y = 40.0;
  std::vector<Coordinate> line = {at};
  double azimuth_deg = heading_deg(random);
  for (int i = 1; i < vertexCount; ++i) {
    double azimuthAfter_deg = 0.0;
    GeographicLib::Geodesic::WGS84().Direct(at.y, at.x, azimuth_deg, leg_m(random), at.y, at.x,
                                            azimuthAfter_deg);
    line.push_back(at);
    azimuth_deg = azimuthAfter_deg + turn_deg(random);
  }
  return line;
}

Settings settingsFor(const Case& c, bool aimed) {
  std::ostringstream text;
  text << R"({"vehicle": {"orbitRadius": )" << c.orbitRadius_m << R"(, "minTurnAngle": )"
       << c.minTurnAngle_deg << R"(, "cruiseSpeed": 40},
    "payload": {"fov": 60, "frameXRotation": 0, "frameYRotation": -90,
                "trigger": "distance", "triggerDistance": 100},
    "target": {"stripeCount": )"
       << c.stripes << R"(, "routeSpacing": )" << c.spacing_m << R"(, "isTurningRight": )"
       << (c.turningRight ? "true" : "false") << R"(, "relativeHeight": 500},
    "planner": {"needTarget": )"
       << (aimed ? "true" : "false") << "}}";
  return Settings::parse(text.str(), "test.json", ".", {});
}

PlannedRoute plan(const Case& c, bool aimed) {
  TargetLine line;
  line.vertices = c.line;
  const ConsoleCapture console;  // the plug-in's trace stays off the test's output
  const FeatureResult result =
      planFeature(ribbonDriver(), settingsFor(c, aimed), line, {c.start, false}, false, 1);
  if (!result.route) throw std::runtime_error(c.name + ": not planned: " + result.message);
  return *result.route;
}

// The planner's points in the order it laid them.
std::vector<std::size_t> plannedOrder(const PlannedRoute& route, const Case& c) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) order.push_back(i);
  if (c.start == RouteStart::last) std::reverse(order.begin(), order.end());
  return order;
}

// The true stripe of every point, in flight order, given the stripe (as built) of each action
// point in the order laid.
std::vector<int> truthFrom(const PlannedRoute& route, const Case& c,
                           const std::vector<int>& actionStripes) {
  std::vector<int> truth(route.waypoints.size(), -1);
  std::size_t action = 0;
  int flying = -1;
  for (std::size_t i : plannedOrder(route, c)) {
    const WaypointKind kind = route.waypoints[i].kind;
    if (kind == WaypointKind::action) {
      flying = action < actionStripes.size() ? actionStripes[action] : -1;
      ++action;
    }
    if (kind == WaypointKind::action || kind == WaypointKind::repeat ||
        kind == WaypointKind::preturn) {
      truth[i] = c.start == RouteStart::last && flying >= 0 ? c.stripes - 1 - flying : flying;
    }
  }
  return truth;
}

// An aimed route: the k-th action point lies on stripe k div n.
std::vector<int> aimedActionStripes(const PlannedRoute& route, const Case& c) {
  std::vector<int> stripes;
  for (std::size_t i : plannedOrder(route, c)) {
    if (route.waypoints[i].kind != WaypointKind::action) continue;
    stripes.push_back(static_cast<int>(stripes.size() / c.line.size()));
  }
  return stripes;
}

struct Placed {
  double longitude_deg;
  double latitude_deg;
  int stripe;
};

// The action points a route planned without aiming has: the aimed route's, less the points
// within a stripe that repeat the one before.
std::vector<Placed> unaimedActions(const PlannedRoute& aimed, const Case& c) {
  const std::vector<int> stripes = aimedActionStripes(aimed, c);
  std::vector<Placed> actions;
  std::size_t k = 0;
  for (std::size_t i : plannedOrder(aimed, c)) {
    const RouteWaypoint& point = aimed.waypoints[i];
    if (point.kind != WaypointKind::action) continue;
    const std::size_t vertex = k % c.line.size();
    const bool interior = vertex != 0 && vertex + 1 != c.line.size();
    const bool repeats = !actions.empty() &&
                         std::abs(actions.back().longitude_deg - point.longitude_deg) < 1e-12 &&
                         std::abs(actions.back().latitude_deg - point.latitude_deg) < 1e-12;
    if (!(interior && repeats))
      actions.push_back({point.longitude_deg, point.latitude_deg, stripes[k]});
    ++k;
  }
  return actions;
}

testing::AssertionResult stripesAre(const PlannedRoute& route, const std::vector<int>& truth) {
  for (std::size_t i = 0; i < truth.size(); ++i) {
    if (route.waypoints[i].stripe != truth[i]) {
      return testing::AssertionFailure()
             << "waypoint " << i << " (" << kindName(route.waypoints[i].kind) << ") of "
             << truth.size() << " is on stripe " << truth[i] << ", labelled "
             << route.waypoints[i].stripe;
    }
  }
  return testing::AssertionSuccess();
}

// The mission waypoint each route point is flown as: points closer than samePlace_m to the
// first of their run make one.
std::vector<std::size_t> missionWaypointOf(const PlannedRoute& route) {
  std::vector<std::size_t> waypoint;
  std::size_t first = 0;
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    double apart_m = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(
        route.waypoints[first].latitude_deg, route.waypoints[first].longitude_deg,
        route.waypoints[i].latitude_deg, route.waypoints[i].longitude_deg, apart_m);
    if (i == 0 || apart_m >= samePlace_m) first = i;
    waypoint.push_back(i == 0 ? 0 : waypoint.back() + (first == i ? 1 : 0));
  }
  return waypoint;
}

// Each true stripe's trigger starts right after its first action point and stops right after
// its last (after the point's region of interest), and nowhere else.
testing::AssertionResult triggersBracket(const PlannedRoute& route, const std::vector<int>& truth,
                                         int stripes) {
  const std::vector<std::size_t> waypointOf = missionWaypointOf(route);
  std::vector<std::size_t> first(static_cast<std::size_t>(stripes), route.waypoints.size());
  std::vector<std::size_t> last(first);
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    if (route.waypoints[i].kind != WaypointKind::action || truth[i] < 0) continue;
    const auto s = static_cast<std::size_t>(truth[i]);
    if (first[s] == route.waypoints.size()) first[s] = i;
    last[s] = i;
  }
  std::vector<std::size_t> wantStarts;
  std::vector<std::size_t> wantStops;
  for (std::size_t s = 0; s < first.size(); ++s) {
    wantStarts.push_back(waypointOf[first[s]]);
    wantStops.push_back(waypointOf[last[s]]);
  }
  std::sort(wantStarts.begin(), wantStarts.end());
  std::sort(wantStops.begin(), wantStops.end());
  std::vector<std::size_t> starts;
  std::vector<std::size_t> stops;
  std::size_t waypoint = 0;
  for (const MissionItem& item : missionBody(route).items) {
    if (item.isWaypoint()) ++waypoint;
    if (item.command != mavlink::doSetCamTriggDist) continue;
    (item.params[0] > 0.0 ? starts : stops).push_back(waypoint - 1);
  }
  if (starts != wantStarts) return testing::AssertionFailure() << "triggers start elsewhere";
  if (stops != wantStops) return testing::AssertionFailure() << "triggers stop elsewhere";
  return testing::AssertionSuccess();
}

// Every swath is the swath of a leg between two points of one true stripe, neither a loop point.
testing::AssertionResult swathsWithinStripes(const PlannedRoute& route,
                                             const std::vector<int>& truth) {
  std::size_t next = 0;
  for (std::size_t i = 1; i < route.waypoints.size() && next < route.swaths.size(); ++i) {
    const RouteWaypoint& from = route.waypoints[i - 1];
    const RouteWaypoint& to = route.waypoints[i];
    const Swath& swath = route.swaths[next];
    if (swath.legStart.x != from.longitude_deg || swath.legStart.y != from.latitude_deg ||
        swath.legEnd.x != to.longitude_deg || swath.legEnd.y != to.latitude_deg) {
      continue;
    }
    ++next;
    if (truth[i - 1] < 0 || truth[i - 1] != truth[i] || swath.stripe != truth[i] ||
        from.kind == WaypointKind::preturn || to.kind == WaypointKind::preturn) {
      return testing::AssertionFailure()
             << "a swath of stripe " << swath.stripe << " over the leg from waypoint " << i - 1
             << " (stripe " << truth[i - 1] << ") to " << i << " (stripe " << truth[i] << ")";
    }
  }
  if (next != route.swaths.size()) return testing::AssertionFailure() << "a swath off the route";
  return testing::AssertionSuccess();
}

void checkRoute(const Case& c, const PlannedRoute& route, const std::vector<int>& truth) {
  EXPECT_EQ(route.stripeCount, c.stripes) << c.name;
  EXPECT_TRUE(stripesAre(route, truth)) << c.name;
  EXPECT_TRUE(triggersBracket(route, truth, c.stripes)) << c.name;
  EXPECT_TRUE(swathsWithinStripes(route, truth)) << c.name;
}

// A ribbon as the builder leaves it, over a line of three vertices: stripe 0 flown along it, stripe
// 1 flown back, its middle vertex a copy of its first (a fold collapsed it).
kv::wen::msn::Target handMadeRibbon() {
  const auto at = [](double x, double y) {
    Coordinate vertex;
    vertex.x = x;
    vertex.y = y;
    return vertex;
  };
  kv::wen::msn::Target ribbon;
  ribbon.features().assign(3, kv::wen::msn::Feature());
  ribbon.features()[0].shape() =
      kv::wen::msn::Geometry({at(8.0, 40.0), at(8.1, 40.0), at(8.2, 40.0)});
  std::vector<kv::wen::msn::Geometry>& stripes = ribbon.features()[2].shape().subsets();
  stripes.emplace_back(std::vector<Coordinate>{at(8.0, 40.01), at(8.1, 40.01), at(8.2, 40.01)});
  stripes.emplace_back(std::vector<Coordinate>{at(8.2, 39.99), at(8.2, 39.99), at(8.0, 39.99)});
  ribbon.features()[2].properties()["stripeSweeps"] = std::vector<int>{0, 1};
  return ribbon;
}

RouteWaypoint pointAt(double x, double y, WaypointKind kind, bool inserted = false) {
  RouteWaypoint point;
  point.longitude_deg = x;
  point.latitude_deg = y;
  point.kind = kind;
  point.insertedByFollowing = inserted;
  return point;
}

// Every kind of point in its place, in a route planned without aiming (the collapsed copy
// dropped), entered at either end, over the line as built and reversed.
TEST(RouteStripes, EachKindOfPointGetsItsStripeFromTheRibbon) {
  using K = WaypointKind;
  const std::vector<RouteWaypoint> planned = {
      pointAt(8.0, 40.01, K::action),          pointAt(8.1, 40.01, K::action),
      pointAt(8.12, 40.02, K::preturn),        pointAt(8.11, 40.03, K::preturn),
      pointAt(8.1, 40.01, K::repeat),          pointAt(8.15, 40.01, K::waypoint, true),
      pointAt(8.2, 40.01, K::action),          pointAt(8.25, 40.0, K::waypoint),
      pointAt(8.23, 39.99, K::waypoint, true), pointAt(8.2, 39.99, K::action),
      pointAt(8.1, 39.99, K::waypoint, true),  pointAt(8.0, 39.99, K::action)};
  const std::vector<int> stripes = {0, 0, 0, 0, 0, 0, 0, -1, -1, 1, 1, 1};
  const std::vector<int> vertices = {0, 1, -1, -1, 1, -1, 2, -1, -1, 2, -1, 0};
  const kv::wen::msn::Target ribbon = handMadeRibbon();
  const std::vector<Coordinate>& line = ribbon.features()[0].shape().vertices();
  for (bool reversed : {false, true}) {
    for (bool lineReversed : {false, true}) {
      std::vector<RouteWaypoint> route = planned;
      if (reversed) std::reverse(route.begin(), route.end());
      route.insert(route.begin(), pointAt(7.9, 40.0, K::feeder));
      const int count = assignStripes(
          route, ribbon, lineReversed ? std::vector<Coordinate>(line.rbegin(), line.rend()) : line,
          reversed);
      EXPECT_EQ(count, 2);
      EXPECT_EQ(route.front().stripe, -1);
      for (std::size_t k = 0; k < planned.size(); ++k) {
        const RouteWaypoint& point = route[reversed ? planned.size() - k : k + 1];
        const int stripe = stripes[k] >= 0 && reversed ? 1 - stripes[k] : stripes[k];
        const int vertex = vertices[k] >= 0 && lineReversed ? 2 - vertices[k] : vertices[k];
        EXPECT_EQ(point.stripe, stripe)
            << "point " << k << (reversed ? ", entered at the end" : "");
        EXPECT_EQ(point.targetVertex, vertex)
            << "point " << k << (lineReversed ? ", line reversed" : "");
      }
    }
  }
}

// A route that leaves the stripes, or stops before their end, is a planning error; without a
// ribbon no point belongs to a stripe.
TEST(RouteStripes, ARouteOffTheRibbonIsAPlanningError) {
  using K = WaypointKind;
  const kv::wen::msn::Target ribbon = handMadeRibbon();
  const std::vector<Coordinate>& line = ribbon.features()[0].shape().vertices();
  const std::vector<RouteWaypoint> whole = {
      pointAt(8.0, 40.01, K::action), pointAt(8.1, 40.01, K::action),
      pointAt(8.2, 40.01, K::action), pointAt(8.2, 39.99, K::action),
      pointAt(8.0, 39.99, K::action)};
  struct Row {
    const char* name;
    std::vector<RouteWaypoint> route;
  };
  std::vector<RouteWaypoint> skipped = whole;
  skipped.erase(skipped.begin() + 1);
  std::vector<RouteWaypoint> moved = whole;
  moved[2].latitude_deg += 1e-7;
  std::vector<RouteWaypoint> repeatedElsewhere = whole;
  repeatedElsewhere.insert(repeatedElsewhere.begin() + 2, pointAt(8.0, 40.01, K::repeat));
  const std::vector<Row> rows = {
      {"a stripe vertex skipped", skipped},
      {"a point beside its vertex", moved},
      {"a repeat point away from the vertex before it", repeatedElsewhere},
      {"the last stripe cut short", std::vector<RouteWaypoint>(whole.begin(), whole.end() - 1)},
  };
  for (const Row& row : rows) {
    std::vector<RouteWaypoint> route = row.route;
    EXPECT_THROW(assignStripes(route, ribbon, line, false), PlanningError) << row.name;
  }
  std::vector<RouteWaypoint> route = whole;
  EXPECT_EQ(assignStripes(route, kv::wen::msn::Target(), line, false), 0);
  for (const RouteWaypoint& point : route) EXPECT_EQ(point.stripe, -1);
}

// Aimed and not, with and without corner routes (spacing under twice the orbit radius), 1 to 16
// stripes, both turning sides (one of them makes the planner reverse the line), entered at
// either end.
std::vector<Case> generatedCases() {
  std::vector<Case> cases;
  const double spacings_m[] = {300.0, 800.0, 1500.0, 3000.0};
  for (unsigned seed = 0; seed < 32; ++seed) {
    Case c;
    c.stripes = 1 + static_cast<int>(seed % 16);
    c.spacing_m = spacings_m[seed % 4];
    const bool corners = seed % 3 != 0;
    c.orbitRadius_m = c.spacing_m * (corners ? 0.8 : 0.4);
    c.turningRight = seed % 5 < 3;
    c.start = seed % 7 < 4 ? RouteStart::first : RouteStart::last;
    c.line = wigglyLine(3 + static_cast<int>(seed * 7 % 38), seed);
    c.name = "seed " + std::to_string(seed) + ": " + std::to_string(c.stripes) + " stripes " +
             std::to_string(static_cast<int>(c.spacing_m)) + " m apart, orbit " +
             std::to_string(static_cast<int>(c.orbitRadius_m)) + " m, " +
             std::to_string(c.line.size()) + " vertices" +
             (c.turningRight ? "" : ", turning left") +
             (c.start == RouteStart::last ? ", entered at the end" : "");
    cases.push_back(c);
  }
  return cases;
}

// Three vertices, two 1 km legs with a 90 degree turn, 2 stripes 1500 m apart, orbit 500 m: no
// corner route marks where the first stripe ends.
Case smallestCase(double minTurnAngle_deg) {
  Case c;
  c.line = wigglyLine(1, 0);
  Coordinate at = c.line.front();
  double azimuth_deg = 0.0;
  for (double heading_deg : {90.0, 0.0}) {
    GeographicLib::Geodesic::WGS84().Direct(at.y, at.x, heading_deg, 1000.0, at.y, at.x,
                                            azimuth_deg);
    c.line.push_back(at);
  }
  c.stripes = 2;
  c.spacing_m = 1500.0;
  c.orbitRadius_m = 500.0;
  c.minTurnAngle_deg = minTurnAngle_deg;
  c.name = "two 1 km legs at 90 degrees, minimum turn angle " +
           std::to_string(static_cast<int>(minTurnAngle_deg));
  return c;
}

TEST(RouteStripes, AimedRoutesLabelEveryPointWithItsStripe) {
  std::vector<Case> cases = generatedCases();
  cases.push_back(smallestCase(0.0));
  cases.push_back(smallestCase(100.0));
  for (const Case& c : cases) {
    const PlannedRoute route = plan(c, true);
    const std::vector<int> actionStripes = aimedActionStripes(route, c);
    ASSERT_EQ(actionStripes.size(), c.line.size() * static_cast<std::size_t>(c.stripes))
        << c.name << ": one action point per stripe vertex";
    checkRoute(c, route, truthFrom(route, c, actionStripes));
  }
}

TEST(RouteStripes, UnaimedRoutesLabelEveryPointWithItsStripe) {
  std::vector<Case> cases = generatedCases();
  cases.push_back(smallestCase(0.0));
  cases.push_back(smallestCase(100.0));
  for (const Case& c : cases) {
    const std::vector<Placed> expected = unaimedActions(plan(c, true), c);
    const PlannedRoute route = plan(c, false);
    std::vector<int> actionStripes;
    for (std::size_t i : plannedOrder(route, c)) {
      const RouteWaypoint& point = route.waypoints[i];
      if (point.kind != WaypointKind::action) continue;
      const std::size_t k = actionStripes.size();
      ASSERT_LT(k, expected.size()) << c.name;
      ASSERT_EQ(point.longitude_deg, expected[k].longitude_deg) << c.name << ", action " << k;
      ASSERT_EQ(point.latitude_deg, expected[k].latitude_deg) << c.name << ", action " << k;
      actionStripes.push_back(expected[k].stripe);
    }
    ASSERT_EQ(actionStripes.size(), expected.size()) << c.name;
    checkRoute(c, route, truthFrom(route, c, actionStripes));
  }
}

// The smallest case, spelled out: three action points on each stripe, none between them. The
// inner stripe folds at the bend (its legs are shorter than its offset): its middle vertex is a
// copy of its last, which a route planned without aiming drops.
TEST(RouteStripes, TheLastPointOfTheFirstStripeIsTheFirstStripes) {
  struct Row {
    bool aimed;
    std::vector<int> stripes;
  };
  for (const Row& row : {Row{true, {0, 0, 0, 1, 1, 1}}, Row{false, {0, 0, 1, 1, 1}}}) {
    const PlannedRoute route = plan(smallestCase(0.0), row.aimed);
    std::vector<int> stripes;
    for (const RouteWaypoint& point : route.waypoints) stripes.push_back(point.stripe);
    EXPECT_EQ(stripes, row.stripes) << (row.aimed ? "aimed" : "not aimed");
  }
}

// Each aimed point aims at the target vertex its stripe vertex was made from, whichever way the
// planner turned the line and the route was entered.
TEST(RouteStripes, AimedPointsAimAtTheVertexTheyWereMadeFrom) {
  for (const Case& c : generatedCases()) {
    const PlannedRoute route = plan(c, true);
    for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
      const RouteWaypoint& point = route.waypoints[i];
      if (!point.isAimed()) continue;
      ASSERT_EQ(point.targetPointIndex, point.targetVertex) << c.name << ", waypoint " << i;
      ASSERT_EQ(point.targetPoint->x,
                route.targetLine[static_cast<std::size_t>(point.targetVertex)].x)
          << c.name << ", waypoint " << i;
    }
  }
}

}  // namespace
}  // namespace ribbon::cli
