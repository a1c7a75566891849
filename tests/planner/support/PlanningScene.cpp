/*
 * Builds the inputs of a planner test. makePlan nests a payload in a vehicle, the vehicle in a
 * performer and the performer in a plan, and makeTarget turns a line of coordinates and its
 * settings into a target. The coordinate helpers supply that line: lineOfLegs begins at a point
 * such as origin and chains destination calls to place the vertices.
 */
#include "ribbon_test/PlanningScene.h"

#include <kv/wen/msn/Player.h>
#include <kv/wen/qel/GeoSpheroid.h>

namespace ribbon_test {

kv::wen::msn::Plan makePlan(const VehicleSettings& vehicleSettings,
                            const PayloadSettings& payloadSettings) {
  // Built from the inside out: a change made to the payload after setPayload could miss the plan.
  kv::wen::msn::Sensor payload;
  payload.model() = payloadSettings.model;
  payload.fov() = payloadSettings.fov_deg;
  payload.frameXRotation() = payloadSettings.frameXRotation_deg;
  payload.frameYRotation() = payloadSettings.frameYRotation_deg;

  kv::wen::msn::Vehicle vehicle;
  vehicle.model() = vehicleSettings.model;
  vehicle.orbitRadius() = vehicleSettings.orbitRadius_m;
  vehicle.minTurnAngle() = vehicleSettings.minTurnAngle_deg;
  vehicle.setPayload(payload);

  kv::wen::msn::Player performer;
  performer.setMecha(vehicle);
  kv::wen::msn::Plan plan;
  plan.setPerformer(performer);
  return plan;
}

kv::wen::msn::Target makeTarget(const std::vector<Coordinate>& line,
                                const TargetSettings& settings) {
  kv::wen::msn::Target target;
  target.shape().resetVertices(line);
  target.stripeCount() = settings.stripeCount;
  target.routeSpacing() = settings.routeSpacing_m;
  target.isTurningRight() = settings.turningRight ? 1 : 0;
  target.lateralEntryOffset() = settings.lateralEntryOffset_m;
  target.relativeHeight() = settings.relativeHeight_m;
  target.adaptiveLine() = settings.adaptiveLine;
  target.adaptiveAltitude() = settings.adaptiveAltitude;
  return target;
}

// x holds the longitude and y the latitude, both in degrees.
Coordinate origin() { return Coordinate{8.45, 40.0, 0.0, kv::wen::qel::kDefaultW}; }

Coordinate destination(const Coordinate& from, double distance_m, double bearing_deg) {
  return kv::wen::qel::GeoSpheroid().getDestination(from, distance_m, bearing_deg, 0.0);
}

std::vector<Coordinate> lineOfLegs(const Coordinate& start,
                                   const std::vector<std::pair<double, double>>& legs) {
  std::vector<Coordinate> line{start};
  for (const auto& [bearing_deg, length_m] : legs) {
    // A leg holds its bearing first, while destination takes the length first. Each leg leaves
    // from the last vertex reached, so n legs give n + 1 vertices and no legs give `start` alone.
    line.push_back(destination(line.back(), length_m, bearing_deg));
  }
  return line;
}

}  // namespace ribbon_test
