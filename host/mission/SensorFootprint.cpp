/*
 * Works out which strip of flat ground, across the track, a tilted beam images from a given
 * height. The constructor turns the angles into two edge depressions below the horizon and rejects
 * beams that have no finite footprint; of() feeds it from a Sensor's properties. band() then meets
 * both edges with the ground. A NaN maximum range stands for "not set" throughout.
 */
#include "kv/wen/msn/SensorFootprint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace kv::wen::msn {
namespace {

std::string degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The signed ground distance, to the look side, where a ray `depression_deg` below the horizon
// meets flat ground `height_m` below; a ray at or above the horizon is cut at `maxRange_m`.
double groundDistance_m(double depression_deg, double height_m, double maxRange_m) {
  if (depression_deg <= 0.0) return maxRange_m;
  // The ray has swung past straight down and up to the horizon on the other side, hence the minus
  // sign.
  if (depression_deg >= 180.0) return -maxRange_m;
  const double radians = depression_deg * std::numbers::pi / 180.0;
  // The sine cannot be zero here, as 0 and 180 were handled above. At height 100, 45 degrees gives
  // 100, 90 gives about 0 and 135 gives -100.
  return height_m * std::cos(radians) / std::sin(radians);
}

}  // namespace

// A frameYRotation of -45 with a fov of 30 gives depressions 30 (upper) and 60 (lower). A
// frameXRotation of zero counts as looking right.
SensorFootprint::SensorFootprint(double frameXRotation_deg, double frameYRotation_deg,
                                 double fov_deg, double maxRange_m)
    : looksRight_(!(frameXRotation_deg < 0.0)),
      upperDepression_deg_(-frameYRotation_deg - fov_deg / 2.0),
      lowerDepression_deg_(-frameYRotation_deg + fov_deg / 2.0),
      maxRange_m_(maxRange_m) {
  if (!std::isfinite(frameXRotation_deg)) {
    throw std::invalid_argument("frameXRotation must be a finite number of degrees");
  }
  if (!std::isfinite(frameYRotation_deg)) {
    throw std::invalid_argument("frameYRotation must be a finite number of degrees");
  }
  // Written as a negated range so that NaN is rejected too.
  if (!(fov_deg > 0.0 && fov_deg <= 180.0)) {
    throw std::invalid_argument("fov must be above 0 and at most 180 degrees, got " +
                                degrees(fov_deg));
  }
  if (!std::isnan(maxRange_m) && !(maxRange_m > 0.0 && std::isfinite(maxRange_m))) {
    throw std::invalid_argument("maxRange must be a positive number of metres, got " +
                                degrees(maxRange_m));
  }
  const std::string angles =
      "frameYRotation " + degrees(frameYRotation_deg) + " and fov " + degrees(fov_deg);
  if (lowerDepression_deg_ <= 0.0 || upperDepression_deg_ >= 180.0) {
    throw std::invalid_argument(angles +
                                ": the whole beam looks at or above the horizon and images no "
                                "ground");
  }
  // For example, frameYRotation -10 with fov 30 puts the upper edge at -5, above the horizon,
  // which needs a maxRange to end the swath.
  if (std::isnan(maxRange_m) && (upperDepression_deg_ <= 0.0 || lowerDepression_deg_ >= 180.0)) {
    throw std::invalid_argument(angles +
                                ": a beam edge reaches the horizon, so the swath has no far "
                                "end; set maxRange, the farthest ground distance imaged, in "
                                "metres");
  }
}

SensorFootprint SensorFootprint::of(Sensor& payload) {
  if (payload.fov().isEmpty()) throw std::invalid_argument("fov, the beam width, is not set");
  const double maxRange_m = payload.maxRange().isEmpty() ? std::numeric_limits<double>::quiet_NaN()
                                                         : payload.maxRange().getAsDouble();
  return SensorFootprint(payload.frameXRotation().getAsDouble(),
                         payload.frameYRotation().getAsDouble(), payload.fov().getAsDouble(),
                         maxRange_m);
}

// Distances are positive to the right of the track. A height that is zero, negative or NaN is
// taken as 0.
CrossTrackBand SensorFootprint::band(double height_m) const {
  const double height = height_m > 0.0 ? height_m : 0.0;
  // To the look side: the lower edge meets the ground nearer the track than the upper one.
  double nearSide_m = groundDistance_m(lowerDepression_deg_, height, maxRange_m_);
  double farSide_m = groundDistance_m(upperDepression_deg_, height, maxRange_m_);
  if (!std::isnan(maxRange_m_)) {
    nearSide_m = std::clamp(nearSide_m, -maxRange_m_, maxRange_m_);
    farSide_m = std::clamp(farSide_m, -maxRange_m_, maxRange_m_);
  }
  if (looksRight_) return {nearSide_m, farSide_m};
  // Looking left mirrors the band, so the ends swap to keep the smaller first: 58 to 173 becomes
  // -173 to -58.
  return {-farSide_m, -nearSide_m};
}

}  // namespace kv::wen::msn
