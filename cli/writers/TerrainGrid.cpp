/*
 * Reads an elevation model into a small grid of heights, which can then be asked for a height at a
 * position or drawn as a shaded relief. terrainUnder picks the bounds and cell size for a route;
 * the constructor has GDAL resample the model to longitude and latitude over those bounds and
 * keeps only the heights, so heightAt and hillshadePng do not open the file again. Heights lie row
 * by row from north to south, and cells without data are NaN. GDAL failures become a PlanningError
 * that names the file.
 */
#include "writers/TerrainGrid.h"

#include "base/CliError.h"
#include "base/DiagnosticsCapture.h"
#include "writers/NumberText.h"

#include <gdal_priv.h>
#include <gdal_utils.h>

#include <cpl_string.h>
#include <cpl_vsi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

namespace ribbon::cli {
namespace {

constexpr double metresPerDegree = 111195.0;  // along a meridian, on a sphere of the mean radius

// GDAL's argument list for its utilities, freed when it goes.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) list_.AddString(argument.c_str());
  }
  char** list() { return list_.List(); }

 private:
  CPLStringList list_;
};

[[noreturn]] void fail(const std::string& path, const std::string& what,
                       const DiagnosticsCapture& capture) {
  // Read while the caller's capture is still alive. The function does not return, so callers carry
  // on without an else branch.
  const std::string reason = capture.lastProblem();
  throw PlanningError(path + ": " + what + (reason.empty() ? "" : ": " + reason));
}

struct Extent {
  double width_m = 0.0;
  double height_m = 0.0;
};

// The east-west extent of `bounds` at its middle latitude and its north-south extent.
Extent extentOf(const GeoBounds& bounds) {
  // Meridians draw together towards the poles: at 60 degrees north, 0.01 degrees are about 1112 m
  // north-south but only 556 m east-west.
  const double middle_rad = (bounds.south_deg + bounds.north_deg) / 2.0 * std::numbers::pi / 180.0;
  return {(bounds.east_deg - bounds.west_deg) * metresPerDegree * std::cos(middle_rad),
          (bounds.north_deg - bounds.south_deg) * metresPerDegree};
}

std::string uniqueMemoryPath(const char* extension) {
  // /vsimem/ is shared by the whole process, so the atomic counter gives each call its own name,
  // also across threads.
  static std::atomic<unsigned long> next{0};
  return "/vsimem/ribbon-terrain-" + std::to_string(next++) + extension;
}

}  // namespace

TerrainGrid::TerrainGrid(const std::string& path, const GeoBounds& bounds, double cellSize_m)
    : bounds_(bounds), path_(path) {
  const DiagnosticsCapture capture;
  GDALAllRegister();
  const GDALDatasetUniquePtr source(
      GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
  if (!source) fail(path, "cannot open the elevation model", capture);
  const Extent extent = extentOf(bounds);
  // At least 2, because heightAt interpolates between two neighbours each way. At most 2048, which
  // limits the heights to 16 MiB; cells then become larger than cellSize_m.
  columns_ = std::clamp(static_cast<int>(std::ceil(extent.width_m / cellSize_m)), 2, 2048);
  rows_ = std::clamp(static_cast<int>(std::ceil(extent.height_m / cellSize_m)), 2, 2048);
  // -te takes west, south, east, north, and -ts fixes the size so that it matches heights_. With
  // -dstnodata nan, ground that the model does not cover is marked as unknown instead of looking
  // like a height of 0.
  Arguments arguments({"-of", "MEM", "-ot", "Float32", "-t_srs", "EPSG:4326", "-te",
                       fixedText(bounds.west_deg, 9), fixedText(bounds.south_deg, 9),
                       fixedText(bounds.east_deg, 9), fixedText(bounds.north_deg, 9), "-ts",
                       std::to_string(columns_), std::to_string(rows_), "-r", "bilinear",
                       "-dstnodata", "nan"});
  GDALWarpAppOptions* options = GDALWarpAppOptionsNew(arguments.list(), nullptr);
  if (options == nullptr) fail(path, "cannot resample the elevation model", capture);
  GDALDatasetH sources[] = {GDALDataset::ToHandle(source.get())};
  const GDALDatasetUniquePtr grid(
      GDALDataset::FromHandle(GDALWarp("", nullptr, 1, sources, options, nullptr)));
  // Freed before the result is tested, because fail() throws and would skip it.
  GDALWarpAppOptionsFree(options);
  if (!grid) fail(path, "cannot resample the elevation model", capture);
  heights_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
  if (grid->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, columns_, rows_, heights_.data(), columns_,
                                       rows_, GDT_Float32, 0, 0, nullptr) != CE_None) {
    fail(path, "cannot read the elevation model", capture);
  }
}

