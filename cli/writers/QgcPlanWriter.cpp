/*
 * Streams a mission as a QGroundControl plan through a JsonWriter, in the order the members stand
 * in the document. Nothing is gathered first, so each begin must meet its end in the right place,
 * and a key must come directly before the value, list or object it names.
 */
#include "writers/QgcPlanWriter.h"

#include "mission/MissionItems.h"
#include "writers/JsonWriter.h"

namespace ribbon::cli {
namespace {

void emptyList(JsonWriter& json, const char* name) {
  json.key(name);
  json.beginArray();
  json.endArray();
}

// The params are written in the order the item holds them; a reader knows them by position alone.
void simpleItem(JsonWriter& json, const MissionItem& item, int jumpId) {
  json.beginObject();
  json.member("type", "SimpleItem");
  json.member("command", item.command);
  json.member("frame", item.frame);
  json.key("params");
  json.beginArray();
  for (double param : item.params) json.value(param);
  json.endArray();
  json.member("autoContinue", item.autoContinue);
  json.member("doJumpId", jumpId);
  json.member("AltitudeMode", item.altitudeMode);
  json.member("Altitude", item.shownAltitude_m);
  json.member("AMSLAltAboveTerrain", item.amslAboveTerrain_m);
  json.endObject();
}

}  // namespace

void writeQgcPlan(const PlannedRoute& route, const std::vector<MissionItem>& items, TextSink& sink,
                  bool pretty) {
  JsonWriter json(sink, pretty ? 4 : 0);
  json.beginObject();
  json.member("fileType", "Plan");
  json.member("version", 1);
  json.member("groundStation", "QGroundControl");

  json.key("mission");
  json.beginObject();
  json.member("version", 2);
  // Whatever is not ArduPilot is written as PX4, and below, whatever is not a multirotor as fixed
  // wing. A new enum value needs its own branch here.
  json.member("firmwareType", route.vehicle.firmware == Firmware::ardupilot
                                  ? mavlink::firmwareArduPilot
                                  : mavlink::firmwarePx4);
  json.member("vehicleType", route.vehicle.type == VehicleType::multirotor
                                 ? mavlink::vehicleQuadrotor
                                 : mavlink::vehicleFixedWing);
  json.member("cruiseSpeed", route.vehicle.cruiseSpeed_mps);
  json.member("hoverSpeed", route.vehicle.cruiseSpeed_mps);
  json.member("globalPlanAltitudeMode", planAltitudeMode(items));
  json.key("plannedHomePosition");
  json.beginArray();
  // Latitude comes first, so y is written before x.
  json.value(route.home.y);
  json.value(route.home.x);
  json.value(route.home.z);
  json.endArray();
  json.key("items");
  json.beginArray();
  // Counted afresh in each call, so every part of a split mission numbers its items from 1.
  int jumpId = 1;
  for (const MissionItem& item : items) simpleItem(json, item, jumpId++);
  json.endArray();
  json.endObject();

  json.key("geoFence");
  json.beginObject();
  json.member("version", 2);
  emptyList(json, "polygons");
  emptyList(json, "circles");
  json.endObject();
  json.key("rallyPoints");
  json.beginObject();
  json.member("version", 2);
  emptyList(json, "points");
  json.endObject();
  json.endObject();
}

}  // namespace ribbon::cli
