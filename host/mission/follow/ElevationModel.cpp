/*
 * Looks up ground heights in a GDAL raster at WGS84 longitude/latitude. The constructor opens the
 * raster, prepares the transforms and measures its pixel size and extent; heightsAt() then takes
 * points through the raster's spatial reference to pixel coordinates and interpolates between four
 * pixels. Pixels come from a tile cache that fills on demand and is kept for the life of the
 * model. Because lookups change that cache, calls on one model must not overlap. Failures are
 * thrown as std::runtime_error with the raster's path.
 */
#include "ElevationModel.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

namespace kv::wen::msn {
namespace {

// Pixels are read and cached in square tiles of this side; 256 x 256 doubles are 512 KiB.
constexpr int kTileSide_px = 256;
// GDAL counts the points of one transformation call in an int; larger lists go in batches.
constexpr std::size_t kTransformBatch = std::size_t{1} << 16;

// The initialiser of a static local runs once, even with several threads, so later calls cost next
// to nothing.
void registerDrivers() {
  static const bool registered = [] {
    GDALAllRegister();
    return true;
  }();
  static_cast<void>(registered);
}

CPLString pointText(double lon_deg, double lat_deg) {
  return CPLString().Printf("(lon %.7f, lat %.7f)", lon_deg, lat_deg);
}

// Callers reset GDAL's error state before the operation, or a message from an earlier failure
// could show up here.
CPLString lastGdalMessage() {
  const char* message = CPLGetLastErrorMsg();
  return message != nullptr && *message != '\0' ? CPLString(message) : CPLString("no reason given");
}

// GDAL's transformations are released through its own function rather than a plain delete.
struct TransformDeleter {
  void operator()(OGRCoordinateTransformation* transform) const {
    OGRCoordinateTransformation::DestroyCT(transform);
  }
};
using TransformPtr = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

}  // namespace

// The state behind raster_. The methods build on each other: open() fills the dataset, band and
// geotransforms, setUpTransforms() reads the dataset, and measure() needs both.
struct ElevationModel::Raster {
  CPLString path;
  GDALDatasetUniquePtr dataset;
  GDALRasterBand* band = nullptr;
  int width_px = 0;
  int height_px = 0;
  // Affine coefficients in GDAL's order: x = g[0] + column * g[1] + row * g[2], and y likewise
  // from g[3] to g[5].
  double pixelToGeo[6] = {};
  double geoToPixel[6] = {};
  // Both null when the raster is in WGS84 longitude/latitude.
  TransformPtr fromWgs84;
  TransformPtr toWgs84;
  bool hasNoData = false;
  // Meaningful only while hasNoData is true.
  double noData = 0.0;
  double scale = 1.0;
  double offset = 0.0;
  // The shorter side of the pixel at the raster's centre, on the ground.
  double pixelSize_m = 0.0;
  // The greatest distance between any two of the raster's corners.
  double span_m = 0.0;

  struct Tile {
    int width_px = 0;
    std::vector<double> values;
  };
  // References to elements of an unordered_map survive a rehash, which is what lets lastTile point
  // into it.
  std::unordered_map<std::int64_t, Tile> tiles;
  // Real keys start at 0, so -1 matches no tile before the first read.
  std::int64_t lastTileKey = -1;
  const Tile* lastTile = nullptr;