// Interpolates between the four nearest cell centres. The result is NaN outside the outermost
// centres, that is, from half a cell inside the bounds outwards.
double TerrainGrid::heightAt(double longitude_deg, double latitude_deg) const {
  const double cellWidth = (bounds_.east_deg - bounds_.west_deg) / columns_;
  const double cellHeight = (bounds_.north_deg - bounds_.south_deg) / rows_;
  // Heights belong to cell centres, hence the half. With the west edge at 10.0 and cells 0.001
  // wide, 10.0025 gives column 2.0, exactly the third centre, and 10.003 gives 2.5, halfway to the
  // fourth.
  const double column = (longitude_deg - bounds_.west_deg) / cellWidth - 0.5;
  const double row = (bounds_.north_deg - latitude_deg) / cellHeight - 0.5;
  // Written as a negated "inside" so that a NaN position, for which every comparison is false, is
  // turned away too.
  if (!(column >= 0.0 && row >= 0.0 && column <= columns_ - 1 && row <= rows_ - 1)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // On the last centre the column would have no right-hand neighbour; stepping back one makes u =
  // 1 and reads the same height.
  const int c = std::min(static_cast<int>(column), columns_ - 2);
  const int r = std::min(static_cast<int>(row), rows_ - 2);
  const double u = column - c;
  const double v = row - r;
  const auto at = [&](int cc, int rr) {
    return static_cast<double>(
        heights_[static_cast<std::size_t>(rr) * static_cast<std::size_t>(columns_) +
                 static_cast<std::size_t>(cc)]);
  };
  // One NaN among the four makes the result NaN, even at weight 0.
  return (1 - v) * ((1 - u) * at(c, r) + u * at(c + 1, r)) +
         v * ((1 - u) * at(c, r + 1) + u * at(c + 1, r + 1));
}

std::string TerrainGrid::hillshadePng() const {
  const DiagnosticsCapture capture;
  GDALDriver* mem = GetGDALDriverManager()->GetDriverByName("MEM");
  GDALDriver* png = GetGDALDriverManager()->GetDriverByName("PNG");
  if (mem == nullptr || png == nullptr) throw PlanningError(path_ + ": this GDAL cannot draw PNG");
  const GDALDatasetUniquePtr grid(mem->Create("", columns_, rows_, 1, GDT_Float32, nullptr));
  // Origin at the north-west corner, with a negative row step because the rows run southwards.
  double transform[6] = {bounds_.west_deg,
                         (bounds_.east_deg - bounds_.west_deg) / columns_,
                         0.0,
                         bounds_.north_deg,
                         0.0,
                         -(bounds_.north_deg - bounds_.south_deg) / rows_};
  grid->SetGeoTransform(transform);
  GDALRasterBand* band = grid->GetRasterBand(1);
  band->SetNoDataValue(std::numeric_limits<double>::quiet_NaN());
  // RasterIO takes a pointer to non-const data even for writing, and this method is const, so it
  // hands over a copy.
  std::vector<float> heights = heights_;
  if (band->RasterIO(GF_Write, 0, 0, columns_, rows_, heights.data(), columns_, rows_, GDT_Float32,
                     0, 0, nullptr) != CE_None) {
    fail(path_, "cannot shade the elevation model", capture);
  }
  // Degrees of latitude to metres, so that slopes come out right north-south.
  // Slopes drawn three times as steep as they are, so that gentle ground still shows.
  Arguments arguments(
      {"-of", "MEM", "-compute_edges", "-multidirectional", "-z", "3", "-s", "111195"});
  GDALDEMProcessingOptions* options = GDALDEMProcessingOptionsNew(arguments.list(), nullptr);
  if (options == nullptr) fail(path_, "cannot shade the elevation model", capture);
  const GDALDatasetUniquePtr shade(GDALDataset::FromHandle(GDALDEMProcessing(
      "", GDALDataset::ToHandle(grid.get()), "hillshade", nullptr, options, nullptr)));
  GDALDEMProcessingOptionsFree(options);
  if (!shade) fail(path_, "cannot shade the elevation model", capture);
  const std::string memoryPath = uniqueMemoryPath(".png");
  GDALDatasetUniquePtr written(
      png->CreateCopy(memoryPath.c_str(), shade.get(), FALSE, nullptr, nullptr, nullptr));
  if (!written) fail(path_, "cannot write the hillshade", capture);
  // Closing the dataset finishes the PNG; the memory file must not be read before.
  written.reset();
  vsi_l_offset size = 0;
  // TRUE hands the buffer over and removes the file from /vsimem/, so it is freed here with
  // CPLFree once copied. A side file with metadata, if GDAL wrote one, is removed separately.
  GByte* bytes = VSIGetMemFileBuffer(memoryPath.c_str(), &size, TRUE);
  std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  CPLFree(bytes);
  VSIUnlink((memoryPath + ".aux.xml").c_str());
  return image;
}

std::optional<TerrainGrid> terrainUnder(const PlannedRoute& route) {
  if (route.elevationModel.empty() || route.waypoints.empty()) return std::nullopt;
  GeoBounds bounds{route.waypoints.front().longitude_deg, route.waypoints.front().latitude_deg,
                   route.waypoints.front().longitude_deg, route.waypoints.front().latitude_deg};
  for (const RouteWaypoint& point : route.waypoints) {
    bounds.west_deg = std::min(bounds.west_deg, point.longitude_deg);
    bounds.east_deg = std::max(bounds.east_deg, point.longitude_deg);
    bounds.south_deg = std::min(bounds.south_deg, point.latitude_deg);
    bounds.north_deg = std::max(bounds.north_deg, point.latitude_deg);
  }
  // A route across the 180th meridian, say from 179.9 to -179.9, seems to span 359.8 degrees; it
  // gets no terrain instead of a grid round the globe.
  if (bounds.east_deg - bounds.west_deg > 180.0) return std::nullopt;
  // A tenth of the span on each side, but at least 0.002 degrees (about 222 m of latitude), so
  // that even a single waypoint gets bounds with an area.
  const double marginX = std::max((bounds.east_deg - bounds.west_deg) / 10.0, 0.002);
  const double marginY = std::max((bounds.north_deg - bounds.south_deg) / 10.0, 0.002);
  bounds = {bounds.west_deg - marginX, bounds.south_deg - marginY, bounds.east_deg + marginX,
            bounds.north_deg + marginY};
  const Extent extent = extentOf(bounds);
  const double span_m = std::max(extent.width_m, extent.height_m);
  // About 1500 cells along the longer side, none finer than 5 m: 30 km gives cells of 20 m, while
  // 3 km stops at 5 m with 600 cells.
  return TerrainGrid(route.elevationModel, bounds, std::max(span_m / 1500.0, 5.0));
}

}  // namespace ribbon::cli
