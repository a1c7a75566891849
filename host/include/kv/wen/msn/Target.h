// Target: the line to be covered, as the vertices of its shape (x longitude, y latitude in
// degrees, z height in metres or NaN), with its planning settings as named properties:
//   stripeCount (integer, >= 1), routeSpacing (metres between stripes, signed),
//   isTurningRight (boolean), lateralEntryOffset (metres), relativeHeight (metres above the
//   line or the ground), adaptiveLine and adaptiveAltitude (integer switches, 0 off),
//   and "epsilon" (metres, the height tolerance of terrain following) in the property map.
#pragma once

#include "kv/wen/msn/Entity.h"

namespace kv::wen::msn {

class KV_MSN_API Target : public Entity {
 public:
  Target();

  qel::Property& stripeCount();
  qel::Property& routeSpacing();
  qel::Property& isTurningRight();
  qel::Property& lateralEntryOffset();
  qel::Property& relativeHeight();
  qel::Property& adaptiveLine();
  qel::Property& adaptiveAltitude();
};

}  // namespace kv::wen::msn
