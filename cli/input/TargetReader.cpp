/*
 * Reads target lines from vector data through GDAL and returns them as WGS84 longitude/latitude
 * vertices that keep the input's heights. A file is opened, a layer chosen, and a LayerReader
 * takes each feature through the same steps: approximate curves, find the single line, copy the
 * vertices, reproject, validate. readTargetLine returns one line or throws, whereas
 * LineFeatureReader walks a layer and hands back unusable features together with their problem.
 * Layers belong to the open dataset and have one shared read position, so the dataset must outlive
 * whatever uses them and a sequential read has to start with a reset.
 */
#include "input/TargetReader.h"

#include "base/CliError.h"
#include "base/DiagnosticsCapture.h"
#include "base/MessageNumber.h"

#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace ribbon::cli {
namespace {

using kv::wen::qel::Coordinate;

// Far beyond any ground or flight height, and small enough that heights derived from it (plus
// the relative height) stay finite.
constexpr double kHighestTargetHeight_m = 1.0e5;

// Paths beginning with "/vsi" belong to GDAL's virtual file systems, such as /vsizip/.
// std::filesystem does not know them, so openVector leaves their checking to GDAL. Searching
// backwards from position 0 tests the beginning of the path alone.
bool isRealFile(const std::filesystem::path& file) { return file.string().rfind("/vsi", 0) != 0; }

// The returned pointer owns the dataset; when it goes, the layers obtained from it go too.
GDALDatasetUniquePtr openVector(const std::filesystem::path& file) {
  if (isRealFile(file)) {
    std::error_code error;
    // This overload reports failure through the error code instead of throwing, so a failed lookup
    // ends in the InputError below.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) throw InputError(file.string() + ": no such file");
    // A pipe or a device would be read without end (or once, unlike what GDAL needs).
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status)) {
      throw InputError(file.string() +
                       ": not a regular file (the target must be a file or a "
                       "folder of vector data)");
    }
  }
  // Set up before the open call, so that lastProblem can supply the reason for a failure.
  DiagnosticsCapture capture;
  GDALDatasetUniquePtr dataset(
      GDALDataset::Open(file.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  if (!dataset) {
    const std::string reason = capture.lastProblem();
    throw InputError(file.string() + ": cannot read it as vector data" +
                     (reason.empty() ? "" : ": " + reason));
  }
  return dataset;
}

std::string layerNames(GDALDataset& dataset) {
  std::string names;
  for (int i = 0; i < dataset.GetLayerCount(); ++i) {
    names += (i == 0 ? "" : ", ") + std::string(dataset.GetLayer(i)->GetName());
  }
  return names.empty() ? "none" : names;
}

// Geometry classes that count as line features (possibly ambiguous ones).
bool isLineLike(const OGRGeometry* geometry) {
  // A feature may lack a geometry altogether; it then does not count as a line.
  if (geometry == nullptr) return false;
  // Flattening drops the Z and M variants, so a line with heights is classed like one without.
  const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
  // Wider than what singleLine accepts. A multi-line of two parts passes here and is refused there
  // with a reason, where leaving it out would make the search move silently to the next feature.
  return OGR_GT_IsCurve(type) || OGR_GT_IsSubClassOf(type, wkbMultiCurve) ||
         OGR_GT_IsSurface(type) || OGR_GT_IsSubClassOf(type, wkbMultiSurface);
}

// Turns features of one layer into target lines. The transformation is prepared once, on
// construction, and reused for each feature; construction throws InputError when there is none to
// WGS84. The layer is held by reference and must stay open.
class LayerReader {
 public:
  LayerReader(const std::filesystem::path& file, OGRLayer& layer) : file_(file), layer_(layer) {
    prepareTransformation();
  }

  std::string featureName(GIntBig featureId) const {
    return file_.string() + ": layer " + layer_.GetName() + ", feature " +
           std::to_string(featureId);
  }

  CandidateLine candidate(OGRFeature& feature) const {
    CandidateLine result;
    result.featureId = feature.GetFID();
    // A feature that cannot be used becomes a result with a problem text and no line, so a caller
    // walking the layer can go on to the next one. Exceptions other than InputError pass through.
    try {
      result.line = lineOf(feature);
    } catch (const InputError& error) {
      result.problem = error.what();
    }
    return result;
  }

 private:
  TargetLine lineOf(OGRFeature& feature) const {
    const std::string name = featureName(feature.GetFID());
    const OGRGeometry* geometry = feature.GetGeometryRef();
    if (geometry == nullptr || geometry->IsEmpty()) {
      throw InputError(name + ": the feature has no geometry");
    }
    // Curves are approximated by lines; a linear geometry is read where it is.
    std::unique_ptr<OGRGeometry> linearised;
    // getLinearGeometry returns a new geometry that the caller owns. It has to live until the
    // vertices are copied, because line points into it or into the feature.
    if (geometry->hasCurveGeometry(TRUE)) linearised.reset(geometry->getLinearGeometry());
    const OGRLineString* line = singleLine(linearised ? *linearised : *geometry, name);
    TargetLine target;
    target.featureId = feature.GetFID();
    target.layerName = layer_.GetName();
    const bool hasHeights = line->Is3D();
    target.vertices.reserve(static_cast<std::size_t>(line->getNumPoints()));
    for (int i = 0; i < line->getNumPoints(); ++i) {
      Coordinate vertex;
      vertex.x = line->getX(i);
      vertex.y = line->getY(i);
      // A line without heights leaves z at the default of Coordinate.
      if (hasHeights) vertex.z = line->getZ(i);
      target.vertices.push_back(vertex);
    }
    // Reprojection comes before validation because the limits there are in degrees: an easting of
    // 500000 m would fail the longitude test.
    reproject(target.vertices, name);
    validate(target.vertices, name);
    return target;
  }

  // The one line a geometry stands for, or InputError when it is not unambiguous.
  static const OGRLineString* singleLine(const OGRGeometry& geometry, const std::string& name) {
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    // The result points into the given geometry and is not owned by the caller.
    if (type == wkbLineString) return geometry.toLineString();
    if (type == wkbMultiLineString) {
      const OGRMultiLineString* multi = geometry.toMultiLineString();
      // Joining several parts would need a guess about their order and direction, so two or more
      // are refused.
      if (multi->getNumGeometries() != 1) {
        throw InputError(name + ": a multi-line of " + std::to_string(multi->getNumGeometries()) +
                         " parts; only a multi-line of one part is used as a target line");
      }
      return multi->getGeometryRef(0);
    }
    if (type == wkbPolygon || type == wkbMultiPolygon) {
      const OGRPolygon* polygon = nullptr;
      if (type == wkbMultiPolygon) {
        const OGRMultiPolygon* multi = geometry.toMultiPolygon();
        if (multi->getNumGeometries() != 1) {
          throw InputError(name + ": a multi-polygon of " +
                           std::to_string(multi->getNumGeometries()) +
                           " parts has no single line to plan along");
        }
        polygon = multi->getGeometryRef(0);
      } else {
        polygon = geometry.toPolygon();
      }
      if (polygon->getNumInteriorRings() > 0) {
        throw InputError(name + ": a polygon with " +
                         std::to_string(polygon->getNumInteriorRings()) +
                         " inner ring(s); only a polygon with just an exterior ring is used "
                         "(as its ring)");
      }
      // The ring ends where it began, which validate allows. It exists because lineOf has already
      // refused empty geometries.
      return polygon->getExteriorRing();
    }
    throw InputError(name + ": a " +
                     std::string(OGRGeometryTypeToName(geometry.getGeometryType())) +
                     " is not a line");
  }

  void prepareTransformation() {
    const OGRSpatialReference* source = layer_.GetSpatialRef();
    if (source == nullptr) return;  // no spatial reference: taken as WGS84 longitude/latitude
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    // Makes x the longitude and y the latitude on both sides. The authority's order for WGS84 puts
    // latitude first, which would swap the two.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // The layer's own reference is const and stays as it is; the axis order is set on a copy.
    OGRSpatialReference sourceTraditional(*source);
    sourceTraditional.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const char* criteria[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=NO", nullptr};
    // Coordinates already in WGS84 are used unchanged. transformation_ then stays null, which is
    // what reproject tests.
    if (sourceTraditional.IsGeographic() && sourceTraditional.IsSame(&wgs84, criteria)) return;
    DiagnosticsCapture capture;
    transformation_.reset(OGRCreateCoordinateTransformation(&sourceTraditional, &wgs84));
    if (!transformation_) {
      // A reference may have no name, and adding a null pointer to a string is undefined.
      const char* sourceName = source->GetName();
      throw InputError(file_.string() + ": layer " + layer_.GetName() + ": cannot reproject from " +
                       (sourceName != nullptr ? sourceName : "its SRS") + " to WGS84" +
                       (capture.lastProblem().empty() ? "" : ": " + capture.lastProblem()));
    }
  }

  // Longitude and latitude only: the heights stay those of the input.
  void reproject(std::vector<Coordinate>& vertices, const std::string& name) const {
    if (!transformation_) return;
    std::vector<double> x;
    std::vector<double> y;
    for (const Coordinate& vertex : vertices) {
      x.push_back(vertex.x);
      y.push_back(vertex.y);
    }
    // Starts at 0, so a vertex the transformation does not mark as done counts as failed.
    std::vector<int> success(vertices.size(), 0);
    DiagnosticsCapture capture;
    // The null argument stands for the heights, which are not passed. The overall result is not
    // used: the flag of each vertex decides, so the message can name the first one that failed,
    // counted from 0.
    transformation_->Transform(static_cast<int>(vertices.size()), x.data(), y.data(), nullptr,
                               success.data());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      if (success[i] == 0) {
        throw InputError(name + ": vertex " + std::to_string(i) +
                         " cannot be reprojected to WGS84");
      }
      vertices[i].x = x[i];
      vertices[i].y = y[i];
    }
  }

  static void validate(const std::vector<Coordinate>& vertices, const std::string& name) {
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const Coordinate& v = vertices[i];
      // Composed only for a message: a long line has hundreds of thousands of vertices.
      const auto where = [&] { return name + ": vertex " + std::to_string(i); };
      // Must precede the limits, because comparisons with NaN are false and it would pass them.
      // For the height just infinity is refused; a NaN height gets through here and through the
      // limit below.
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || std::isinf(v.z)) {
        throw InputError(where() + " has a non-finite coordinate");
      }
      if (std::abs(v.x) > 180.0) {
        throw InputError(where() + " has longitude " + messageNumber(v.x, 10) +
                         ", outside [-180, 180]");
      }
      if (std::abs(v.y) > 90.0) {
        throw InputError(where() + " has latitude " + messageNumber(v.y, 10) +
                         ", outside [-90, 90]");
      }
      if (std::abs(v.z) > kHighestTargetHeight_m) {
        throw InputError(where() + " has height " + messageNumber(v.z, 10) + " m, outside [-" +
                         messageNumber(kHighestTargetHeight_m, 10) + ", " +
                         messageNumber(kHighestTargetHeight_m, 10) + "] m");
      }
    }
    // Each vertex is compared exactly with the first, in longitude and latitude alone. Two
    // vertices at one position with different heights are therefore no line, while a closed ring
    // passes as soon as one vertex lies elsewhere.
    const auto differs = [&](const Coordinate& v) {
      return v.x != vertices.front().x || v.y != vertices.front().y;
    };
    if (vertices.empty() || std::none_of(vertices.begin(), vertices.end(), differs)) {
      throw InputError(name + ": the line has fewer than two distinct vertices");
    }
  }

  const std::filesystem::path file_;
  OGRLayer& layer_;
  std::unique_ptr<OGRCoordinateTransformation> transformation_;
};

