/*
 * Writes synthetic elevation models to disk, runs a follow operation inside a replan and checks
 * the heights that come back. A GeoGrid is both the source of a GeoTIFF and the reference: the
 * planner reads the file, while the checks interpolate the same values in memory. For line
 * following, followAlong hands the line to replan as a target, and the planning hook runs the
 * chosen operation and keeps its route. The checks return an assertion result naming the first
 * waypoint or leg that fails, so tests can add their own context.
 */
#include "FollowTestSupport.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>

namespace follow_test {
namespace {

// The caller takes over the open dataset and ends its life through writeBand. Drivers must be
// registered before the lookup by name, and GDAL's null results become exceptions here so that a
// test stops at the cause.
GDALDataset* createTiff(const std::string& path, int width, int height) {
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (driver == nullptr) throw std::runtime_error("no GTiff driver");
  GDALDataset* dataset = driver->Create(path.c_str(), width, height, 1, GDT_Float32, nullptr);
  if (dataset == nullptr) throw std::runtime_error("cannot create " + path);
  return dataset;
}

// The transformation is GDAL's object, so it goes back through GDAL's own destroy call instead of
// a plain delete.
struct TransformDeleter {
  void operator()(OGRCoordinateTransformation* transform) const {
    OGRCoordinateTransformation::DestroyCT(transform);
  }
};
using TransformPtr = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

// Must come last for a dataset, after the geotransform and spatial reference are set, because it
// closes the dataset and the pointer is then dead.
void writeBand(GDALDataset* dataset, std::vector<float>& values, double noData) {
  GDALRasterBand* band = dataset->GetRasterBand(1);
  band->SetNoDataValue(noData);
  // Buffer and raster have the same size, so nothing is resampled. The zero spacings mean tightly
  // packed values, row by row from the top.
  if (band->RasterIO(GF_Write, 0, 0, dataset->GetRasterXSize(), dataset->GetRasterYSize(),
                     values.data(), dataset->GetRasterXSize(), dataset->GetRasterYSize(),
                     GDT_Float32, 0, 0, nullptr) != CE_None) {
    throw std::runtime_error("cannot write the raster");
  }
  // Closing flushes the file; until then a planner opening the path could find it incomplete.
  GDALClose(dataset);
}

}  // namespace

TempDir::TempDir() {
  std::random_device random;
  // Null when no test is running, in which case a fixed name is used.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = test != nullptr ? test->name() : "follow";
  // The random suffix keeps simultaneous runs of the same test out of each other's files.
  path_ =
      std::filesystem::temp_directory_path() / ("follow-" + name + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing; an exception leaving a destructor
  // would end the test program.
  std::filesystem::remove_all(path_, ignored);
}

// Bilinear between pixel centres, hence the half pixel taken off. With west 8.0 and pixel 0.0005,
// lon 8.001 gives u = 1.5: halfway between columns 1 and 2. Clamping holds the border value over
// the outer half pixel and beyond the grid.
double GeoGrid::heightAt(double lon_deg, double lat_deg) const {
  const double u = std::clamp((lon_deg - west_deg) / pixel_deg - 0.5, 0.0, width - 1.0);
  const double v = std::clamp((north_deg - lat_deg) / pixel_deg - 0.5, 0.0, height - 1.0);
  // Stopping at width - 2 keeps c0 + 1 inside the grid: at u = 199 of 200 columns, c0 is 198 and
  // fu is 1. The grid therefore needs at least two columns and two rows.
  const int c0 = std::min(static_cast<int>(u), width - 2);
  const int r0 = std::min(static_cast<int>(v), height - 2);
  const double fu = u - c0;
  const double fv = v - r0;
  return (1 - fu) * (1 - fv) * at(c0, r0) + fu * (1 - fv) * at(c0 + 1, r0) +
         (1 - fu) * fv * at(c0, r0 + 1) + fu * fv * at(c0 + 1, r0 + 1);
}

GeoGrid gridOf(double west_deg, double north_deg, double pixel_deg, int width, int height,
               const HeightFunction& f) {
  GeoGrid grid;
  grid.west_deg = west_deg;
  grid.north_deg = north_deg;
  grid.pixel_deg = pixel_deg;
  grid.width = width;
  grid.height = height;
  grid.values.resize(static_cast<std::size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      // Sampled at pixel centres, where heightAt takes its nodes, so the function's own value
      // comes back there.
      grid.at(column, row) = f(grid.centreLon(column), grid.centreLat(row));
    }
  }
  return grid;
}

void writeGeoTiff(const GeoGrid& grid, const std::string& path) {
  GDALDataset* dataset = createTiff(path, grid.width, grid.height);
  // GDAL's order: x of the corner, pixel width, rotation, y of the corner, rotation, pixel height.
  // The origin is the outer corner of the north-west pixel, and the height is negative because
  // rows run south.
  double geoTransform[6] = {grid.west_deg, grid.pixel_deg, 0.0, grid.north_deg,
                            0.0,           -grid.pixel_deg};
  dataset->SetGeoTransform(geoTransform);
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  dataset->SetSpatialRef(&wgs84);
  // At heights of a few hundred metres the rounding to float is around 0.00002 m, well inside the
  // millimetre that waypointsOnTerrain allows.
  std::vector<float> values(grid.values.begin(), grid.values.end());
  writeBand(dataset, values, grid.noData);
}

// Takes only the extent and the no-data value from `box`. Heights come from `f` at each projected
// pixel's own lon and lat, so no interpolation error of the geographic grid gets in.
void writeProjectedTiff(const GeoGrid& box, int epsg, double pixel_m, const HeightFunction& f,
                        const std::string& path) {
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  // EPSG:4326 is defined with latitude first. This keeps x as longitude and y as latitude, the
  // order in which the arrays below are filled and `f` is called.
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRSpatialReference projected;
  projected.importFromEPSG(epsg);
  projected.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  const TransformPtr toProjected(OGRCreateCoordinateTransformation(&wgs84, &projected));
  const TransformPtr toLonLat(OGRCreateCoordinateTransformation(&projected, &wgs84));

  const double east_deg = box.west_deg + box.width * box.pixel_deg;
  const double south_deg = box.north_deg - box.height * box.pixel_deg;
  double x[4] = {box.west_deg, east_deg, box.west_deg, east_deg};
  double y[4] = {box.north_deg, box.north_deg, south_deg, south_deg};
  // Overwrites the corners in place with projected metres. The box comes out slightly turned, so
  // the extent is taken over all four corners.
  toProjected->Transform(4, x, y);
  const double minX = *std::min_element(x, x + 4);
  const double maxX = *std::max_element(x, x + 4);
  const double minY = *std::min_element(y, y + 4);
  const double maxY = *std::max_element(y, y + 4);
  // Rounded up so that a partial pixel is still covered: a span of 100 m at 30 m pixels gets 4.
  const int width = static_cast<int>(std::ceil((maxX - minX) / pixel_m));
  const int height = static_cast<int>(std::ceil((maxY - minY) / pixel_m));

  std::vector<float> values(static_cast<std::size_t>(width) * height);
  std::vector<double> px(static_cast<std::size_t>(width));
  std::vector<double> py(static_cast<std::size_t>(width));
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      // Both buffers are refilled for each row because the transform replaces the metres in them
      // with degrees.
      px[static_cast<std::size_t>(column)] = minX + (column + 0.5) * pixel_m;
      py[static_cast<std::size_t>(column)] = maxY - (row + 0.5) * pixel_m;
    }
    toLonLat->Transform(width, px.data(), py.data());
    for (int column = 0; column < width; ++column) {
      values[static_cast<std::size_t>(row) * width + column] = static_cast<float>(
          f(px[static_cast<std::size_t>(column)], py[static_cast<std::size_t>(column)]));
    }
  }

  GDALDataset* dataset = createTiff(path, width, height);
  double geoTransform[6] = {minX, pixel_m, 0.0, maxY, 0.0, -pixel_m};
  dataset->SetGeoTransform(geoTransform);
  dataset->SetSpatialRef(&projected);
  writeBand(dataset, values, box.noData);
}