  void open();
  void setUpTransforms();
  void measure();
  // WGS84 longitude/latitude of georeferenced points of the raster (in place).
  void toLonLat(std::vector<double>& x, std::vector<double>& y) const;
  const Tile& tileAt(int column, int row);
  double rawPixel(int column, int row);
  // Compares the stored value, before scale and offset; NaN counts as no data even if the band
  // declares no such value.
  bool isNoData(double raw) const { return std::isnan(raw) || (hasNoData && raw == noData); }
  double bilinear(double pixelX, double pixelY, double lon_deg, double lat_deg);
};

void ElevationModel::Raster::open() {
  registerDrivers();
  // Keeps GDAL from printing; the message is still recorded and goes into the exception instead.
  const CPLErrorHandlerPusher quiet(CPLQuietErrorHandler);
  CPLErrorReset();
  dataset.reset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER));
  if (!dataset) {
    throw std::runtime_error("cannot open the elevation model '" + path +
                             "': " + lastGdalMessage());
  }
  if (dataset->GetRasterCount() < 1) {
    throw std::runtime_error("the elevation model '" + path + "' has no raster band");
  }
  // The inverse is needed to get from positions to pixels, so a geotransform that cannot be
  // inverted is refused as well.
  if (dataset->GetGeoTransform(pixelToGeo) != CE_None ||
      !GDALInvGeoTransform(pixelToGeo, geoToPixel)) {
    throw std::runtime_error("the elevation model '" + path +
                             "' has no usable geotransform (it is not georeferenced)");
  }
  band = dataset->GetRasterBand(1);
  width_px = dataset->GetRasterXSize();
  height_px = dataset->GetRasterYSize();
  int flag = 0;
  noData = band->GetNoDataValue(&flag);
  hasNoData = flag != 0;
  // GDAL reports a scale of 1 and an offset of 0 for bands that define none, so bilinear() can
  // apply them unconditionally.
  scale = band->GetScale();
  offset = band->GetOffset();
}

void ElevationModel::Raster::setUpTransforms() {
  const OGRSpatialReference* datasetSrs = dataset->GetSpatialRef();
  if (datasetSrs == nullptr) {
    throw std::runtime_error("the elevation model '" + path + "' has no spatial reference");
  }
  // Works on a copy, as the dataset's own reference is const and the axis order has to be changed.
  OGRSpatialReference rasterSrs(*datasetSrs);
  // Makes x the longitude and y the latitude; without it, a geographic reference may expect
  // latitude first and positions would be swapped.
  rasterSrs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  // Leaves both transforms null, which toLonLat() and heightsAt() take as "coordinates are already
  // longitude/latitude".
  if (rasterSrs.IsSame(&wgs84)) return;

  const CPLErrorHandlerPusher quiet(CPLQuietErrorHandler);
  CPLErrorReset();
  fromWgs84.reset(OGRCreateCoordinateTransformation(&wgs84, &rasterSrs));
  toWgs84.reset(OGRCreateCoordinateTransformation(&rasterSrs, &wgs84));
  if (!fromWgs84 || !toWgs84) {
    throw std::runtime_error(
        "cannot transform WGS84 positions into the spatial reference of the "
        "elevation model '" +
        path + "': " + lastGdalMessage());
  }
}

// All or nothing: a single point that fails to transform throws, since measure() has no use for a
// partial list.
void ElevationModel::Raster::toLonLat(std::vector<double>& x, std::vector<double>& y) const {
  if (!toWgs84) return;
  std::vector<int> transformed(x.size(), FALSE);
  if (!toWgs84->Transform(static_cast<int>(x.size()), x.data(), y.data(), nullptr,
                          transformed.data()) ||
      std::find(transformed.begin(), transformed.end(), FALSE) != transformed.end()) {
    throw std::runtime_error("cannot transform points of the elevation model '" + path +
                             "' to WGS84");
  }
}

// The order of the points is fixed by the index use below: 0 to 2 are the centre pixel's corner
// and its two neighbours, 3 to 6 the raster's corners.
void ElevationModel::Raster::measure() {
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  const auto geoOf = [this](double column, double row, std::vector<double>& x,
                            std::vector<double>& y) {
    double geoX = 0.0;
    double geoY = 0.0;
    GDALApplyGeoTransform(pixelToGeo, column, row, &geoX, &geoY);
    x.push_back(geoX);
    y.push_back(geoY);
  };
  const auto distance_m = [&geodesic](const std::vector<double>& x, const std::vector<double>& y,
                                      std::size_t a, std::size_t b) {
    double s12_m = 0.0;
    // Geodesic::Inverse takes latitude before longitude, hence y ahead of x.
    geodesic.Inverse(y[a], x[a], y[b], x[b], s12_m);
    return s12_m;
  };

  // The centre pixel's corner and its neighbours across and down.
  std::vector<double> x;
  std::vector<double> y;
  // Rounding down keeps the pixel inside the raster: a width of 5 gives columns 2 to 3, a width of
  // 1 gives 0 to 1.
  const double centreColumn = std::floor(width_px / 2.0);
  const double centreRow = std::floor(height_px / 2.0);
  geoOf(centreColumn, centreRow, x, y);
  geoOf(centreColumn + 1.0, centreRow, x, y);
  geoOf(centreColumn, centreRow + 1.0, x, y);
  // The four corners of the raster.
  geoOf(0.0, 0.0, x, y);
  geoOf(width_px, 0.0, x, y);
  geoOf(0.0, height_px, x, y);
  geoOf(width_px, height_px, x, y);
  toLonLat(x, y);

  pixelSize_m = std::min(distance_m(x, y, 0, 1), distance_m(x, y, 0, 2));
  // The negated comparison catches NaN along with zero.
  if (!(pixelSize_m > 0.0) || !std::isfinite(pixelSize_m)) {
    throw std::runtime_error("the elevation model '" + path + "' has pixels of no size");
  }
  // Goes through the six pairs of corners, as the longest distance need not be a diagonal.
  for (std::size_t a = 3; a < 7; ++a) {
    for (std::size_t b = a + 1; b < 7; ++b) span_m = std::max(span_m, distance_m(x, y, a, b));
  }
}

