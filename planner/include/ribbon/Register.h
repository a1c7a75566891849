// The plug-in's registration entry, found by the host under this undecorated name.
#pragma once

#include "ribbon/Export.h"

// Adds the planner driver "Ribbon" ("Ribbon Planner", replan entry RibbonPlanner::StaticReplan)
// to the host's driver registry, unless a driver of that name is registered already; then it
// changes nothing. The registry keeps the record. Exceptions of the registry pass through.
extern "C" RIBBON_API void Register_Ribbon();
