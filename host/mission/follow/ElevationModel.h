// ElevationModel: ground heights from a raster that GDAL opens (GeoTIFF, SRTM .hgt, VRT, ...),
// for the terrain-following operations. Internal to the mission library.
//
// Band 1 holds the heights in metres (its scale and offset applied). Positions are WGS84
// longitude/latitude in degrees; they are transformed into the raster's spatial reference when
// that is not WGS84 longitude/latitude itself (both sides in longitude-first axis order).
// Heights are bilinear between pixel centres; within half a pixel of the raster's edge the edge
// pixels are used. Pixels are read in tiles that stay cached for the model's lifetime, so a
// route reads each part of the raster once. Not for use from several threads at once.
#pragma once

#include <cpl_string.h>

#include <memory>
#include <vector>

#include "kv/wen/qel/Coordinate.h"

namespace kv::wen::msn {

class ElevationModel {
 public:
  // Opens the raster at `path`. std::runtime_error naming the path when GDAL cannot open it, or
  // it has no band, no geotransform or no spatial reference, or WGS84 positions cannot be
  // transformed into its spatial reference.
  explicit ElevationModel(const CPLString& path);
  ~ElevationModel();
  ElevationModel(const ElevationModel&) = delete;
  ElevationModel& operator=(const ElevationModel&) = delete;

  const CPLString& path() const;

  // The shorter side of a pixel at the raster's centre, metres.
  double pixelSize_m() const;

  // The longest geodesic between two corners of the raster, metres: no straight leg between
  // two points of the model is much longer.
  double span_m() const;

  // Ground height in metres under each point (x longitude, y latitude; z and w unused), in
  // order. std::runtime_error naming the point (lon, lat) and the file when a point lies
  // outside the raster, or a pixel that its height depends on holds no data (the band's
  // no-data value or NaN).
  std::vector<double> heightsAt(const std::vector<qel::Coordinate>& points);

 private:
  struct Raster;
  std::unique_ptr<Raster> raster_;
};

}  // namespace kv::wen::msn
