// Mission and Plan: what is to be flown, by whom, and the route planned for it. Assigning a
// mission shares its private part, so the assigned-from mission sees the route planned into
// the assigned-to one.
//
// Plan settings in the property map: "elevationModel" (text) is the path of a raster that GDAL
// opens (GeoTIFF, SRTM .hgt, VRT, ...) giving ground heights in metres for terrain following
// (band 1, above mean sea level, in any spatial reference; read by Planner's terrain follow
// operations, which refuse a plan without it);
// "homePosition" (list of reals: longitude, latitude[, height]) is the take-off point.
#pragma once

#include "kv/wen/msn/Player.h"
#include "kv/wen/msn/Route.h"

namespace kv::wen::msn {

class KV_MSN_API Mission : public Entity {
 public:
  Mission();

  // Sub-entities are created empty on first read, so that settings written through the
  // returned handle stay with the mission.
  Player performer() const;  // shares the performer's private part
  void setPerformer(const Player& performer);

  Route route() const;  // the planned route (shares it); empty before planning
  void setRoute(const Route& route);
};

// A Plan is a Mission with entity type "ENT_Plan".
class KV_MSN_API Plan : public Mission {
 public:
  Plan();
};

}  // namespace kv::wen::msn
