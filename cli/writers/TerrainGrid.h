// TerrainGrid: the ground of an elevation model over an area, resampled by GDAL (bilinear) into
// a grid of WGS84 longitude/latitude cells, for the pictures: the terrain under a route and a
// hillshade of it. Not for planning: the route was fitted to the model itself.
#pragma once

#include "route/PlannedRoute.h"

#include <optional>
#include <string>
#include <vector>

namespace ribbon::cli {

struct GeoBounds {
  double west_deg = 0.0;
  double south_deg = 0.0;
  double east_deg = 0.0;
  double north_deg = 0.0;
};

class TerrainGrid {
 public:
  // The heights of band 1 of the raster at `path` over `bounds`, in cells of about
  // `cellSize_m` (at most 2048 on a side). PlanningError naming the file when GDAL cannot read
  // or resample it.
  TerrainGrid(const std::string& path, const GeoBounds& bounds, double cellSize_m);

  // Bilinear between the cells' centres; NaN outside the grid or where the model has no data.
  double heightAt(double longitude_deg, double latitude_deg) const;

  // A grey hillshade of the grid (lit from several directions, slopes drawn three times as
  // steep), as PNG bytes, covering bounds().
  std::string hillshadePng() const;

  const GeoBounds& bounds() const { return bounds_; }

 private:
  GeoBounds bounds_;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<float> heights_;  // row by row from the north-west corner; NaN without data
  std::string path_;
};

// The ground under `route` from its plan.elevationModel, over the route's extent and a margin
// of a tenth of it; none without a model or for a route across the antimeridian.
std::optional<TerrainGrid> terrainUnder(const PlannedRoute& route);

}  // namespace ribbon::cli
