// ribbon-plan end to end over the bundled coast: every waypoint carries the stripe it flies on,
// with and without corner routes between the stripes, entered at either end. The radar aims
// every action point, and every stripe has one vertex per target vertex, so the k-th action
// point flown lies on stripe k div n for the coast's n vertices; the payload trigger starts
// after each stripe's first action point and stops after its last (the mission flies points of
// one place, the copies a fold leaves, as one waypoint).
#include "CliTestSupport.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>

namespace ribbon::cli::test {
namespace {

using nlohmann::json;

constexpr int navWaypoint = 16;
constexpr int doSetCamTriggDist = 206;

// The mission waypoint each route point is flown as: points within 1 cm of the first of their run
// make one.
std::vector<std::size_t> missionWaypointOf(const std::vector<json>& points) {
  std::vector<std::size_t> waypoint;
  std::size_t first = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const json& from = points[first].at("geometry").at("coordinates");
    const json& to = points[i].at("geometry").at("coordinates");
    double apart_m = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(from.at(1).get<double>(), from.at(0).get<double>(),
                                             to.at(1).get<double>(), to.at(0).get<double>(),
                                             apart_m);
    if (i == 0 || apart_m >= 0.01) first = i;
    waypoint.push_back(i == 0 ? 0 : waypoint.back() + (first == i ? 1 : 0));
  }
  return waypoint;
}

std::size_t targetVertexCount(const json& route) {
  for (const json& feature : route.at("features")) {
    if (feature.at("properties").value("role", "") == "target") {
      return feature.at("geometry").at("coordinates").size();
    }
  }
  return 0;
}

TEST(RouteStripesEndToEnd, EveryPointOfTheCoastRouteCarriesItsStripe) {
  struct Row {
    const char* name;
    std::vector<std::string> extra;
  };
  const std::vector<Row> rows = {
      {"corner routes between the stripes", {}},
      {"no corner routes: the vehicle turns between stripes 4 km apart",
       {"--set", "target.routeSpacing=4000"}},
      {"no corner routes, entered at the end",
       {"--set", "target.routeSpacing=4000", "--start", "last"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    std::vector<std::string> extra = row.extra;
    for (const char* arg : {"-o", "route.geojson", "-o", "route.plan", "--set",
                            "payload.trigger=distance", "--set", "payload.triggerDistance=250"}) {
      extra.emplace_back(arg);
    }
    const ToolResult run = runRibbonPlan(coastArguments(extra), folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const json route = readJson(folder / "route.geojson");
    const std::size_t n = targetVertexCount(route);
    ASSERT_GT(n, 100U);
    const std::vector<json> points = routePoints(route);

    // The true stripe of each point: the action point's by its count, a loop or repeat point's
    // that of the action point before it, any other point's none.
    std::vector<int> truth(points.size(), -1);
    std::vector<std::size_t> firstAction(4, points.size());
    std::vector<std::size_t> lastAction(4, points.size());
    std::size_t actions = 0;
    int flying = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const json& properties = points[i].at("properties");
      const std::string kind = properties.at("kind");
      if (kind == "action") {
        flying = static_cast<int>(actions / n);
        ++actions;
        ASSERT_LT(flying, 4) << "waypoint " << i;
        const auto s = static_cast<std::size_t>(flying);
        if (firstAction[s] == points.size()) firstAction[s] = i;
        lastAction[s] = i;
      }
      if (kind == "action" || kind == "repeat" || kind == "preturn") truth[i] = flying;
      ASSERT_EQ(properties.at("stripe"), truth[i]) << "waypoint " << i << " (" << kind << ")";
    }
    ASSERT_EQ(actions, 4 * n);

    std::vector<std::size_t> starts;
    std::vector<std::size_t> stops;
    std::size_t waypoint = 0;
    const json mission = readJson(folder / "route.plan");
    for (const json& item : mission.at("mission").at("items")) {
      if (item.at("command") == navWaypoint) ++waypoint;
      if (item.at("command") != doSetCamTriggDist) continue;
      (item.at("params").at(0).get<double>() > 0.0 ? starts : stops).push_back(waypoint - 1);
    }
    const std::vector<std::size_t> waypointOf = missionWaypointOf(points);
    std::vector<std::size_t> wantStarts;
    std::vector<std::size_t> wantStops;
    for (std::size_t s = 0; s < 4; ++s) {
      wantStarts.push_back(waypointOf[firstAction[s]]);
      wantStops.push_back(waypointOf[lastAction[s]]);
    }
    EXPECT_EQ(starts, wantStarts);
    EXPECT_EQ(stops, wantStops);
  }
}

}  // namespace
}  // namespace ribbon::cli::test