OGRLayer& namedLayer(GDALDataset& dataset, const std::filesystem::path& file,
                     const std::string& wanted) {
  // A name takes precedence over a number, so a layer actually called "2" is found before the
  // third layer is.
  if (OGRLayer* layer = dataset.GetLayerByName(wanted.c_str())) return *layer;
  // An empty text is excluded by hand, since all_of is true for it and std::stoi would throw.
  const bool isIndex = !wanted.empty() && std::all_of(wanted.begin(), wanted.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
  // At most five digits, so std::stoi cannot overflow. Indices start at 0: "2" is the third layer.
  if (isIndex && wanted.size() < 6 && std::stoi(wanted) < dataset.GetLayerCount()) {
    return *dataset.GetLayer(std::stoi(wanted));
  }
  throw InputError(file.string() + ": no layer \"" + wanted + "\" (layers: " + layerNames(dataset) +
                   ")");
}

// The layer's first line feature in file order, or none.
std::unique_ptr<OGRFeature> firstLineFeature(OGRLayer& layer) {
  // Leaves the layer's read position just behind the feature it returns, or at the end. Whoever
  // reads on sequentially must reset first.
  layer.ResetReading();
  while (std::unique_ptr<OGRFeature> feature{layer.GetNextFeature()}) {
    if (isLineLike(feature->GetGeometryRef())) return feature;
  }
  return nullptr;
}

bool holdsLineFeature(OGRLayer& layer) { return firstLineFeature(layer) != nullptr; }

// The layer chosen as `wanted` names it, else the first that holds a line feature. Finding
// that layer reads its first line feature, which is kept in `found` when asked for: a driver
// may parse the whole file again to read it a second time.
OGRLayer& chosenLayer(GDALDataset& dataset, const std::filesystem::path& file,
                      const std::optional<std::string>& wanted,
                      std::unique_ptr<OGRFeature>* found = nullptr) {
  // With a layer named, no feature is read and found stays as it was, so the caller has to search
  // for the first line itself.
  if (wanted) return namedLayer(dataset, file, *wanted);
  for (int i = 0; i < dataset.GetLayerCount(); ++i) {
    std::unique_ptr<OGRFeature> feature = firstLineFeature(*dataset.GetLayer(i));
    if (!feature) continue;
    if (found != nullptr) *found = std::move(feature);
    return *dataset.GetLayer(i);
  }
  throw InputError(file.string() + ": no line feature in the file (layers: " + layerNames(dataset) +
                   ")");
}

}  // namespace

