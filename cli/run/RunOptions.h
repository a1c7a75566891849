// RunOptions: what the command line asks of a run of ribbon-plan, as parsed; the choices are
// the command line's own texts ("first", "rtl", ...), already checked against their lists.
#pragma once

#include "plugin/RouteEntry.h"
#include "route/MissionItem.h"

#include <cpl_port.h>

#include <optional>
#include <string>
#include <vector>

namespace ribbon::cli {

struct RunOptions {
  std::string target;                  // the vector file with the target line
  std::string settings;                // the settings file, "-" for stdin
  std::vector<std::string> outputs;    // -o, in order; "-" for GeoJSON on stdout
  std::vector<std::string> overrides;  // --set section.key=value, in order
  std::string layer;
  GIntBig featureId = -1;
  bool haveLayer = false;
  bool haveFeature = false;
  bool all = false;  // every line feature of the layer, on `jobs` threads
  bool verbose = false;
  bool pretty = false;
  std::string plugin;  // the plug-in library; empty for the one beside the program
  unsigned jobs = 0;   // 0: one per core
  bool split = false;
  std::string start = "first";  // first, last or nearest
  bool feeder = false;
  bool airborne = false;
  std::string end = "rtl";  // rtl, loiter, land or none
  bool dryRun = false;
  std::string summaryJson;                    // a path, "-" for stdout, empty for none
  std::optional<double> minCoverage_percent;  // of the target line's length
  bool timings = false;                       // the phases' times on stderr at the end
};

// Where and how the route is entered, as --start and --feeder ask.
RouteEntry routeEntry(const RunOptions& options);

// How the mission begins and ends, as --airborne and --end ask.
MissionShape missionShape(const RunOptions& options);

}  // namespace ribbon::cli
