// PlanChecks: the checks a plan's settings must pass that no single key's range makes, run as
// the settings are loaded, before any planning. A payload trigger needs payload.triggerDistance;
// without planner.signOffsetList, the outermost stripe (StripeOffsets.h) must lie within the
// largest offset a ribbon can be built for; with payload.fov, the beam must meet the ground and
// have a far edge; terrain following alone needs plan.elevationModel. A failed check is an
// InputError naming the keys and where the one to change was given.
#pragma once

#include "Settings.h"
#include "SettingsDocument.h"

namespace ribbon::cli {

void checkSettingsTogether(const Settings& settings, const SettingOrigins& origins);

}  // namespace ribbon::cli