TargetLine readTargetLine(const std::filesystem::path& file, const TargetSelection& selection) {
  // Declared first so that it is destroyed last, after the features and the reader that depend on
  // its layer.
  GDALDatasetUniquePtr dataset = openVector(file);
  DiagnosticsCapture capture;
  std::unique_ptr<OGRFeature> first;
  OGRLayer& layer = chosenLayer(*dataset, file, selection.layer, &first);
  LayerReader reader(file, layer);
  // The id is looked up in the chosen layer alone. Without a named layer that is the first one
  // holding a line feature, even if another layer has the id.
  if (selection.featureId) {
    std::unique_ptr<OGRFeature> feature(layer.GetFeature(*selection.featureId));
    if (!feature) {
      throw InputError(file.string() + ": layer " + layer.GetName() + " has no feature " +
                       std::to_string(*selection.featureId));
    }
    // Tested before the reader so that a point, say, is refused by its type.
    if (!isLineLike(feature->GetGeometryRef())) {
      const OGRGeometry* geometry = feature->GetGeometryRef();
      throw InputError(reader.featureName(*selection.featureId) + ": " +
                       (geometry == nullptr
                            ? std::string("the feature has no geometry")
                            : "a " +
                                  std::string(OGRGeometryTypeToName(geometry->getGeometryType())) +
                                  " is not a line"));
    }
    CandidateLine candidate = reader.candidate(*feature);
    if (!candidate.line) throw InputError(candidate.problem);
    return *candidate.line;
  }
  // Needed when the layer was named; otherwise chosenLayer has already delivered the feature.
  if (!first) first = firstLineFeature(layer);
  if (!first) {
    throw InputError(file.string() + ": layer " + layer.GetName() + " has no line feature");
  }
  CandidateLine candidate = reader.candidate(*first);
  // The first line feature decides. If it is ambiguous or invalid, its problem is thrown and later
  // features are not tried.
  if (!candidate.line) throw InputError(candidate.problem);
  return std::move(*candidate.line);
}

