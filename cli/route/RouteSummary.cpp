/*
 * Turns a planned route into the figures a person checks before flying, and those figures into
 * text. One pass over the waypoints counts stripes, loops and corners and adds up the length; a
 * second step copies what simplification, coverage and mission preparation left on the route. The
 * two steps set different fields of the same RouteSummary, so the second can follow later, once
 * the route has been prepared. The formatter then leaves out or rewords the blocks whose figures
 * are missing.
 */
#include "route/RouteSummary.h"

#include "base/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace ribbon::cli {

RouteSummary summarize(const PlannedRoute& route) {
  RouteSummary summary = flightFigures(route);
  addPreparedFigures(summary, route);
  return summary;
}

RouteSummary flightFigures(const PlannedRoute& route) {
  RouteSummary summary;
  summary.stripes = route.stripeCount;
  summary.waypoints = static_cast<int>(route.waypoints.size());
  summary.frame = route.frame;
  // A vertex height that is not finite or is exactly 0 counts as no height, so a line lying flat
  // at 0 does not set the flag.
  summary.targetHeightsUnused =
      route.frame == AltitudeFrame::relative &&
      std::any_of(route.targetLine.begin(), route.targetLine.end(), [](const Coordinate& vertex) {
        return std::isfinite(vertex.z) && vertex.z != 0.0;
      });
  // Legs and aim distances are short: the short-line solution serves nearly all of them.
  std::vector<double> aimDistances_m;
  const RouteWaypoint* previous = nullptr;
  bool seenStripe = false;
  // Between stripes on a corner route's points; points following inserted on a leg between
  // stripes are no corner route.
  bool inCorner = false;
  for (const RouteWaypoint& point : route.waypoints) {
    // Only the first point of a run of pre-turn points counts: preturn, preturn, action, preturn
    // gives two loops.
    const bool startsLoop = point.kind == WaypointKind::preturn &&
                            (previous == nullptr || previous->kind != WaypointKind::preturn);
    if (startsLoop) ++summary.preturnLoops;
    // A corner is counted when the next stripe is reached, not when the last one is left. Stripes
    // 0, 0, -1, -1, 1 on plain waypoints give one corner, while points before the first stripe or
    // after the last give none. Pre-turn points without a stripe leave the state as it is.
    if (point.stripe >= 0) {
      if (inCorner) ++summary.cornerRoutes;
      inCorner = false;
      seenStripe = true;
    } else if (point.kind != WaypointKind::preturn && !point.insertedByFollowing && seenStripe) {
      inCorner = true;
    }
    if (point.isAimed()) {
      ++summary.aimedPoints;
      // Target points hold latitude in y and longitude in x, hence y before x here.
      aimDistances_m.push_back(geodesy::shortLineDistance_m(
          point.latitude_deg, point.longitude_deg, point.targetPoint->y, point.targetPoint->x));
    }
    // Every waypoint takes part, so loops, corners and feeder points add to the length as well as
    // the stripes.
    if (previous != nullptr) {
      summary.length_m += geodesy::shortLineDistance_m(
          previous->latitude_deg, previous->longitude_deg, point.latitude_deg, point.longitude_deg);
    }
    previous = &point;
  }
  // Without aimed points both distances keep their NaN, and there is no middle element to read.
  if (!aimDistances_m.empty()) {
    const auto middle =
        aimDistances_m.begin() + static_cast<std::ptrdiff_t>(aimDistances_m.size() / 2);
    // Only the middle element has to be in its sorted place, so a full sort is not needed. With an
    // even count this is the upper of the two middle values: 10, 20, 30 and 40 m give index 2, so
    // 30 m. The vector is left reordered, which does not matter to the maximum.
    std::nth_element(aimDistances_m.begin(), middle, aimDistances_m.end());
    summary.aimDistanceMedian_m = *middle;
    summary.aimDistanceMax_m = *std::max_element(aimDistances_m.begin(), aimDistances_m.end());
  }
  const double speed = route.vehicle.cruiseSpeed_mps;
  // A cruise speed of 0 gives a flight time of 0 instead of a division by zero.
  summary.flightTime_s = speed > 0.0 ? summary.length_m / speed : 0.0;
  return summary;
}

