// A geographic position: x longitude and y latitude in degrees (WGS84), z height in metres,
// w a fourth value carried along with the position.
#pragma once

#include <limits>

namespace kv::wen::qel {

// The w of a position made without one (a default Coordinate, Waypoint or Actpoint). The host
// carries w along and never computes with it: the geodesy works on x and y, and getDestination
// hands the start's w on. The host gives the value no meaning beyond being this default; read
// as seconds since 1970-01-01 00:00 UTC it would be 1989-12-31 00:00 UTC.
constexpr double kDefaultW = 631065600.0;

struct Coordinate {
  double x = std::numeric_limits<double>::quiet_NaN();
  double y = std::numeric_limits<double>::quiet_NaN();
  double z = std::numeric_limits<double>::quiet_NaN();
  double w = kDefaultW;
};

// Three attitude angles in degrees.
struct EulerAngles {
  double roll = 0.0;
  double pitch = 0.0;
  double yaw = 0.0;
};

}  // namespace kv::wen::qel
