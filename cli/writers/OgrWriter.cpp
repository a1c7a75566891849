#include "OgrWriter.h"

#include "CliError.h"
#include "DiagnosticsCapture.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cpl_vsi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

namespace ribbon::cli {
namespace {

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// A folder of GDAL's in-memory file system, removed with its files when the object goes. Its
// name is unique in the process, so that threads writing at once never share one.
class MemoryFolder {
 public:
  MemoryFolder() : path_("/vsimem/ribbon-output-" + std::to_string(nextNumber++)) {}
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;
  ~MemoryFolder() { VSIRmdirRecursive(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  static inline std::atomic<unsigned long> nextNumber{0};
  std::string path_;
};

// Turns a GDAL error into PlanningError naming the file.
class OgrWriteSession {
 public:
  explicit OgrWriteSession(const std::filesystem::path& path) : path_(path) {}

  [[noreturn]] void fail(const std::string& what) const {
    const std::string reason = capture_.lastProblem();
    throw PlanningError(path_.string() + ": " + what + (reason.empty() ? "" : ": " + reason));
  }
  void check(bool ok, const std::string& what) const {
    if (!ok) fail(what);
  }
  bool hadError() const {
    const auto& lines = capture_.lines();
    return std::any_of(lines.begin(), lines.end(), [](const DiagnosticLine& line) {
      return line.errorClass == CE_Failure || line.errorClass == CE_Fatal;
    });
  }

 private:
  const std::filesystem::path& path_;
  DiagnosticsCapture capture_;
};

struct FieldSpec {
  const char* name;
  OGRFieldType type;
};

void addFields(OGRLayer& layer, const std::vector<FieldSpec>& fields,
               const OgrWriteSession& session) {
  for (const FieldSpec& spec : fields) {
    OGRFieldDefn field(spec.name, spec.type);
    session.check(layer.CreateField(&field) == OGRERR_NONE,
                  std::string("cannot create the field ") + spec.name);
  }
}

void addFeature(OGRLayer& layer, OGRFeature& feature, const OgrWriteSession& session) {
  session.check(layer.CreateFeature(&feature) == OGRERR_NONE,
                std::string("cannot write a feature of layer ") + layer.GetName());
}

// One transaction over a layer's many features, where the driver has transactions (GeoPackage):
// without it every feature is a statement batch of its own.
class LayerTransaction {
 public:
  LayerTransaction(GDALDataset& dataset, const OgrWriteSession& session)
      : dataset_(dataset), session_(session), open_(dataset.StartTransaction() == OGRERR_NONE) {}
  LayerTransaction(const LayerTransaction&) = delete;
  LayerTransaction& operator=(const LayerTransaction&) = delete;
  ~LayerTransaction() {
    if (open_) dataset_.RollbackTransaction();
  }
  void commit() {
    if (!open_) return;
    open_ = false;
    session_.check(dataset_.CommitTransaction() == OGRERR_NONE, "cannot write the features");
  }

 private:
  GDALDataset& dataset_;
  const OgrWriteSession& session_;
  bool open_;
};

OGRPoint pointOf(double longitude_deg, double latitude_deg, double height_m, bool withHeight) {
  return withHeight ? OGRPoint(longitude_deg, latitude_deg, height_m)
                    : OGRPoint(longitude_deg, latitude_deg);
}

OGRLineString routeLine(const PlannedRoute& route) {
  const bool heights = routeHasHeights(route);
  OGRLineString line;
  for (const RouteWaypoint& point : route.waypoints) {
    OGRPoint vertex = pointOf(point.longitude_deg, point.latitude_deg, point.height_m, heights);
    line.addPoint(&vertex);
  }
  return line;
}

OGRLineString targetLineOf(const PlannedRoute& route) {
  const bool heights = targetHasHeights(route);
  OGRLineString line;
  for (const Coordinate& vertex : route.targetLine) {
    OGRPoint point = pointOf(vertex.x, vertex.y, vertex.z, heights);
    line.addPoint(&point);
  }
  return line;
}

OGRSpatialReference wgs84() {
  OGRSpatialReference srs;
  srs.SetWellKnownGeogCS("WGS84");
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

void setOptional(OGRFeature& feature, const char* field, double value) {
  if (std::isfinite(value)) feature.SetField(field, value);
}

// Waypoint attributes shared by every format.
const std::vector<FieldSpec>& waypointFields() {
  static const std::vector<FieldSpec> fields = {
      {"seq", OFTInteger},          {"kind", OFTString},
      {"actionType", OFTInteger},   {"motionType", OFTInteger},
      {"stripe", OFTInteger},       {"altitude", OFTReal},
      {"terrainHeight", OFTReal},   {"targetPointIndex", OFTInteger},
      {"targetLongitude", OFTReal}, {"targetLatitude", OFTReal},
      {"targetHeight", OFTReal},
  };
  return fields;
}

void setWaypointFields(OGRFeature& feature, const RouteWaypoint& point, int seq) {
  feature.SetField("seq", seq);
  feature.SetField("kind", kindName(point.kind));
  if (point.actionType) feature.SetField("actionType", *point.actionType);
  feature.SetField("motionType", point.motionType);
  feature.SetField("stripe", point.stripe);
  setOptional(feature, "altitude", point.altitude_m);
  setOptional(feature, "terrainHeight", point.terrainHeight_m);
  if (point.isAimed()) {
    feature.SetField("targetPointIndex", point.targetPointIndex);
    feature.SetField("targetLongitude", point.targetPoint->x);
    feature.SetField("targetLatitude", point.targetPoint->y);
    setOptional(feature, "targetHeight", point.targetPoint->z);
  }
}

OGRLayer& createLayer(GDALDataset& dataset, const char* name, OGRwkbGeometryType type,
                      const OgrWriteSession& session, char** options = nullptr) {
  OGRSpatialReference srs = wgs84();
  OGRLayer* layer = dataset.CreateLayer(name, &srs, type, options);
  session.check(layer != nullptr, std::string("cannot create the layer ") + name);
  return *layer;
}

void writeLineLayer(GDALDataset& dataset, const char* name, const OGRLineString& line,
                    const PlannedRoute& route, const OgrWriteSession& session) {
  OGRLayer& layer =
      createLayer(dataset, name, line.Is3D() ? wkbLineString25D : wkbLineString, session);
  addFields(layer, {{"name", OFTString}, {"role", OFTString}, {"altitudeFrame", OFTString}},
            session);
  OGRFeature feature(layer.GetLayerDefn());
  feature.SetField("name", name);
  feature.SetField("role", name);
  if (std::string(name) == "route") feature.SetField("altitudeFrame", frameName(route.frame));
  feature.SetGeometry(&line);
  addFeature(layer, feature, session);
}

// One multipolygon per straight run of a stripe, a polygon per leg, with its stripe; no layer
// when the payload's beam is not known.
void writeSwathLayer(GDALDataset& dataset, const PlannedRoute& route,
                     const OgrWriteSession& session) {
  if (route.swaths.empty()) return;
  OGRLayer& layer = createLayer(dataset, "swaths", wkbMultiPolygon, session);
  addFields(layer, {{"role", OFTString}, {"stripe", OFTInteger}}, session);
  LayerTransaction transaction(dataset, session);
  for (const SwathRun& run : swathRuns(route.swaths)) {
    OGRFeature feature(layer.GetLayerDefn());
    feature.SetField("role", "swath");
    feature.SetField("stripe", run.stripe);
    OGRMultiPolygon legs;
    for (std::size_t k = run.first; k < run.last; ++k) {
      OGRLinearRing ring;
      for (const Coordinate& corner : swathRing(route.swaths[k])) ring.addPoint(corner.x, corner.y);
      OGRPolygon polygon;
      polygon.addRing(&ring);
      legs.addGeometry(&polygon);
    }
    feature.SetGeometry(&legs);
    addFeature(layer, feature, session);
  }
  transaction.commit();
}

void writeLayered(GDALDataset& dataset, const PlannedRoute& route, const OgrWriteSession& session) {
  const bool heights = routeHasHeights(route);
  OGRLayer& points = createLayer(dataset, "waypoints", heights ? wkbPoint25D : wkbPoint, session);
  std::vector<FieldSpec> fields = {{"name", OFTString}};
  fields.insert(fields.end(), waypointFields().begin(), waypointFields().end());
  addFields(points, fields, session);
  LayerTransaction transaction(dataset, session);
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& point = route.waypoints[i];
    OGRFeature feature(points.GetLayerDefn());
    feature.SetField("name", ("WP" + std::to_string(i)).c_str());
    setWaypointFields(feature, point, static_cast<int>(i));
    OGRPoint position = pointOf(point.longitude_deg, point.latitude_deg, point.height_m, heights);
    feature.SetGeometry(&position);
    addFeature(points, feature, session);
  }
  transaction.commit();
  writeLineLayer(dataset, "route", routeLine(route), route, session);
  writeLineLayer(dataset, "target", targetLineOf(route), route, session);
  writeSwathLayer(dataset, route, session);
}

void writeGpx(GDALDataset& dataset, const PlannedRoute& route, const OgrWriteSession& session) {
  const bool heights = routeHasHeights(route);
  OGRLayer& points = createLayer(dataset, "route_points", wkbPoint, session);
  std::vector<FieldSpec> fields = {
      {"route_fid", OFTInteger}, {"name", OFTString}, {"ele", OFTReal}, {"type", OFTString}};
  fields.insert(fields.end(), waypointFields().begin(), waypointFields().end());
  addFields(points, fields, session);
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& point = route.waypoints[i];
    OGRFeature feature(points.GetLayerDefn());
    feature.SetField("route_fid", 0);
    feature.SetField("name", ("WP" + std::to_string(i)).c_str());
    if (heights) feature.SetField("ele", point.height_m);
    feature.SetField("type", kindName(point.kind));
    setWaypointFields(feature, point, static_cast<int>(i));
    OGRPoint position(point.longitude_deg, point.latitude_deg);
    feature.SetGeometry(&position);
    addFeature(points, feature, session);
  }
  OGRLineString line = targetLineOf(route);
  OGRLayer& tracks = createLayer(dataset, "tracks",
                                 line.Is3D() ? wkbMultiLineString25D : wkbMultiLineString, session);
  OGRFeature track(tracks.GetLayerDefn());
  track.SetField("name", "target");
  OGRMultiLineString target;
  target.addGeometry(&line);
  track.SetGeometry(&target);
  addFeature(tracks, track, session);
}

GDALDriver& driverFor(OgrFormat format, const std::filesystem::path& path) {
  const char* name = format == OgrFormat::gpx ? "GPX" : "GPKG";
  if (GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name)) return *driver;
  throw PlanningError(path.string() + ": this GDAL has no driver for the format");
}

}  // namespace

void writeOgrFile(const PlannedRoute& route, AtomicFile& file, OgrFormat format) {
  const std::filesystem::path& path = file.finalPath();
  OgrWriteSession session(path);
  // Not every GDAL driver reports a failed write (GPX on a full disk gives a truncated file and
  // no error): the file is made in memory and written out with every byte checked.
  const MemoryFolder memory;
  const std::string memoryPath = memory.path() + "/" + path.filename().string();
  GDALDriver& driver = driverFor(format, path);
  char** options = nullptr;
  if (format == OgrFormat::gpx) options = CSLSetNameValue(options, "GPX_USE_EXTENSIONS", "YES");
  DatasetPtr dataset(driver.Create(memoryPath.c_str(), 0, 0, 0, GDT_Unknown, options));
  CSLDestroy(options);
  session.check(dataset != nullptr, "cannot create the file");
  if (format == OgrFormat::gpx) {
    writeGpx(*dataset, route, session);
  } else {
    writeLayered(*dataset, route, session);
  }
  dataset.reset();  // closing writes the rest of the file
  session.check(!session.hadError(), "cannot write the file");
  vsi_l_offset size = 0;
  const GByte* bytes = VSIGetMemFileBuffer(memoryPath.c_str(), &size, FALSE);
  session.check(bytes != nullptr, "cannot write the file");
  file.write(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)));
}

}  // namespace ribbon::cli
