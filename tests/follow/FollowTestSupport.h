// Shared pieces of the follow tests: elevation models written at run time, an independent
// bilinear reader of the same grid, routes, and checkers for whole followed routes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kv/wen/msn/Planner.h"

namespace follow_test {

using kv::wen::msn::Route;
using kv::wen::qel::Coordinate;

// A directory of its own for one test, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

using HeightFunction = std::function<double(double lon_deg, double lat_deg)>;

// A WGS84 longitude/latitude grid of heights, pixel (column, row) spanning longitudes
// west + [column, column + 1) * pixel and latitudes north - [row + 1, row) * pixel.
struct GeoGrid {
  double west_deg = 0.0;
  double north_deg = 0.0;
  double pixel_deg = 0.0;
  int width = 0;
  int height = 0;
  std::vector<double> values;  // row by row from the north
  double noData = -9999.0;     // written as the band's no-data value

  double centreLon(int column) const { return west_deg + (column + 0.5) * pixel_deg; }
  double centreLat(int row) const { return north_deg - (row + 0.5) * pixel_deg; }
  double& at(int column, int row) { return values[static_cast<std::size_t>(row) * width + column]; }
  double at(int column, int row) const {
    return values[static_cast<std::size_t>(row) * width + column];
  }
  // Bilinear between pixel centres, the edge pixels within half a pixel of the edge.
  double heightAt(double lon_deg, double lat_deg) const;
};

// The grid over [west, west + width * pixel] x [north - height * pixel, north] with f sampled at
// the pixel centres.
GeoGrid gridOf(double west_deg, double north_deg, double pixel_deg, int width, int height,
               const HeightFunction& f);

// Writes the grid as a Float32 GeoTIFF in EPSG:4326 with the grid's no-data value.
void writeGeoTiff(const GeoGrid& grid, const std::string& path);

// Writes a Float32 GeoTIFF in the projected EPSG `epsg` with square pixels of pixel_m covering
// the grid's box, f sampled at each pixel centre's longitude and latitude.
void writeProjectedTiff(const GeoGrid& box, int epsg, double pixel_m, const HeightFunction& f,
                        const std::string& path);

// A planner that runs one follow operation from inside replan, as a plug-in's route generation
// does, so that line following sees the replan's target.
class FollowingPlanner : public kv::wen::msn::Planner {
 public:
  Route input;
  FollowRoutine operation = &Planner::doFollowLine;
  double relativeHeight_m = 50.0;
  int startIndex = 0;
  std::optional<int> count;  // none: the whole input route
  double tolerance_m = 1.0;
  Route output;

  // Replans on a target whose line is `line` and returns what the operation returned.
  Route followAlong(const std::vector<Coordinate>& line);

 protected:
  std::vector<kv::wen::msn::Waypoint> planNormalRoute(kv::wen::msn::Target& target,
                                                      kv::wen::msn::ProgressFunc progress) override;
};

// Runs `action` and checks that it throws an Exception whose message holds every one of `parts`.
template <typename Exception, typename Action>
testing::AssertionResult throwsWith(Action action, const std::vector<std::string>& parts) {
  try {
    action();
  } catch (const Exception& error) {
    const std::string message = error.what();
    for (const std::string& part : parts) {
      if (message.find(part) == std::string::npos) {
        return testing::AssertionFailure()
               << "message \"" << message << "\" lacks \"" << part << "\"";
      }
    }
    return testing::AssertionSuccess();
  } catch (const std::exception& other) {
    return testing::AssertionFailure() << "threw another kind of error: " << other.what();
  }
  return testing::AssertionFailure() << "threw nothing";
}

// A route of plain waypoints at the given (lon, lat), z 0.
Route routeThrough(const std::vector<std::pair<double, double>>& lonLat);

// Every point of the route's legs from waypoint `first` to waypoint `last`, sampled about every
// metre, stays within [ground + relativeHeight - below_m, ground + relativeHeight + above_m].
testing::AssertionResult legsStayWithin(const Route& route, int first, int last,
                                        const GeoGrid& ground, double relativeHeight_m,
                                        double below_m, double above_m);

// Each waypoint from `first` to `last` is at or above its ground + relativeHeight (to a
// micrometre) and carries "terrainHeight" equal to that ground and "altitudeFrame" "terrain".
testing::AssertionResult waypointsOnTerrain(const Route& route, int first, int last,
                                            const GeoGrid& ground, double relativeHeight_m);

}  // namespace follow_test
