// What the planning operations read from the planner: its settings and the vehicle and payload
// of its plan. The performer chain is walked afresh on every call, so each read sees the plan
// as it is at that moment.
#pragma once

#include "ribbon/VehicleModel.h"

#include <kv/wen/msn/Planner.h>

#include <cpl_string.h>

namespace ribbon::planner {

inline constexpr const char* kNeedTargetKey = "needTarget";
inline constexpr const char* kSignOffsetListKey = "signOffsetList";

// The planner property "needTarget"; false when the planner has no such key (none is added).
inline bool readNeedTarget(const kv::wen::msn::Planner& planner) {
  const kv::wen::qel::PropertyMap& settings = planner.properties();
  const auto entry = settings.find(kNeedTargetKey);
  return entry != settings.end() && entry->second.getAsBoolean();
}

inline kv::wen::msn::Vehicle vehicleOf(kv::wen::msn::Planner& planner) {
  return planner.result().performer().mecha();
}

inline kv::wen::msn::Sensor payloadOf(kv::wen::msn::Planner& planner) {
  return vehicleOf(planner).payload();
}

// Vehicles whose model begins with "PH" or "DJI", in any letter case, get neither pre-turn
// loops nor corner routes (ribbon/VehicleModel.h, the rule ribbon-plan shares).
inline bool skipsTurnManoeuvres(const CPLString& vehicleModel) {
  return ribbon::fliesWithoutTurnManoeuvres(vehicleModel.c_str());
}

}  // namespace ribbon::planner