// Numbers tiles row by row. In a raster 600 pixels wide there are 3 tiles across, so pixel (520,
// 300) falls in tile column 2, row 1, key 5, and that tile is 600 - 512 = 88 pixels wide. Column
// and row must lie inside the raster.
const ElevationModel::Raster::Tile& ElevationModel::Raster::tileAt(int column, int row) {
  const int tileColumn = column / kTileSide_px;
  const int tileRow = row / kTileSide_px;
  const int tilesAcross = (width_px + kTileSide_px - 1) / kTileSide_px;
  const std::int64_t key = static_cast<std::int64_t>(tileRow) * tilesAcross + tileColumn;
  // Neighbouring lookups mostly hit the same tile, so this saves the hash search.
  if (key == lastTileKey) return *lastTile;

  auto [entry, isNew] = tiles.try_emplace(key);
  Tile& tile = entry->second;
  if (isNew) {
    const int x0 = tileColumn * kTileSide_px;
    const int y0 = tileRow * kTileSide_px;
    tile.width_px = std::min(kTileSide_px, width_px - x0);
    const int tileHeight_px = std::min(kTileSide_px, height_px - y0);
    tile.values.resize(static_cast<std::size_t>(tile.width_px) * tileHeight_px);
    const CPLErrorHandlerPusher quiet(CPLQuietErrorHandler);
    CPLErrorReset();
    if (band->RasterIO(GF_Read, x0, y0, tile.width_px, tileHeight_px, tile.values.data(),
                       tile.width_px, tileHeight_px, GDT_Float64, 0, 0, nullptr) != CE_None) {
      // Removes the entry just added; otherwise the next call would find it, skip the read and use
      // unread values.
      tiles.erase(entry);
      throw std::runtime_error("cannot read the elevation model '" + path +
                               "': " + lastGdalMessage());
    }
  }
  // Set after a successful read, so the shortcut above cannot lead to a tile that was erased.
  lastTileKey = key;
  lastTile = &tile;
  return tile;
}

// Rows are packed to the tile's own width, which is smaller at the right edge: pixel (520, 300) in
// the 88-pixel-wide tile has index 44 * 88 + 8 = 3880.
double ElevationModel::Raster::rawPixel(int column, int row) {
  const Tile& tile = tileAt(column, row);
  const std::size_t index = static_cast<std::size_t>(row % kTileSide_px) * tile.width_px +
                            static_cast<std::size_t>(column % kTileSide_px);
  return tile.values[index];
}