// Keeps the dataset, the chosen layer and its reader together. Members are initialised in the
// order they are declared and each needs the one before it, so the fields must keep that order.
struct LineFeatureReader::Layer {
  Layer(const std::filesystem::path& file, const std::optional<std::string>& layerName)
      : dataset(openVector(file)),
        layer(chosenLayer(*dataset, file, layerName)),
        reader(file, layer) {
    // An unnamed layer was chosen because it holds a line feature; a named one has yet to be
    // checked.
    if (layerName && !holdsLineFeature(layer)) {
      throw InputError(file.string() + ": layer " + layer.GetName() + " has no line feature");
    }
  }

  GDALDatasetUniquePtr dataset;
  OGRLayer& layer;
  LayerReader reader;
  bool reading = false;
};

LineFeatureReader::LineFeatureReader(const std::filesystem::path& file,
                                     const std::optional<std::string>& layer) {
  DiagnosticsCapture capture;
  layer_ = std::make_unique<Layer>(file, layer);
}

// Defined here because destroying layer_ needs the complete Layer type.
LineFeatureReader::~LineFeatureReader() = default;

GIntBig LineFeatureReader::featureCount() {
  DiagnosticsCapture capture;
  // TRUE asks for the count even if the driver must scan the layer for it. Features that are not
  // lines are included.
  return layer_->layer.GetFeatureCount(TRUE);
}

bool LineFeatureReader::isLineFeature(GIntBig featureId) {
  DiagnosticsCapture capture;
  // An id the layer lacks gives null and so false. GDAL regards a sequential read as interrupted
  // by GetFeature, so this call does not belong between two calls of next().
  const std::unique_ptr<OGRFeature> feature(layer_->layer.GetFeature(featureId));
  return feature && isLineLike(feature->GetGeometryRef());
}

std::optional<CandidateLine> LineFeatureReader::next() {
  DiagnosticsCapture capture;
  // Choosing the layer has already moved the read position, and without this reset the first line
  // feature could be skipped. It happens once, so later calls continue where the last one stopped.
  if (!layer_->reading) {
    layer_->layer.ResetReading();
    layer_->reading = true;
  }
  while (std::unique_ptr<OGRFeature> feature{layer_->layer.GetNextFeature()}) {
    // Features that are not line-like are passed over silently; a line-like one that cannot be
    // used is returned with its problem.
    if (isLineLike(feature->GetGeometryRef())) return layer_->reader.candidate(*feature);
  }
  return std::nullopt;
}

}  // namespace ribbon::cli
