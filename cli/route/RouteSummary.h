// RouteSummary: the figures a person checks before flying a planned route.
#pragma once

#include "route/PlannedRoute.h"

#include <optional>
#include <string>
#include <vector>

namespace ribbon::cli {

struct RouteSummary {
  int stripes = 0;
  int waypoints = 0;
  int preturnLoops = 0;  // runs of consecutive pre-turn points: one loop each
  int cornerRoutes = 0;  // runs of plain waypoints between two stripes
  int aimedPoints = 0;   // points that aim the payload at a target point
  // Geodesic distance from each aimed point to its target point: the payload's ground range
  // there. NaN without aimed points.
  double aimDistanceMedian_m = noValue;
  double aimDistanceMax_m = noValue;
  double length_m = 0.0;      // geodesic length on WGS84 through all waypoints
  double flightTime_s = 0.0;  // length at the cruise speed
  AltitudeFrame frame = AltitudeFrame::relative;
  // A relative route over a target line with heights: those heights are not flown.
  bool targetHeightsUnused = false;
  int missionItems = 0;     // items the mission needs on the vehicle; 0 when not prepared
  int maxMissionItems = 0;  // the vehicle's mission item limit (vehicle.maxMissionItems)
  int missionParts = 0;     // files each mission output is written in
  // The items with a waypoint (and region of interest) for every route point, however close.
  int unmergedMissionItems = 0;
  MissionShape missionShape;                 // take-off or airborne, and the end
  std::vector<double> partStartsFromHome_m;  // per part, its first positioned item's distance
  TargetSimplification simplification;
  std::optional<LineCoverage> coverage;  // of the target line, when the payload's beam is known
  std::optional<LineCoverage> corridorCoverage;  // between the outermost stripes
};

RouteSummary summarize(const PlannedRoute& route);

// summarize in two steps: the figures of the flight itself, from the waypoints alone, then those
// of what was prepared for it (simplification, coverage, mission).
RouteSummary flightFigures(const PlannedRoute& route);
void addPreparedFigures(RouteSummary& summary, const PlannedRoute& route);

// A few lines for a person; `title` heads them (for example the feature id).
std::string formatSummary(const RouteSummary& summary, const std::string& title);

// "96.4%": a share as a percentage, rounded down to a tenth so that only a full share reads 100.
std::string formatShare(double share);
// "km 12.350 to km 12.925, km 40.100 to km 41.002 and 3 more": the first `listed` gaps, the rest
// counted.
std::string formatGaps(const std::vector<CoverageGap>& gaps, std::size_t listed = 10);

// "1 h 02 min", "12 min 05 s", "45 s".
std::string formatDuration(double seconds);
// "850 m", "12.4 km".
std::string formatDistance(double metres);

}  // namespace ribbon::cli
