/*
 * Saves planned routes with saveRouteJSONFile and reads the files back through nlohmann::json to
 * check their GeoJSON content, or checks the error when saving cannot work. Each test gets a fresh
 * directory under the system temp path, so what it finds there is its own. The routes come from a
 * stub planner with fixed points, from a route set directly on the result, and from a plain
 * Planner run over a target.
 */
#include "kv/wen/msn/Actpoint.h"
#include "kv/wen/msn/Planner.h"

#include "PlannerTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kv::wen::msn;
using host_test::at;
using host_test::targetAlong;

class RouteFileTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("host_tests_route_file_" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown can leave a directory of the same name behind; clearing it
    // first keeps the entry count below from including old files.
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_;
};

// A planner whose route is one plain waypoint and one action point.
class TwoPointPlanner : public Planner {
 protected:
  // Both arguments are ignored, which is why the test can hand replan an empty Target and an empty
  // ProgressFunc.
  std::vector<Waypoint> planNormalRoute(Target&, ProgressFunc) override {
    Waypoint plain(8.40, 40.00, 150.0, 0.0);
    Actpoint action(8.41, 40.01, 160.0, 0.0);
    action.actionType() = 1;
    action.motionType() = 128;
    // The Actpoint becomes a Waypoint element here, and the test depends on its action type and
    // motion type surviving that copy.
    return {plain, action};
  }
};

nlohmann::json readJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

TEST_F(RouteFileTest, WritesTheRouteAsPointsAndALine) {
  TwoPointPlanner planner;
  Target target;
  planner.replan(target, false, ProgressFunc());
  const std::filesystem::path path = directory_ / "route.geojson";
  { std::ofstream(path) << "old content"; }
  // The path already holds other text, so the save has to replace it whole: a leftover would make
  // the parse throw.
  planner.saveRouteJSONFile(path.string().c_str());

  const nlohmann::json written = readJson(path);
  EXPECT_EQ(written.at("type"), "FeatureCollection");
  const nlohmann::json& features = written.at("features");
  // Two points and one line. This must stop the test on failure, because indexing a const JSON
  // array does not check bounds.
  ASSERT_EQ(features.size(), 3u);
  const nlohmann::json& plain = features[0];
  EXPECT_EQ(plain.at("geometry").at("type"), "Point");
  EXPECT_EQ(plain.at("geometry").at("coordinates"), nlohmann::json::parse("[8.4, 40.0, 150.0]"));
  EXPECT_EQ(plain.at("properties").at("seq"), 0);
  EXPECT_EQ(plain.at("properties").at("motionType"), 0);
  EXPECT_FALSE(plain.at("properties").contains("actionType"));
  const nlohmann::json& action = features[1];
  EXPECT_EQ(action.at("properties").at("seq"), 1);
  EXPECT_EQ(action.at("properties").at("motionType"), 128);
  EXPECT_EQ(action.at("properties").at("actionType"), 1);
  EXPECT_EQ(action.at("geometry").at("coordinates")[0].get<double>(), 8.41);

  const nlohmann::json& line = features[2];
  EXPECT_EQ(line.at("geometry").at("type"), "LineString");
  EXPECT_EQ(line.at("geometry").at("coordinates").size(), 2u);
  EXPECT_EQ(line.at("properties").at("altitudeFrame"), "relative");

  // Nothing but the file itself is left in the directory.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory_)) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(RouteFileTest, HeightlessWaypointsGetTwoCoordinates) {
  Planner planner;
  planner.result().setRoute(Route({Waypoint(8.4, 40.0)}));
  const std::filesystem::path path = directory_ / "flat.geojson";
  planner.saveRouteJSONFile(path.string().c_str());
  EXPECT_EQ(readJson(path).at("features")[0].at("geometry").at("coordinates").size(), 2u);
}

TEST_F(RouteFileTest, UnwritablePathIsNamedInTheError) {
  Planner planner;
  Target target = targetAlong({at(8.4, 40.0), at(8.5, 40.0)});
  planner.replan(target, false, ProgressFunc());
  // The parent directory is never created, so opening the file must fail, and the failed save must
  // not create it either.
  const std::string path = (directory_ / "missing" / "route.geojson").string();
  try {
    planner.saveRouteJSONFile(path.c_str());
    FAIL() << "writing into a missing directory succeeded";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
  }
  EXPECT_FALSE(std::filesystem::exists(directory_ / "missing"));
}

}  // namespace
