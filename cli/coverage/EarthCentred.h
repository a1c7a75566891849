// EarthCentred: points of the WGS84 ellipsoid's surface in the Earth-centred, Earth-fixed frame
// (x towards longitude 0 on the equator, z towards the north pole), and the ground's directions
// there. Positions are Coordinates with x longitude and y latitude in degrees; heights are not
// used.
#pragma once

#include "coverage/Vec3.h"

#include "kv/wen/qel/Coordinate.h"

namespace ribbon::cli {

// The ground's up, east and north directions at a point, in the Earth-centred frame.
struct LocalFrame {
  Vec3 up, east, north;
};
LocalFrame localFrame(const kv::wen::qel::Coordinate& point);

// Earth-centred, Earth-fixed position on the WGS84 ellipsoid's surface, where `frame` is the
// point's local frame.
Vec3 earthCentred(const LocalFrame& frame);
Vec3 earthCentred(const kv::wen::qel::Coordinate& point);

}  // namespace ribbon::cli
