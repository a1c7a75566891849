// The check that needCheck asks for, within stripeTolerance_m: every stripe point made at a
// corner lies |offset| from the geodesic of each leg it belongs to, except a clipped one, which
// lies kMitreLimit * |offset| from its apex and as far from one leg as from the other.
//
// Each distance is first measured in the plane that holds the leg's geodesic at its nearer end
// (the surface normal and the leg's direction there, made once per line in LegFrames): the
// point's distance from that plane, in Earth-centred coordinates (placed from the sines and
// cosines of the vertex where its legs meet, without trigonometry), is its distance from the
// geodesic to well under a millimetre while the offset is at most kQuickOffset_m and the foot
// within kQuickReach_m of the leg's end. A distance found within the tolerance by more than
// kQuickMargin_m passes; any other (and every distance beyond those reaches) is measured afresh
// with geodesic solutions (a direct one for the foot, an inverse one across) and judged on that,
// so the check passes and fails exactly as the geodesic measurement does, at a small part of its
// cost.
#pragma once

#include "StripeCorners.h"
#include "StripeLine.h"
#include "qel/Vec3.h"

#include <vector>

namespace kv::wen::msn::stripe {

constexpr double kQuickOffset_m = 5000.0;
constexpr double kQuickReach_m = 10000.0;
constexpr double kQuickMargin_m = 0.002;

// The accuracy the builder promises: 1 cm plus one part in a million of the offset.
double stripeTolerance_m(double offset_m);

// Earth-centred, Earth-fixed coordinates of a point on the WGS84 ellipsoid, in metres.
using Ecef = qel::earth::Vec3;
Ecef ecefOf(const LatLon& point);

// What the check measures in, made once per line: at every distinct vertex its Earth-centred
// position and the sines and cosines of its latitude and longitude (from which the positions of
// points near it follow without trigonometry), and at each end of every leg the unit normal,
// pointing left, of the plane that holds the leg's geodesic there.
class LegFrames {
 public:
  explicit LegFrames(const StripeLine& line);

  struct Anchor {
    LatLon position;
    Ecef origin;
    double sinLatitude = 0.0, cosLatitude = 0.0, sinLongitude = 0.0, cosLongitude = 1.0;
  };
  struct LegEnds {
    Ecef startLeft;
    Ecef endLeft;
    double length_m = 0.0;
  };
  // Leg k runs from anchor k to anchor k + 1.
  const Anchor& start(int leg) const { return anchors_[static_cast<std::size_t>(leg)]; }
  const Anchor& end(int leg) const { return anchors_[static_cast<std::size_t>(leg) + 1]; }
  const LegEnds& ends(int leg) const { return legs_[static_cast<std::size_t>(leg)]; }

 private:
  std::vector<Anchor> anchors_;
  std::vector<LegEnds> legs_;
};

// The Earth-centred position of `point`, by the angle-sum formulas from `anchor`'s sines and
// cosines when it lies within a degree of the anchor in latitude and longitude (exact to
// rounding), and by ecefOf otherwise.
Ecef ecefNear(const LegFrames::Anchor& anchor, const LatLon& point);

// Throws std::runtime_error naming the target vertex and the leg (or apex) when a point is off.
void checkStripe(const StripeLine& line, const LegFrames& frames,
                 const std::vector<Corner>& corners, double offset_m);

}  // namespace kv::wen::msn::stripe
