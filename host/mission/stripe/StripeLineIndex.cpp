/*
 * Holds the line's distinct vertices as unit vectors and its legs as arcs in a grid, so that a
 * query runs the exact arc test only on legs the grid offers. The constructor tests each leg
 * against earlier ones while inserting it, which settles crossesItself_ in the same pass. Queries
 * then only read this state.
 */
#include "StripeLineIndex.h"

#include <cmath>

namespace kv::wen::msn::stripe {
namespace {

constexpr double kSelfContact_m = 1e-3;

}  // namespace

StripeLineIndex::StripeLineIndex(const StripeLine& line)
    : grid_(kCellInArcs * line.meanLegLength_m(), line.legs().size()) {
  // Leg i runs from vertices_[i] to vertices_[i + 1], because each leg starts at the vertex where
  // the one before ended.
  vertices_.reserve(line.legs().size() + 1);
  vertices_.push_back(unitVector(line.position(line.legs().front().fromVertex)));
  for (const Leg& leg : line.legs()) vertices_.push_back(unitVector(line.position(leg.toVertex)));

  const int legCount = static_cast<int>(line.legs().size());
  std::vector<int> seenBy(static_cast<std::size_t>(legCount), -1);
  for (int leg = 0; leg < legCount; ++leg) {
    const Vec3& a = vertices_[static_cast<std::size_t>(leg)];
    const Vec3& b = vertices_[static_cast<std::size_t>(leg) + 1];
    grid_.insertVisiting(leg, a, b, kSelfContact_m, [&](int other) {
      // Leg `leg - 1` shares vertex a and would always count as contact, so leg 5 is tested
      // against legs 0 to 3 only. seenBy spares a second test of a leg met in several cells.
      if (crossesItself_ || other >= leg - 1 || seenBy[static_cast<std::size_t>(other)] == leg) {
        return;
      }
      seenBy[static_cast<std::size_t>(other)] = leg;
      const Vec3& c = vertices_[static_cast<std::size_t>(other)];
      const Vec3& d = vertices_[static_cast<std::size_t>(other) + 1];
      if (arcsNearerThan(a, b, c, d, kSelfContact_m)) crossesItself_ = true;
    });
  }
}

bool StripeLineIndex::touches(const LatLon& a, const LatLon& b, double tolerance_m) const {
  return touchesArc(unitVector(a), unitVector(b), tolerance_m);
}

bool StripeLineIndex::touchesArc(const Vec3& p, const Vec3& q, double tolerance_m) const {
  bool touching = false;
  grid_.forEachNear(p, q, tolerance_m, [&](int leg) {
    if (touching) return;
    const Vec3& c = vertices_[static_cast<std::size_t>(leg)];
    const Vec3& d = vertices_[static_cast<std::size_t>(leg) + 1];
    if (arcsNearerThan(p, q, c, d, tolerance_m)) touching = true;
  });
  return touching;
}

double StripeLineIndex::sphereGapToLeg_m(const LatLon& point, int leg) const {
  const Vec3 p = unitVector(point);
  const std::size_t first = static_cast<std::size_t>(leg);
  // Passing p twice makes an arc of no length, which stands for the point.
  return arcGap_m(p, p, vertices_[first], vertices_[first + 1]);
}

}  // namespace kv::wen::msn::stripe