// The planning hook below fills `output` during replan. An exception from the operation reaches
// the caller, which the tests of refused arguments rely on.
Route FollowingPlanner::followAlong(const std::vector<Coordinate>& line) {
  kv::wen::msn::Target target;
  target.shape().resetVertices(line);
  replan(target, false, kv::wen::msn::ProgressFunc());
  return output;
}

std::vector<kv::wen::msn::Waypoint> FollowingPlanner::planNormalRoute(
    kv::wen::msn::Target& /*target*/, kv::wen::msn::ProgressFunc /*progress*/) {
  // Runs while the target is being planned, so the line operations can find its line. The whole
  // Route is kept because the returned waypoints alone would lose the route's own altitudeFrame.
  // An unset count means input.count(), which fits only a start index of 0.
  output = (this->*operation)(input, relativeHeight_m, startIndex, count.value_or(input.count()),
                              tolerance_m);
  return output.waypoints();
}

Route routeThrough(const std::vector<std::pair<double, double>>& lonLat) {
  std::vector<kv::wen::msn::Waypoint> waypoints;
  for (const auto& [lon, lat] : lonLat) waypoints.emplace_back(lon, lat, 0.0);
  return Route(waypoints);
}

// Both indices name waypoints, so the legs checked are first to last - 1. An infinite bound
// switches its side off.
testing::AssertionResult legsStayWithin(const Route& route, int first, int last,
                                        const GeoGrid& ground, double relativeHeight_m,
                                        double below_m, double above_m) {
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  for (int index = first; index < last; ++index) {
    const Coordinate a = route.at(index).position();
    const Coordinate b = route.at(index + 1).position();
    const GeographicLib::GeodesicLine leg = geodesic.InverseLine(a.y, a.x, b.y, b.x);
    // Samples are at most a metre apart: a leg of 250.4 m gets 251 pieces. A vertical step has no
    // length, and the minimum of 1 avoids dividing zero by zero and still checks both of its ends.
    const int pieces = std::max(1, static_cast<int>(std::ceil(leg.Distance())));
    for (int piece = 0; piece <= pieces; ++piece) {
      const double fraction = static_cast<double>(piece) / pieces;
      double lat = 0.0;
      double lon = 0.0;
      leg.Position(leg.Distance() * fraction, lat, lon);
      // Height is taken as linear in distance flown, the same straight climb that the tolerance is
      // measured against.
      const double z = a.z + (b.z - a.z) * fraction;
      const double required = ground.heightAt(lon, lat) + relativeHeight_m;
      if (z < required - below_m || z > required + above_m) {
        return testing::AssertionFailure()
               << "leg " << index << " -> " << index + 1 << " at " << fraction
               << " of its length (lon " << lon << ", lat " << lat << ") flies at " << z
               << " m, required " << required << " m (-" << below_m << "/+" << above_m << ")";
      }
    }
  }
  return testing::AssertionSuccess();
}

