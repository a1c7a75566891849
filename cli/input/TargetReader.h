// TargetReader: reads target lines from any vector file GDAL opens (GeoJSON, KML, GPX,
// GeoPackage, Shapefile, ...). A line feature is one whose geometry is a line, a multi-line or a
// polygon; a multi-line is used only when it has one part and a polygon only when it has no
// inner ring (its exterior ring is then the line); curves are approximated by lines. Input in
// another spatial reference is reprojected to WGS84 longitude/latitude; heights (z) are kept as
// they are, and are NaN for a 2D geometry. A usable line has at least two distinct vertices and
// finite coordinates with longitude in [-180, 180], latitude in [-90, 90] and height (when given)
// within +-100 km. The target must be a regular file or a folder (a pipe or device is refused).
#pragma once

#include "kv/wen/qel/Coordinate.h"

#include <cpl_port.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ribbon::cli {

struct TargetLine {
  std::vector<kv::wen::qel::Coordinate>
      vertices;  // x longitude, y latitude (degrees), z metres or NaN
  GIntBig featureId = -1;
  std::string layerName;
};

// Which line to read. Without a layer, the first layer that holds a line feature is used; the
// layer is found by name, else by its 0-based index when the text is a number.
struct TargetSelection {
  std::optional<std::string> layer;
  std::optional<GIntBig> featureId;
};

// One line feature of a layer: its usable line, or what makes it unusable.
struct CandidateLine {
  GIntBig featureId = -1;
  std::optional<TargetLine> line;
  std::string problem;  // one line naming the file and feature
};

// The target line: feature `selection.featureId` of the layer, or its first line feature.
// InputError naming the file, layer or feature for a missing or unreadable file, no line
// feature, an ambiguous or unusable line.
TargetLine readTargetLine(const std::filesystem::path& file, const TargetSelection& selection);

// Every line feature of a layer, read one at a time in file order, each with its line or its
// problem, so that the first lines can be planned while the rest are read. One thread at a
// time may use a reader.
class LineFeatureReader {
 public:
  // Opens the file and chooses the layer as readTargetLine does. InputError when the file
  // cannot be read or the layer holds no line feature.
  LineFeatureReader(const std::filesystem::path& file, const std::optional<std::string>& layer);
  ~LineFeatureReader();
  LineFeatureReader(const LineFeatureReader&) = delete;
  LineFeatureReader& operator=(const LineFeatureReader&) = delete;

  // The layer's features, lines or not: at least as many as next() returns.
  GIntBig featureCount();
  // Whether the layer's feature `featureId` is a line feature. Only before the first next():
  // some drivers move their reading position to look a feature up.
  bool isLineFeature(GIntBig featureId);
  // The next line feature, or none after the last.
  std::optional<CandidateLine> next();

 private:
  struct Layer;
  std::unique_ptr<Layer> layer_;
};

}  // namespace ribbon::cli
