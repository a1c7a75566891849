// The height profile of a followed stretch of a route and the two ways of fitting a flown
// height to it. Internal to the mission library.
//
// A profile is the stretch's waypoints in flight order, with points sampled along the legs
// between them where the followed height can change within a leg (terrain). Each sample has a
// reference height, the ground or line height under it; the flight must keep relativeHeight_m
// above it, so a sample's required height is reference_m + relativeHeight_m.
#pragma once

#include <functional>
#include <vector>

#include "kv/wen/msn/Route.h"

namespace kv::wen::msn::follow {

struct ProfileSample {
  Coordinate position;       // x longitude, y latitude (degrees), w the time tag; z unused
  double along_m = 0.0;      // distance flown from the stretch's first waypoint, metres
  double reference_m = 0.0;  // ground or line height under the point, metres
  int waypointIndex = -1;    // the route's waypoint at this sample; -1 for a point along a leg
};

// A point of the fitted flight: at the position of sample `sample`, height z_m. isWaypoint marks
// the sample's own waypoint (exactly one point per waypoint sample); any other point becomes a
// new plain waypoint.
struct ProfilePoint {
  int sample = 0;
  double z_m = 0.0;
  bool isWaypoint = false;
};

// Called with the route index of a leg's first waypoint and the leg's length before the leg is
// sampled; it may throw to refuse the leg.
using LegCheck = std::function<void(int legStart, double length_m)>;

// Samples of the waypoints [startIndex, startIndex + count) of `route` and, on each leg between
// two of them, of points along its geodesic at most spacing_m apart (evenly spread; none for
// spacing_m = +infinity), with time tags interpolated along the leg. References are 0.
std::vector<ProfileSample> sampleStretch(const Route& route, int startIndex, int count,
                                         double spacing_m, const LegCheck& checkLeg = {});

// Climbing flight (fixed wing): every waypoint at its required height, legs flown as straight
// climbs or descents. Where a leg's line departs from a sample's required height by more than
// tolerance_m (either way), the sample of largest departure becomes a new point at its required
// height and both halves are fitted again, until every sample is within the tolerance. No point
// is ever below its required height.
std::vector<ProfilePoint> fitClimbs(const std::vector<ProfileSample>& samples,
                                    double relativeHeight_m, double tolerance_m);

// Level flight with vertical steps (rotorcraft): the profile is cut into the fewest runs of
// samples whose required heights span at most tolerance_m; each run is flown level at its
// highest required height, so every sample is within [required, required + tolerance_m]. At a
// change of level the flight steps vertically: climbing at the last sample of the lower run,
// descending at the first sample of the lower run, so that the stretch between the two samples
// is flown at the higher level. A step is two points at one position: the waypoint (when the
// sample is one) keeps the level of its own run, a new point holds the other. An infinite
// tolerance gives one level for the whole profile.
std::vector<ProfilePoint> fitLevels(const std::vector<ProfileSample>& samples,
                                    double relativeHeight_m, double tolerance_m);

// A fitting method: fitClimbs or fitLevels.
using Fit = std::vector<ProfilePoint> (*)(const std::vector<ProfileSample>& samples,
                                          double relativeHeight_m, double tolerance_m);

}  // namespace kv::wen::msn::follow