// Checks the recorded ground, the frame and the least height, with `last` included. There is no
// upper limit because rotorcraft and monitoring routes may fly higher than required.
testing::AssertionResult waypointsOnTerrain(const Route& route, int first, int last,
                                            const GeoGrid& ground, double relativeHeight_m) {
  for (int index = first; index <= last; ++index) {
    // Held in a local because the property map reference and the iterators below point into it.
    const kv::wen::msn::Waypoint waypoint = route.at(index);
    const Coordinate position = waypoint.position();
    const double ground_m = ground.heightAt(position.x, position.y);
    const kv::wen::qel::PropertyMap& properties = waypoint.properties();
    const auto terrainHeight = properties.find("terrainHeight");
    const auto frame = properties.find("altitudeFrame");
    if (terrainHeight == properties.end() || frame == properties.end()) {
      return testing::AssertionFailure() << "waypoint " << index << " lacks terrainHeight or "
                                         << "altitudeFrame";
    }
    if (frame->second.getAsString() != "terrain") {
      return testing::AssertionFailure()
             << "waypoint " << index << " has altitudeFrame " << frame->second.getAsString();
    }
    // The model is written as Float32: its heights are the grid's to a millimetre.
    if (std::fabs(terrainHeight->second.getAsDouble() - ground_m) > 1e-3) {
      return testing::AssertionFailure()
             << "waypoint " << index << " has terrainHeight " << terrainHeight->second.getAsDouble()
             << ", ground " << ground_m;
    }
    // Measured from the recorded height, not the grid's, so that Float32 rounding does not use up
    // the much smaller slack.
    if (position.z < terrainHeight->second.getAsDouble() + relativeHeight_m - 1e-6) {
      return testing::AssertionFailure()
             << "waypoint " << index << " at " << position.z << " m is below ground " << ground_m
             << " + " << relativeHeight_m;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace follow_test
