// A geographic position: x longitude and y latitude in degrees (WGS84), z height in metres,
// w a fourth value carried along with the position (a time tag in seconds by default).
#pragma once

#include <limits>

namespace kv::wen::qel {

struct Coordinate {
  double x = std::numeric_limits<double>::quiet_NaN();
  double y = std::numeric_limits<double>::quiet_NaN();
  double z = std::numeric_limits<double>::quiet_NaN();
  double w = 631065600.0;
};

// Three attitude angles in degrees.
struct EulerAngles {
  double roll = 0.0;
  double pitch = 0.0;
  double yaw = 0.0;
};

}  // namespace kv::wen::qel