// Blends the four pixels whose centres surround the position. The longitude and latitude serve the
// error messages alone.
double ElevationModel::Raster::bilinear(double pixelX, double pixelY, double lon_deg,
                                        double lat_deg) {
  // The raster's outer edges count as inside, and the negated form turns NaN coordinates away.
  if (!(pixelX >= 0.0 && pixelX <= width_px && pixelY >= 0.0 && pixelY <= height_px)) {
    throw std::runtime_error("no ground height at " + pointText(lon_deg, lat_deg) +
                             ": the point lies outside the elevation model '" + path + "'");
  }
  // Pixel centres sit at half-integer pixel coordinates.
  const double u = std::clamp(pixelX - 0.5, 0.0, width_px - 1.0);
  const double v = std::clamp(pixelY - 0.5, 0.0, height_px - 1.0);
  // Holding the first column at width - 2 leaves room for its neighbour. At width 100, pixelX 99.8
  // clamps to u = 99, column0 is 98 and fu is 1, so column 99 gets the full weight. The max()
  // covers a raster one pixel wide.
  const int column0 = std::max(0, std::min(static_cast<int>(u), width_px - 2));
  const int row0 = std::max(0, std::min(static_cast<int>(v), height_px - 2));
  const int column1 = std::min(column0 + 1, width_px - 1);
  const int row1 = std::min(row0 + 1, height_px - 1);
  // With a single column both samples are the same pixel, and the weight goes to the first.
  const double fu = column1 == column0 ? 0.0 : u - column0;
  const double fv = row1 == row0 ? 0.0 : v - row0;

  const double weights[4] = {(1.0 - fu) * (1.0 - fv), fu * (1.0 - fv), (1.0 - fu) * fv, fu * fv};
  const double raws[4] = {rawPixel(column0, row0), rawPixel(column1, row0), rawPixel(column0, row1),
                          rawPixel(column1, row1)};
  double sum = 0.0;
  for (int k = 0; k < 4; ++k) {
    // A no-data pixel that contributes nothing must not fail the lookup, as when the point sits
    // exactly on a valid pixel's centre.
    if (weights[k] == 0.0) continue;
    if (isNoData(raws[k])) {
      throw std::runtime_error("no ground height at " + pointText(lon_deg, lat_deg) +
                               ": the elevation model '" + path + "' has no data there");
    }
    sum += weights[k] * raws[k];
  }
  // The weights add up to 1, so scaling the blend equals blending scaled heights.
  return sum * scale + offset;
}

ElevationModel::ElevationModel(const CPLString& path) : raster_(std::make_unique<Raster>()) {
  raster_->path = path;
  raster_->open();
  raster_->setUpTransforms();
  raster_->measure();
}

// Defined here, where Raster is a complete type, as the destruction of raster_ requires.
ElevationModel::~ElevationModel() = default;

const CPLString& ElevationModel::path() const { return raster_->path; }
double ElevationModel::pixelSize_m() const { return raster_->pixelSize_m; }
double ElevationModel::span_m() const { return raster_->span_m; }

// Returns one height per point, in the order given. The first point without a height throws, so
// there is no partial result.
std::vector<double> ElevationModel::heightsAt(const std::vector<qel::Coordinate>& points) {
  std::vector<double> heights_m;
  heights_m.reserve(points.size());
  std::vector<double> x;
  std::vector<double> y;
  std::vector<int> transformed;
  // For 100000 points this makes two batches, of 65536 and 34464.
  for (std::size_t first = 0; first < points.size(); first += kTransformBatch) {
    const std::size_t last = std::min(points.size(), first + kTransformBatch);
    x.clear();
    y.clear();
    for (std::size_t i = first; i < last; ++i) {
      x.push_back(points[i].x);
      y.push_back(points[i].y);
    }
    // Preset to success, so the points pass when no transform is needed.
    transformed.assign(x.size(), TRUE);
    if (raster_->fromWgs84) {
      const CPLErrorHandlerPusher quiet(CPLQuietErrorHandler);
      raster_->fromWgs84->Transform(static_cast<int>(x.size()), x.data(), y.data(), nullptr,
                                    transformed.data());
    }
    for (std::size_t k = 0; k < x.size(); ++k) {
      // x and y were overwritten by the transform, so messages use the caller's original position.
      const qel::Coordinate& point = points[first + k];
      if (!transformed[k]) {
        throw std::runtime_error("no ground height at " + pointText(point.x, point.y) +
                                 ": the point cannot be transformed into the spatial reference "
                                 "of the elevation model '" +
                                 raster_->path + "'");
      }
      double pixelX = 0.0;
      double pixelY = 0.0;
      GDALApplyGeoTransform(raster_->geoToPixel, x[k], y[k], &pixelX, &pixelY);
      heights_m.push_back(raster_->bilinear(pixelX, pixelY, point.x, point.y));
    }
  }
  return heights_m;
}

}  // namespace kv::wen::msn
