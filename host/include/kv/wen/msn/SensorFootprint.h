// SensorFootprint: what ground a payload images beside a straight leg, from its settings.
//
// The payload's beam is a fan across the flight direction:
//   - frameXRotation (the view bearing) picks the side it looks to: the right of the flight
//     direction when it is 0 or more, the left when it is negative. Only the side counts: a
//     squinted beam is treated as looking square to the side.
//   - frameYRotation (the antenna angle) is the elevation of the boresight in degrees: 0 looks
//     at the horizon, -90 straight down, below -90 past the nadir towards the other side.
//   - fov is the full width of the beam across the track, in degrees (0 up to 180).
//   - maxRange (metres, optional) is the farthest ground distance from the track it images.
// From height h above the ground a beam edge at depression d below the horizon (0 < d < 180)
// meets flat ground h / tan(d) to the look side (negative: beyond the nadir, on the other side).
// The swath is the band between where the two edges meet the ground: on the look side, or on
// both sides of the track when the beam holds the nadir. An edge at or above the horizon never
// meets the ground; it is cut at maxRange, which is then needed. With maxRange given, nothing
// farther from the track is imaged, whatever the angles.
//
// Approximations: the ground is flat under each leg, at the height the route was planned above
// (the take-off point, the target line or, for a route fitted to an elevation model, the ground
// under each end of the leg, the band then narrowing or widening linearly between them); the
// aircraft flies level along the leg. Turns, pre-turn loops and the legs between stripes image
// nothing.
#pragma once

#include "kv/wen/msn/Sensor.h"

namespace kv::wen::msn {

// A band along the track: signed ground distances across it in metres, positive to the right of
// the flight direction, from `start_m` to `end_m` (start_m <= end_m; equal: nothing imaged).
struct CrossTrackBand {
  double start_m = 0.0;
  double end_m = 0.0;

  double width_m() const { return end_m - start_m; }
};

class KV_MSN_API SensorFootprint {
 public:
  // The payload's settings of the same names: angles in degrees, maxRange_m a positive ground
  // distance or NaN for none. std::invalid_argument naming the settings when an angle is not
  // finite, fov is outside (0, 180], maxRange is not positive, the beam lies wholly at or above
  // the horizon, or an edge reaches the horizon without maxRange.
  SensorFootprint(double frameXRotation_deg, double frameYRotation_deg, double fov_deg,
                  double maxRange_m);

  // From the payload's properties; an empty frameXRotation or frameYRotation reads as 0, an
  // empty maxRange as no limit. std::invalid_argument as above, and when fov is empty.
  static SensorFootprint of(Sensor& payload);

  // The band imaged from `height_m` above flat ground; a height of 0 or less images a band of
  // no width, except where an edge is cut at maxRange.
  CrossTrackBand band(double height_m) const;

 private:
  bool looksRight_;
  double upperDepression_deg_;  // the beam edge nearest the horizon, degrees below it
  double lowerDepression_deg_;  // the other edge, nearer the nadir or past it
  double maxRange_m_;           // NaN: no limit
};

}  // namespace kv::wen::msn
