#include "QgcPlanWriter.h"

#include "JsonWriter.h"
#include "MissionItems.h"

namespace ribbon::cli {
namespace {

void emptyList(JsonWriter& json, const char* name) {
  json.key(name);
  json.beginArray();
  json.endArray();
}

void simpleItem(JsonWriter& json, const MissionItem& item, int jumpId) {
  json.beginObject();
  json.key("type");
  json.value("SimpleItem");
  json.key("command");
  json.value(item.command);
  json.key("frame");
  json.value(item.frame);
  json.key("params");
  json.beginArray();
  for (double param : item.params) json.value(param);
  json.endArray();
  json.key("autoContinue");
  json.value(item.autoContinue);
  json.key("doJumpId");
  json.value(jumpId);
  json.key("AltitudeMode");
  json.value(item.altitudeMode);
  json.key("Altitude");
  json.value(item.shownAltitude_m);
  json.key("AMSLAltAboveTerrain");
  json.value(item.amslAboveTerrain_m);
  json.endObject();
}

}  // namespace

void writeQgcPlan(const PlannedRoute& route, const std::vector<MissionItem>& items, TextSink& sink,
                  bool pretty) {
  JsonWriter json(sink, pretty ? 4 : 0);
  json.beginObject();
  json.key("fileType");
  json.value("Plan");
  json.key("version");
  json.value(1);
  json.key("groundStation");
  json.value("QGroundControl");

  json.key("mission");
  json.beginObject();
  json.key("version");
  json.value(2);
  json.key("firmwareType");
  json.value(route.vehicle.firmware == Firmware::ardupilot ? mavlink::firmwareArduPilot
                                                           : mavlink::firmwarePx4);
  json.key("vehicleType");
  json.value(route.vehicle.type == VehicleType::multirotor ? mavlink::vehicleQuadrotor
                                                           : mavlink::vehicleFixedWing);
  json.key("cruiseSpeed");
  json.value(route.vehicle.cruiseSpeed_mps);
  json.key("hoverSpeed");
  json.value(route.vehicle.cruiseSpeed_mps);
  json.key("globalPlanAltitudeMode");
  json.value(planAltitudeMode(items));
  json.key("plannedHomePosition");
  json.beginArray();
  json.value(route.home.y);
  json.value(route.home.x);
  json.value(route.home.z);
  json.endArray();
  json.key("items");
  json.beginArray();
  int jumpId = 1;
  for (const MissionItem& item : items) simpleItem(json, item, jumpId++);
  json.endArray();
  json.endObject();

  json.key("geoFence");
  json.beginObject();
  json.key("version");
  json.value(2);
  emptyList(json, "polygons");
  emptyList(json, "circles");
  json.endObject();
  json.key("rallyPoints");
  json.beginObject();
  json.key("version");
  json.value(2);
  emptyList(json, "points");
  json.endObject();
  json.endObject();
}

}  // namespace ribbon::cli