// Copies what the route holds at the time of the call, so simplification, coverage and mission
// must be filled in first. The flight figures already in the summary are left alone.
void addPreparedFigures(RouteSummary& summary, const PlannedRoute& route) {
  summary.simplification = route.simplification;
  summary.coverage = route.coverage;
  summary.corridorCoverage = route.corridorCoverage;
  summary.missionItems = route.mission.heldItems;
  summary.maxMissionItems = route.mission.maxMissionItems;
  summary.missionParts = static_cast<int>(route.mission.parts.size());
  summary.unmergedMissionItems = route.mission.unmergedHeldItems;
  summary.missionShape = route.mission.shape;
  summary.partStartsFromHome_m = route.mission.partStartsFromHome_m;
}

namespace {

std::string missionShapeText(const MissionShape& shape) {
  std::string text = shape.airborne ? "starts airborne (no take-off)" : "take-off over home";
  switch (shape.end) {
    case MissionEnd::returnToLaunch:
      return text + ", then return to launch";
    case MissionEnd::loiter:
      return text + ", ends loitering at the last waypoint";
    case MissionEnd::land:
      return text + ", ends landing at home";
    case MissionEnd::none:
      // A mission without an end item leaves the switch and gets the closing text below.
      break;
  }
  return text + ", no end item";
}

// "none", or the number of gaps, their length and the first ten.
std::string gapsText(const LineCoverage& coverage) {
  if (coverage.gaps.empty()) return "none";
  // The length comes from the totals, not from the gaps listed, so it also counts gaps beyond the
  // first ten: 5000 m with 4800 m covered reads 200 m.
  return std::to_string(coverage.gaps.size()) + " (" +
         formatDistance(coverage.length_m - coverage.covered_m) +
         " not imaged): " + formatGaps(coverage.gaps);
}

// "none", or the number of stretches along the line where part of the corridor's width is not
// imaged, and the first ten.
std::string corridorGapsText(const LineCoverage& corridor) {
  if (corridor.gaps.empty()) return "none";
  return std::to_string(corridor.gaps.size()) +
         " stretches with part of the width not imaged: " + formatGaps(corridor.gaps);
}

}  // namespace

std::string formatShare(double share) {
  char text[32];
  // Rounding down keeps 0.9996 at 99.9%. The added 1e-9 makes up for a product that floating point
  // leaves just under a whole number, which floor would otherwise lower by a tenth.
  std::snprintf(text, sizeof text, "%.1f%%", std::floor(share * 1000.0 + 1e-9) / 10.0);
  return text;
}

std::string formatGaps(const std::vector<CoverageGap>& gaps, std::size_t listed) {
  std::string text;
  const std::size_t shown = std::min(gaps.size(), listed);
  for (std::size_t i = 0; i < shown; ++i) {
    char gap[96];
    std::snprintf(gap, sizeof gap, "km %.3f to km %.3f", gaps[i].from_m / 1000.0,
                  gaps[i].to_m / 1000.0);
    // The word "and" goes before the last gap only when none is left out, as the count of the rest
    // brings its own: two gaps read "a and b", three with two listed read "a, b and 1 more".
    if (i > 0) text += i + 1 == shown && gaps.size() == shown ? " and " : ", ";
    text += gap;
  }
  if (gaps.size() > shown) text += " and " + std::to_string(gaps.size() - shown) + " more";
  return text;
}

std::string formatDuration(double seconds) {
  // Rounded to whole seconds before the unit is chosen, so 59.6 s reads "1 min 00 s" and not "60
  // s". From an hour up the seconds are cut off: 3659 s reads "1 h 00 min".
  const long long total = std::llround(seconds);
  char text[64];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld h %02lld min", total / 3600, (total % 3600) / 60);
  } else if (total >= 60) {
    std::snprintf(text, sizeof text, "%lld min %02lld s", total / 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld s", total);
  }
  return text;
}

std::string formatDistance(double metres) {
  char text[64];
  if (metres >= 1000.0) {
    std::snprintf(text, sizeof text, "%.1f km", metres / 1000.0);
  } else {
    std::snprintf(text, sizeof text, "%.0f m", metres);
  }
  return text;
}

