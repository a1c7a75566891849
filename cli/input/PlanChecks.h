// PlanChecks: the checks a plan must pass before any planning that no single key's range makes.
// A failed check is an InputError naming the keys to change.
//  - As the settings are loaded (checkSettingsTogether): a payload trigger needs
//    payload.triggerDistance; without planner.signOffsetList, the outermost stripe
//    (StripeOffsets.h) must lie within the largest offset a ribbon can be built for; with
//    payload.fov, the beam must meet the ground and have a far edge; terrain following alone
//    needs plan.elevationModel. The message names where the key to change was given.
//  - Once the target line is read (checkPlanSize): the stripes times the target's vertices, at
//    the memory a planned stripe vertex takes, must fit in this machine's memory.
#pragma once

#include "input/Settings.h"
#include "input/TargetReader.h"

namespace ribbon::cli {

class SettingOrigins;

void checkSettingsTogether(const Settings& settings, const SettingOrigins& origins);

// The message names the stripe keys and the target's feature, the memory needed and this
// machine's. Passes when the machine's memory is unknown.
void checkPlanSize(const Settings& settings, const TargetLine& line);

}  // namespace ribbon::cli
