// Test helper: the objects a host hands to the planner (a plan whose performer flies a vehicle
// with a payload, and a target line with its settings), made from a few plain settings.
#pragma once

#include <kv/wen/msn/Mission.h>
#include <kv/wen/msn/Target.h>

#include <cpl_string.h>

#include <utility>
#include <vector>

namespace ribbon_test {

using kv::wen::msn::Coordinate;

struct VehicleSettings {
  CPLString model = "KvFixedWing";
  double orbitRadius_m = 100.0;
  double minTurnAngle_deg = 60.0;
};

struct PayloadSettings {
  CPLString model = "KvEO";
  double fov_deg = 20.0;
  double frameXRotation_deg = 0.0;
  double frameYRotation_deg = 0.0;
};

struct TargetSettings {
  int stripeCount = 1;
  double routeSpacing_m = 300.0;
  bool turningRight = true;
  double lateralEntryOffset_m = 0.0;
  double relativeHeight_m = 500.0;
  int adaptiveLine = 0;
  int adaptiveAltitude = 0;
};

kv::wen::msn::Plan makePlan(const VehicleSettings& vehicle = {},
                            const PayloadSettings& payload = {});

kv::wen::msn::Target makeTarget(const std::vector<Coordinate>& line,
                                const TargetSettings& settings = {});

// A reference point on the Sardinian west coast (8.45 E, 40.0 N), height 0.
Coordinate origin();

// The point `distance_m` from `from` along the geodesic leaving it at `bearing_deg`.
Coordinate destination(const Coordinate& from, double distance_m, double bearing_deg);

// A line of legs flown from `start`: each leg a (bearing_deg, length_m) pair.
std::vector<Coordinate> lineOfLegs(const Coordinate& start,
                                   const std::vector<std::pair<double, double>>& legs);

}  // namespace ribbon_test
