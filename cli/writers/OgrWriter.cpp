#include "writers/OgrWriter.h"

#include "base/CliError.h"
#include "base/DiagnosticsCapture.h"
#include "coverage/Swaths.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cpl_vsi.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace ribbon::cli {
namespace {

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

// Turns a GDAL error into PlanningError naming the file, with the first error GDAL reported:
// one failed write is followed by others that it caused ("no such table"), which say less.
class OgrWriteSession {
 public:
  explicit OgrWriteSession(const std::filesystem::path& path) : path_(path) {}

  [[noreturn]] void fail(const std::string& what) const {
    const DiagnosticLine* failure = firstFailure();
    const std::string reason = failure != nullptr ? failure->text : capture_.lastProblem();
    throw PlanningError(path_.string() + ": " + what + (reason.empty() ? "" : ": " + reason));
  }
  void check(bool ok, const std::string& what) const {
    if (!ok) fail(what);
  }
  bool hadError() const { return firstFailure() != nullptr; }

 private:
  const DiagnosticLine* firstFailure() const {
    const auto& lines = capture_.lines();
    const auto failure = std::find_if(lines.begin(), lines.end(), [](const DiagnosticLine& line) {
      return line.errorClass == CE_Failure || line.errorClass == CE_Fatal;
    });
    return failure == lines.end() ? nullptr : &*failure;
  }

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

// Sets the field, or leaves it empty when the value is not finite: a feature written again for
// the next point must not keep the last point's value.
void setOrUnset(OGRFeature& feature, int field, double value) {
  if (std::isfinite(value)) {
    feature.SetField(field, value);
  } else {
    feature.UnsetField(field);
  }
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

// The positions of a layer's fields, looked up by name once: a field set by position costs no
// name search, and a route has hundreds of thousands of points of a dozen fields each.
class FieldPositions {
 public:
  FieldPositions(OGRLayer& layer, const OgrWriteSession& session)
      : fields_(*layer.GetLayerDefn()), session_(session) {}
  int operator[](const char* name) const {
    const int position = fields_.GetFieldIndex(name);
    session_.check(position >= 0, std::string("cannot find the field ") + name);
    return position;
  }

 private:
  const OGRFeatureDefn& fields_;
  const OgrWriteSession& session_;
};

struct WaypointFieldPositions {
  explicit WaypointFieldPositions(const FieldPositions& at)
      : seq(at["seq"]),
        kind(at["kind"]),
        actionType(at["actionType"]),
        motionType(at["motionType"]),
        stripe(at["stripe"]),
        altitude(at["altitude"]),
        terrainHeight(at["terrainHeight"]),
        targetPointIndex(at["targetPointIndex"]),
        targetLongitude(at["targetLongitude"]),
        targetLatitude(at["targetLatitude"]),
        targetHeight(at["targetHeight"]) {}
  int seq, kind, actionType, motionType, stripe, altitude, terrainHeight, targetPointIndex,
      targetLongitude, targetLatitude, targetHeight;
};

void setWaypointFields(OGRFeature& feature, const WaypointFieldPositions& field,
                       const RouteWaypoint& point, int seq) {
  feature.SetField(field.seq, seq);
  feature.SetField(field.kind, kindName(point.kind));
  if (point.actionType) {
    feature.SetField(field.actionType, *point.actionType);
  } else {
    feature.UnsetField(field.actionType);
  }
  feature.SetField(field.motionType, point.motionType);
  feature.SetField(field.stripe, point.stripe);
  setOrUnset(feature, field.altitude, point.altitude_m);
  setOrUnset(feature, field.terrainHeight, point.terrainHeight_m);
  if (point.isAimed()) {
    feature.SetField(field.targetPointIndex, point.targetPointIndex);
    feature.SetField(field.targetLongitude, point.targetPoint->x);
    feature.SetField(field.targetLatitude, point.targetPoint->y);
    setOrUnset(feature, field.targetHeight, point.targetPoint->z);
  } else {
    for (int unset : {field.targetPointIndex, field.targetLongitude, field.targetLatitude,
                      field.targetHeight}) {
      feature.UnsetField(unset);
    }
  }
}

// "WP<seq>", the name every waypoint carries, without building a string per point.
class WaypointName {
 public:
  const char* of(std::size_t seq) {
    const auto [end, error] = std::to_chars(text_ + 2, text_ + sizeof text_ - 1, seq);
    *end = '\0';
    return text_;
  }

 private:
  char text_[24] = "WP";
};

// One feature written again for every point, with its point geometry moved each time: a feature
// and a geometry made per point cost more than writing it.
class PointFeature {
 public:
  PointFeature(OGRLayer& layer, bool withHeight)
      : feature_(layer.GetLayerDefn()), withHeight_(withHeight) {
    feature_.SetGeometryDirectly(new OGRPoint(pointOf(0.0, 0.0, 0.0, withHeight)));
    position_ = feature_.GetGeometryRef()->toPoint();
  }
  OGRFeature& at(double longitude_deg, double latitude_deg, double height_m) {
    feature_.SetFID(OGRNullFID);
    position_->setX(longitude_deg);
    position_->setY(latitude_deg);
    if (withHeight_) position_->setZ(height_m);
    return feature_;
  }

 private:
  OGRFeature feature_;
  bool withHeight_;
  OGRPoint* position_ = nullptr;
};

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
  const FieldPositions at(points, session);
  const WaypointFieldPositions positions(at);
  const int name = at["name"];
  WaypointName names;
  PointFeature feature(points, heights);
  LayerTransaction transaction(dataset, session);
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& point = route.waypoints[i];
    OGRFeature& written = feature.at(point.longitude_deg, point.latitude_deg, point.height_m);
    written.SetField(name, names.of(i));
    setWaypointFields(written, positions, point, static_cast<int>(i));
    addFeature(points, written, session);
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
  const FieldPositions at(points, session);
  const WaypointFieldPositions positions(at);
  const int name = at["name"];
  const int ele = at["ele"];
  const int type = at["type"];
  WaypointName names;
  PointFeature feature(points, false);
  feature.at(0.0, 0.0, 0.0).SetField(at["route_fid"], 0);
  for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
    const RouteWaypoint& point = route.waypoints[i];
    OGRFeature& written = feature.at(point.longitude_deg, point.latitude_deg, point.height_m);
    written.SetField(name, names.of(i));
    if (heights) written.SetField(ele, point.height_m);
    written.SetField(type, kindName(point.kind));
    setWaypointFields(written, positions, point, static_cast<int>(i));
    addFeature(points, written, session);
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
  GDALDriver& driver = driverFor(format, path);
  if (format == OgrFormat::geoPackage) {
    // SQLite reports every failed write, so the GeoPackage goes straight into the temporary
    // file: a large route is never held in memory whole.
    file.vacateTemporary();
    try {
      GDALDatasetUniquePtr dataset(
          driver.Create(file.temporaryPath().string().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
      session.check(dataset != nullptr, "cannot write the file");
      writeLayered(*dataset, route, session);
      dataset.reset();  // closing writes the rest of the file
    } catch (const PlanningError&) {
      // Whatever step it showed in, a failed write into the file is reported as that, with
      // the reason SQLite gave first.
      session.fail("cannot write the file");
    }
    session.check(!session.hadError(), "cannot write the file");
    return;
  }
  // GPX's driver does not report a failed write (on a full disk it leaves a truncated file and
  // no error): the file is made in memory and written out with every byte checked.
  const MemoryFolder memory;
  const std::string memoryPath = memory.path() + "/" + path.filename().string();
  char** options = CSLSetNameValue(nullptr, "GPX_USE_EXTENSIONS", "YES");
  GDALDatasetUniquePtr dataset(driver.Create(memoryPath.c_str(), 0, 0, 0, GDT_Unknown, options));
  CSLDestroy(options);
  session.check(dataset != nullptr, "cannot create the file");
  writeGpx(*dataset, route, session);
  dataset.reset();  // closing writes the rest of the file
  session.check(!session.hadError(), "cannot write the file");
  vsi_l_offset size = 0;
  const GByte* bytes = VSIGetMemFileBuffer(memoryPath.c_str(), &size, FALSE);
  session.check(bytes != nullptr, "cannot write the file");
  file.write(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)));
}

}  // namespace ribbon::cli
