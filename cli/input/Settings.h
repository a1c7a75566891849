// Settings: the planning settings, one JSON object with the sections "vehicle", "payload",
// "target", "planner" and "plan". Every key is the name of the host property it sets: vehicle,
// payload and target keys go into the Vehicle, Sensor and Target; planner keys into the host
// planner's property map (they reach the plug-in only through its forwarding); plan keys into
// the Plan. Some keys are the tool's own: vehicle.type ("fixedWing" or "multirotor"),
// vehicle.firmware ("px4" or "ardupilot"), vehicle.maxMissionItems, payload.trigger ("none",
// "distance" or "capture") and payload.triggerDistance choose how ground-control missions are
// written; target.simplify generalises the target line before planning. A trigger other than
// "none" needs payload.triggerDistance. With payload.fov, the beam must meet the ground and have
// a far edge (payload.maxRange where an edge reaches the horizon).
//
// Loading checks everything before any planning: malformed JSON (with line and column), unknown
// sections and keys, wrong types, out-of-range values and missing required keys are InputError
// naming the file (or the --set override) and the key. A relative elevationModel path resolves
// against the settings file's folder (given with --set: against the current folder) and must
// name a raster GDAL opens.
#pragma once

#include "kv/wen/msn/SensorFootprint.h"
#include "kv/wen/qel/Coordinate.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kv::wen::msn {
class Planner;
class Plan;
class Vehicle;
class Sensor;
class Target;
}  // namespace kv::wen::msn

namespace ribbon::cli {

enum class VehicleType { fixedWing, multirotor };
enum class Firmware { px4, ardupilot };
// The payload commands a mission carries: none, a camera trigger distance, or image capture.
enum class PayloadTrigger { none, distance, capture };

class Settings {
 public:
  using Value = std::variant<bool, std::int64_t, double, std::string, std::vector<double>>;

  // Reads `file` and applies the overrides, each "section.key=value" where value is JSON or,
  // when it does not parse as JSON, a string.
  static Settings load(const std::filesystem::path& file,
                       const std::vector<std::string>& overrides);
  // The same from text: `sourceName` names the text in messages and `folder` resolves relative
  // paths.
  static Settings parse(const std::string& text, const std::string& sourceName,
                        const std::filesystem::path& folder,
                        const std::vector<std::string>& overrides);

  // Writes every given key into the host property of the same name. The vehicle and sensor are
  // those of the plan's performer.
  void applyTo(kv::wen::msn::Planner& hostPlanner, kv::wen::msn::Plan& plan,
               kv::wen::msn::Vehicle& vehicle, kv::wen::msn::Sensor& payload,
               kv::wen::msn::Target& target) const;

  // The given value of "section.key", or null.
  const Value* find(const std::string& key) const;

  std::string vehicleModel() const;
  double cruiseSpeed_mps() const;
  double relativeHeight_m() const;
  double orbitRadius_m() const;
  // vehicle.type, else multirotor for models beginning with "DJI" or "PH" (letter case ignored,
  // the vehicles the planner flies without loops or corners), else fixed wing.
  VehicleType vehicleType() const;
  Firmware firmware() const;
  // vehicle.maxMissionItems, else the firmware's: 500 for PX4, 718 for ArduPilot.
  int maxMissionItems() const;
  PayloadTrigger trigger() const;
  double triggerDistance_m() const;  // payload.triggerDistance, 0 when not given
  double simplify_m() const;         // target.simplify, 0 (do not simplify) when not given
  // What the payload images (SensorFootprint.h), from payload.frameXRotation,
  // payload.frameYRotation, payload.fov and payload.maxRange; none without payload.fov. Loading
  // refuses a beam that gives no swath, so this does not throw after load.
  std::optional<kv::wen::msn::SensorFootprint> footprint() const;
  // plan.homePosition as x longitude, y latitude, z height (NaN when not given).
  std::optional<kv::wen::qel::Coordinate> homePosition() const;
  // The number of stripes planned: the entries of planner.signOffsetList, else stripeCount.
  int plannedStripeCount() const;

 private:
  std::map<std::string, Value> values_;
};

}  // namespace ribbon::cli
