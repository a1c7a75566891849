/*
 * Turns a stretch of route into samples along its geodesics and fits flown heights to them, either
 * as straight climbs or as level runs joined by vertical steps. Sampling leaves reference_m at 0,
 * so the references have to be filled in before the samples go to a fit. Both fits return points
 * in flight order that refer to samples by index, so the sample vector must keep its order while
 * the points are in use.
 */
#include "FollowProfile.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kv::wen::msn::follow {
namespace {

// Departures below a micrometre are rounding, not terrain: without this slack a tolerance of 0
// would put a point on every sample of an even slope.
constexpr double kRoundoff_m = 1e-6;

double requiredHeight(const ProfileSample& sample, double relativeHeight_m) {
  return sample.reference_m + relativeHeight_m;
}

}  // namespace

std::vector<ProfileSample> sampleStretch(const Route& route, int startIndex, int count,
                                         double spacing_m, const LegCheck& checkLeg) {
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  std::vector<ProfileSample> samples;
  samples.reserve(static_cast<std::size_t>(count));
  for (int index = startIndex; index < startIndex + count; ++index) {
    ProfileSample waypoint;
    waypoint.position = route.at(index).position();
    waypoint.waypointIndex = index;
    if (!samples.empty()) {
      // A copy, because the push_back calls below can reallocate the vector while the leg's start
      // is still needed.
      const ProfileSample from = samples.back();
      const GeographicLib::GeodesicLine leg = geodesic.InverseLine(
          from.position.y, from.position.x, waypoint.position.y, waypoint.position.x);
      const double length_m = leg.Distance();
      if (checkLeg) checkLeg(index - 1, length_m);
      // Rounding up keeps each piece within spacing_m: 250 m at a spacing of 100 m gives 3 pieces
      // of 83.3 m, hence two points between the waypoints. A leg of zero length gives 0 pieces and
      // no points.
      const double pieces = std::isfinite(spacing_m) ? std::ceil(length_m / spacing_m) : 1.0;
      for (double piece = 1.0; piece < pieces; piece += 1.0) {
        const double fraction = piece / pieces;
        ProfileSample sample;
        leg.Position(length_m * fraction, sample.position.y, sample.position.x);
        sample.position.w = from.position.w + (waypoint.position.w - from.position.w) * fraction;
        sample.along_m = from.along_m + length_m * fraction;
        samples.push_back(sample);
      }
      waypoint.along_m = from.along_m + length_m;
    }
    samples.push_back(waypoint);
  }
  return samples;
}

std::vector<ProfilePoint> fitClimbs(const std::vector<ProfileSample>& samples,
                                    double relativeHeight_m, double tolerance_m) {
  std::vector<bool> isPoint(samples.size(), false);
  std::vector<std::pair<std::size_t, std::size_t>> openLegs;
  // Relies on sample 0 being a waypoint, as sampleStretch makes it, since the first leg is fitted
  // from there.
  std::size_t previousWaypoint = 0;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    if (samples[k].waypointIndex < 0) continue;
    isPoint[k] = true;
    if (k > previousWaypoint + 1) openLegs.emplace_back(previousWaypoint, k);
    previousWaypoint = k;
  }

  // Each open leg runs straight from point `from` to point `to`; split it at its worst sample
  // until none departs by more than the tolerance.
  while (!openLegs.empty()) {
    const auto [from, to] = openLegs.back();
    openLegs.pop_back();
    const double fromZ_m = requiredHeight(samples[from], relativeHeight_m);
    const double toZ_m = requiredHeight(samples[to], relativeHeight_m);
    const double length_m = samples[to].along_m - samples[from].along_m;
    std::size_t worst = from;
    double worstDeparture_m = 0.0;
    for (std::size_t k = from + 1; k < to; ++k) {
      // Waypoints at the same position give a leg of zero length; the fraction 0 avoids dividing
      // by it.
      const double fraction =
          length_m > 0.0 ? (samples[k].along_m - samples[from].along_m) / length_m : 0.0;
      const double lineZ_m = fromZ_m + (toZ_m - fromZ_m) * fraction;
      const double departure_m = std::fabs(requiredHeight(samples[k], relativeHeight_m) - lineZ_m);
      if (departure_m > worstDeparture_m) {
        worstDeparture_m = departure_m;
        worst = k;
      }
    }
    // With required heights 100, 130, 100 at 0, 50 and 100 m and a tolerance of 10, the middle
    // sample departs by 30 and becomes a point. The worst sample lies strictly inside the leg, so
    // both halves are shorter and the splitting ends.
    if (worstDeparture_m > tolerance_m + kRoundoff_m) {
      isPoint[worst] = true;
      if (worst > from + 1) openLegs.emplace_back(from, worst);
      if (to > worst + 1) openLegs.emplace_back(worst, to);
    }
  }

  std::vector<ProfilePoint> points;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    if (!isPoint[k]) continue;
    points.push_back({static_cast<int>(k), requiredHeight(samples[k], relativeHeight_m),
                      samples[k].waypointIndex >= 0});
  }
  return points;
}

std::vector<ProfilePoint> fitLevels(const std::vector<ProfileSample>& samples,
                                    double relativeHeight_m, double tolerance_m) {
  // Runs [runFirst[j], runFirst[j + 1]) and their levels, cut greedily from the start.
  std::vector<std::size_t> runFirst;
  std::vector<double> runLevel_m;
  double lowest_m = 0.0;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const double required_m = requiredHeight(samples[k], relativeHeight_m);
    // The empty test comes first because back() needs an existing run. With a tolerance of 5,
    // required heights 100, 104, 109, 103 give three runs with levels 104, 109 and 103.
    if (runFirst.empty() ||
        std::max(runLevel_m.back(), required_m) - std::min(lowest_m, required_m) >
            tolerance_m + kRoundoff_m) {
      runFirst.push_back(k);
      runLevel_m.push_back(required_m);
      lowest_m = required_m;
    } else {
      runLevel_m.back() = std::max(runLevel_m.back(), required_m);
      lowest_m = std::min(lowest_m, required_m);
    }
  }
  // The end sentinel gives the last run its limit; without samples it is the sole entry and no run
  // is visited.
  runFirst.push_back(samples.size());

  std::vector<ProfilePoint> points;
  for (std::size_t run = 0; run + 1 < runFirst.size(); ++run) {
    const double level_m = runLevel_m[run];
    const bool descendsIn = run > 0 && runLevel_m[run - 1] > level_m;
    const bool climbsOut = run + 2 < runFirst.size() && runLevel_m[run + 1] > level_m;
    const std::size_t first = runFirst[run];
    const std::size_t last = runFirst[run + 1] - 1;
    for (std::size_t k = first; k <= last; ++k) {
      const int sample = static_cast<int>(k);
      const bool isWaypoint = samples[k].waypointIndex >= 0;
      const bool descendsHere = descendsIn && k == first;
      const bool climbsHere = climbsOut && k == last;
      // The order of these pushes is the order flown: a run of one sample between two higher runs
      // gives three points at one position, down from the previous level, its own level, then up
      // to the next.
      if (descendsHere) points.push_back({sample, runLevel_m[run - 1], false});
      if (isWaypoint || descendsHere || climbsHere) points.push_back({sample, level_m, isWaypoint});
      if (climbsHere) points.push_back({sample, runLevel_m[run + 1], false});
    }
  }
  return points;
}

}  // namespace kv::wen::msn::follow