std::string formatSummary(const RouteSummary& summary, const std::string& title) {
  const char* frameText = "relative (heights above the take-off point)";
  if (summary.frame == AltitudeFrame::absolute) frameText = "absolute (heights above sea level)";
  if (summary.frame == AltitudeFrame::terrain) {
    frameText = "terrain (fitted to the elevation model; heights above the ground)";
  }
  std::ostringstream out;
  out << title << "\n"
      << "  stripes:         " << summary.stripes << "\n"
      << "  waypoints:       " << summary.waypoints << "\n"
      << "  pre-turn loops:  " << summary.preturnLoops << "\n"
      << "  corner routes:   " << summary.cornerRoutes << "\n"
      << "  aimed points:    " << summary.aimedPoints << "\n";
  // The distances are NaN when no point is aimed, so they are not printed then.
  if (summary.aimedPoints > 0) {
    out << "  aim distance:    median " << formatDistance(summary.aimDistanceMedian_m) << ", max "
        << formatDistance(summary.aimDistanceMax_m) << " (aimed point to its target point)\n";
  }
  out << "  route length:    " << formatDistance(summary.length_m) << "\n"
      << "  flight time:     " << formatDuration(summary.flightTime_s) << " at cruise speed\n"
      << "  altitude frame:  " << frameText << "\n";
  if (summary.simplification.tolerance_m > 0.0) {
    out << "  target line:     " << summary.simplification.verticesBefore << " vertices, "
        << summary.simplification.verticesAfter << " after simplifying within "
        << formatDistance(summary.simplification.tolerance_m) << " (largest deviation "
        << formatDistance(summary.simplification.largestDeviation_m) << ")"
        << (summary.aimedPoints > 0 ? ", aimed at its vertices" : "") << "\n";
  }
  // An item count of 0 means no mission was prepared, which drops the whole mission block.
  if (summary.missionItems > 0) {
    out << "  mission items:   " << summary.missionItems << " (vehicle limit "
        << summary.maxMissionItems << ")";
    if (summary.missionParts > 1) out << ", in " << summary.missionParts << " parts";
    // The counts differ only when close points were merged; the distance is held in metres and
    // shown in centimetres.
    if (summary.unmergedMissionItems != summary.missionItems) {
      out << "; " << summary.unmergedMissionItems << " before points within " << samePlace_m * 100.0
          << " cm of each other became one waypoint";
    }
    out << "\n  mission:         " << missionShapeText(summary.missionShape) << "\n";
    out << (summary.missionParts > 1 ? "  parts start:     " : "  mission start:   ");
    for (std::size_t k = 0; k < summary.partStartsFromHome_m.size(); ++k) {
      // The first entry is tested before the last, so a single part gets no separator; three parts
      // read "a, b and c".
      out << (k == 0                                         ? ""
              : k + 1 == summary.partStartsFromHome_m.size() ? " and "
                                                             : ", ")
          << formatDistance(summary.partStartsFromHome_m[k]);
    }
    out << " from home\n";
  }
  if (summary.coverage) {
    const LineCoverage& coverage = *summary.coverage;
    out << "  coverage:        " << formatShare(coverage.coveredShare())
        << " of the target line imaged, " << formatShare(coverage.overlappedShare())
        << " by two or more stripes\n";
    out << "  gaps:            " << gapsText(coverage) << "\n";
    // Corridor figures are printed only beside those of the target line; alone they would not
    // show.
    if (summary.corridorCoverage) {
      out << "  corridor:        " << formatShare(summary.corridorCoverage->coveredShare())
          << " of the corridor between the outermost stripes imaged, "
          << formatShare(summary.corridorCoverage->overlappedShare()) << " by two or more stripes\n"
          << "  corridor gaps:   " << corridorGapsText(*summary.corridorCoverage) << "\n";
    }
  } else {
    out << "  coverage:        not measured: payload.fov (the beam width) is not set\n";
  }
  if (summary.targetHeightsUnused) {
    out << "  note: the target line's heights are not used: the route flies target.relativeHeight "
           "above the take-off point; set target.adaptiveLine to fly that high above the line\n";
  }
  return out.str();
}

}  // namespace ribbon::cli
