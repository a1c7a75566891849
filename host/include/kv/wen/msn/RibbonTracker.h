// RibbonTracker: the ribbon builder, the host's Builder of stripes. The class keeps the host's
// name; everything else about it is named "stripe": its code is host/mission/stripe, its tests
// tests/stripe and its benchmark bench/stripe. Each rebuild adds one stripe: the prepared target
// line shifted sideways along the spheroid by signOffset() metres (positive to the left of the
// line's direction), flown in the line's direction (sweepDirction() 0) or reversed (1).
//
// result() features: 0 the target line, 1 the ribbon's outline (a polygon around all stripes),
// 2 the stripe lines as the subsets of its shape, in pass order, points in flight order.
// Before the first rebuild the result has no features.
//
// Stripe geometry (WGS84 geodesics throughout):
// - Every stripe has exactly one vertex per target vertex: vertex k is made from target vertex
//   k (in flight order, so reversed on a reversed sweep), whatever folds, loops and corners do.
// - Corners are mitred while the mitre point lies within 2 * |signOffset| of the vertex (outer
//   turns up to 120 degrees); beyond, the mitre is clipped: one vertex on the bisector, exactly
//   2 * |signOffset| from the vertex, and so nearer the legs' geodesics than |signOffset|. Inner
//   corners are always mitred.
// - Every other stripe vertex made at a corner lies |signOffset| from the geodesics of the
//   target legs it belongs to, within 1 cm + 1e-6 * |signOffset|; an offset of 0 gives the line
//   itself.
// - Where the offset exceeds what the inner side of a bend allows, the folded part is removed
//   and the legs on either side are joined where their offset curves meet (or, where those run
//   apart, by a step between them). A stripe never crosses itself unless the target line crosses
//   or touches itself; loops left where distant parts of the line come within twice the offset
//   of each other are cut out at the crossing. Stripe vertices keep |signOffset| from the legs
//   they follow, not from other parts of the line that may come nearer.
// - The target vertices of a part removed by a fold or a cut loop collapse onto the point where
//   the stripe goes on: exact copies of it, z and w included (those of the first vertex of the
//   run), so that a planner sees them as repeats of one point.
// - Mitre limit: no stripe vertex lies farther than 2 * |signOffset| from the target line. A
//   joining whose offset curves meet farther out than that from both its legs is pulled in, along
//   the geodesic towards the nearer of the two vertices it joins, to that distance. A vertex that
//   is not a collapsed copy lies within 2 * |signOffset| of its own target vertex, or, at an inner
//   mitre, |signOffset| from both its legs.
// - The bound holds for offsets up to 500 km; the corner formula's error grows with the cube of
//   the offset (some metres at 1000 km round a sharp bend), which needCheck reports.
// - Target vertices that repeat the previous one (closer than 1 mm) get the previous stripe
//   vertex's position; they are kept in the target as given.
// - Stripe vertices carry z and w of their target vertex, but for collapsed copies (above).
//
// Settings (entries of props() under the accessor's name):
// - signOffset: metres, finite; empty reads 0.
// - sweepDirction: 0 or 1; empty reads 0.
// - needCheck: non-zero makes rebuild measure every corner point of the new stripe afresh
//   against the accuracy above (a clipped point by its distance from the vertex and, on the
//   bisector, its equal distances from both legs) and raise std::runtime_error naming the target
//   vertex if one is off. Costs 10 to 13% of the build: each point is placed from its vertex's
//   sines and cosines and measured in its leg's plane first, with geodesic solutions only near
//   or beyond the tolerance.
// - Other entries ("sensorModel", "viewBearing", "antennaAngle", "fov", "relativeHeight", ...)
//   do not shape the stripes; they are copied into the properties of the result's three
//   features for whoever exports them.
// Feature 2 also gets "stripeOffsets" (list of reals, metres) and "stripeSweeps" (list of
// integers), one entry per stripe in pass order.
//
// Errors: preProgress and rebuild raise std::invalid_argument naming the vertex for a line that
// cannot be flown (no vertices, non-finite coordinates, latitudes beyond +-90, fewer than two
// distinct vertices), and rebuild for a non-finite signOffset or a sweepDirction other than 0
// or 1; rebuild raises std::runtime_error ("... folds away between target vertices ...") only
// when no part of the stripe can be flown clear of the line: where folds reach the line's first
// or last legs, the stripe starts (ends) at the first (last) point where it is clear of the line,
// the target vertices before (after) it collapsed onto it. A failed rebuild leaves the result as
// it was.
//
// Progress: rebuild calls a non-empty callback with 0 before and 1 after the stripe (user data
// null); a zero answer to the first stops it with std::runtime_error. preProgress does not
// call it.
#pragma once

#include "kv/wen/msn/Builder.h"

namespace kv::wen::msn {

class KV_MSN_API RibbonTracker : public Builder {
 public:
  RibbonTracker();

  qel::Property& needCheck();
  qel::Property& signOffset();
  // The name, spelling included, is fixed by the host's binary interface.
  qel::Property& sweepDirction();

  // Checks the target's line and returns the target itself (a handle sharing its state): the
  // preparation changes nothing, so preparing a prepared target again is harmless. The line's
  // legs are solved here once and reused by every rebuild over the same line.
  // std::invalid_argument naming the vertex for a line that cannot be flown.
  Target preProgress(Target& target, ProgressFunc progress) override;
  void rebuild(Target& target, ProgressFunc progress) override;
};

}  // namespace kv::wen::msn
