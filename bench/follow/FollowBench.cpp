// Terrain following over a 1000 x 1000 elevation model and line following along a long line,
// with routes shaped like ribbons: stripes flown back and forth over the area.
#include <benchmark/benchmark.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kv/wen/msn/Planner.h"

namespace {

using kv::wen::msn::Planner;
using kv::wen::msn::Route;
using kv::wen::msn::Waypoint;
using kv::wen::qel::Coordinate;

// The model: lon 8.0 - 8.3, lat 45.0 - 45.3 in 1000 x 1000 pixels of 0.0003 degrees (24 m x
// 33 m), rolling hills up to about 600 m.
constexpr double kWest = 8.0;
constexpr double kNorth = 45.3;
constexpr double kPixel = 0.0003;
constexpr int kSize = 1000;

double hills(double lon, double lat) {
  return 300.0 + 150.0 * std::sin(lon * 90.0) * std::cos(lat * 70.0) +
         80.0 * std::sin((lon + lat) * 230.0);
}

std::string writeModel() {
  const std::string path =
      (std::filesystem::temp_directory_path() / "follow-bench-hills.tif").string();
  GDALAllRegister();
  GDALDataset* dataset = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
      path.c_str(), kSize, kSize, 1, GDT_Float32, nullptr);
  double geoTransform[6] = {kWest, kPixel, 0.0, kNorth, 0.0, -kPixel};
  dataset->SetGeoTransform(geoTransform);
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  dataset->SetSpatialRef(&wgs84);
  std::vector<float> values(static_cast<std::size_t>(kSize) * kSize);
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      values[static_cast<std::size_t>(row) * kSize + column] =
          static_cast<float>(hills(kWest + (column + 0.5) * kPixel, kNorth - (row + 0.5) * kPixel));
    }
  }
  if (dataset->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, kSize, kSize, values.data(), kSize, kSize,
                                          GDT_Float32, 0, 0, nullptr) != CE_None) {
    std::abort();
  }
  GDALClose(dataset);
  return path;
}

// `count` waypoints on `stripes` east-west stripes inside the model, flown back and forth.
std::vector<Coordinate> ribbon(int count, int stripes) {
  std::vector<Coordinate> points;
  const int perStripe = count / stripes;
  for (int stripe = 0; stripe < stripes; ++stripe) {
    const double lat = 45.02 + 0.26 * stripe / std::max(1, stripes - 1);
    for (int i = 0; i < perStripe; ++i) {
      const double along = static_cast<double>(i) / std::max(1, perStripe - 1);
      const double lon = 8.02 + 0.26 * (stripe % 2 == 0 ? along : 1.0 - along);
      points.push_back(Coordinate{lon, lat, 0.0});
    }
  }
  return points;
}

Route routeOf(const std::vector<Coordinate>& points) {
  std::vector<Waypoint> waypoints;
  waypoints.reserve(points.size());
  for (const Coordinate& p : points) waypoints.emplace_back(p.x, p.y, p.z);
  return Route(waypoints);
}

void BM_FollowTerrain(benchmark::State& state) {
  static const std::string model = writeModel();
  Planner planner;
  planner.result().properties()["elevationModel"] = model.c_str();
  const Route route = routeOf(ribbon(static_cast<int>(state.range(0)), 20));
  int points = 0;
  for (auto _ : state) {
    Route followed = planner.doFollowTerrain(route, 100.0, 0, route.count(), 3.0);
    points = followed.count();
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = points;
}
BENCHMARK(BM_FollowTerrain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Follows the line of the replan's target, as the plug-in's route generation would.
class LineFollowingPlanner : public Planner {
 public:
  Route input;

 protected:
  std::vector<Waypoint> planNormalRoute(kv::wen::msn::Target& /*target*/,
                                        kv::wen::msn::ProgressFunc /*progress*/) override {
    return doFollowLine(input, 100.0, 0, input.count(), 3.0).waypoints();
  }
};

void BM_FollowLine(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  // A meandering line with heights, and a ribbon of as many waypoints beside it.
  std::vector<Coordinate> line;
  for (int i = 0; i < size; ++i) {
    const double along = static_cast<double>(i) / (size - 1);
    line.push_back(Coordinate{8.02 + 0.26 * along, 45.15 + 0.05 * std::sin(along * 40.0),
                              200.0 + 100.0 * std::sin(along * 17.0)});
  }
  LineFollowingPlanner planner;
  planner.input = routeOf(ribbon(size, 20));
  kv::wen::msn::Target target;
  target.shape().resetVertices(line);
  for (auto _ : state) {
    planner.replan(target, false, kv::wen::msn::ProgressFunc());
    benchmark::DoNotOptimize(planner.result().route().count());
  }
}
BENCHMARK(BM_FollowLine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
