/*
 * Answers whether two short arcs on the unit sphere cross, where they cross and how far apart they
 * are, and keeps a hashed grid that narrows down which arcs need comparing. Crossings are decided
 * by the signs of volumes, distances in a plane that touches the sphere at an end point of the
 * first arc. The cheap tests run first: bounding balls, then the crossing test, then the
 * projection. The grid's table has a power of two of slots and is kept at most half full, which is
 * what lets every probe come to an end.
 */
#include "StripeSpace.h"

#include "qel/EarthCentred.h"

#include <kv/wen/qel/DegreeTrig.h>

#include <algorithm>
#include <cmath>

namespace kv::wen::msn::stripe {
namespace {

// Which side of the great circle through p and q the point r lies, as a signed volume taken
// from differences so that arcs of centimetres keep their precision.
double sideOf(const Vec3& p, const Vec3& q, const Vec3& r) {
  // Taking p away from q and r leaves the exact value at dot(cross(p, q), r), since p x p is zero
  // and p x q is at right angles to p. With p, q, r along x, y, z the result is 1, so positive
  // means left of the way from p to q.
  return dot(cross(p, minus(q, p)), minus(r, p));
}

// Central projection onto the plane tangent at `origin`, in metres: great circles become
// straight lines, and distances near the origin keep their length.
struct TangentPlane {
  explicit TangentPlane(const Vec3& origin) : origin(origin) {
    // The polar axis gives a true east, but its cross product with `origin` shrinks to zero at the
    // poles. Beyond about 64 degrees of latitude the x axis stands in, and the two directions are
    // then merely at right angles to each other.
    const Vec3 axis = std::fabs(origin.z) < 0.9 ? Vec3{0.0, 0.0, 1.0} : Vec3{1.0, 0.0, 0.0};
    const Vec3 e = cross(axis, origin);
    east = scaled(e, 1.0 / std::sqrt(dot(e, e)));
    north = cross(origin, east);
  }
  void project(const Vec3& v, double& x, double& y) const {
    // The cosine of the angle between v and the origin. It must be positive, so v has to lie less
    // than 90 degrees away.
    const double depth = dot(v, origin);
    x = kMeanRadius_m * dot(v, east) / depth;
    y = kMeanRadius_m * dot(v, north) / depth;
  }
  Vec3 origin;
  Vec3 east;
  Vec3 north;
};

double pointToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  // A segment of no length takes t = 0, which measures to its single point instead of dividing by
  // zero.
  double t = length2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double gapX = px - (ax + t * dx);
  const double gapY = py - (ay + t * dy);
  return std::sqrt(gapX * gapX + gapY * gapY);
}

// Each step can be undone, so different inputs stay different here. The spreading matters because
// keyOf keeps only the low 26 bits of the result.
std::uint64_t mixed(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

Vec3 unitVector(const LatLon& position) {
  double sinLat = 0.0, cosLat = 0.0, sinLon = 0.0, cosLon = 0.0;
  qel::sinCosDegrees(position.latitude_deg, sinLat, cosLat);
  qel::sinCosDegrees(position.longitude_deg, sinLon, cosLon);
  return qel::earth::unitNormal(sinLat, cosLat, sinLon, cosLon);
}

bool arcsCross(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  // Two great circles meet at two opposite points, and the sign tests below can't tell which. Arcs
  // on opposite sides of the sphere are therefore turned away first.
  if (dot(plus(a, b), plus(c, d)) <= 0.0) return false;
  const double sideC = sideOf(a, b, c);
  const double sideD = sideOf(a, b, d);
  // An end point lying on the other arc's circle makes the product zero, so touching arcs fail
  // here, as does a NaN.
  if (!(sideC * sideD < 0.0)) return false;
  const double sideA = sideOf(c, d, a);
  const double sideB = sideOf(c, d, b);
  return sideA * sideB < 0.0;
}

ArcCrossing arcCrossing(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  const double sideA = sideOf(c, d, a);
  const double sideB = sideOf(c, d, b);
  const double sideC = sideOf(a, b, c);
  const double sideD = sideOf(a, b, d);
  // The volume changes linearly along a chord, so its zero divides the chord by the end values: 3
  // and -1 give 3 / 4 = 0.75. Crossing arcs have ends of opposite sign, so neither divisor is
  // zero.
  return {sideA / (sideA - sideB), sideC / (sideC - sideD)};
}

double arcGap_m(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  if (arcsCross(a, b, c, d)) return 0.0;
  const TangentPlane plane(a);
  double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0, cx = 0.0, cy = 0.0, dx = 0.0, dy = 0.0;
  plane.project(a, ax, ay);
  plane.project(b, bx, by);
  plane.project(c, cx, cy);
  plane.project(d, dx, dy);
  // Segments that don't cross are closest at an end point of one of them, so four point distances
  // cover every case.
  return std::min({pointToSegment(ax, ay, cx, cy, dx, dy), pointToSegment(bx, by, cx, cy, dx, dy),
                   pointToSegment(cx, cy, ax, ay, bx, by), pointToSegment(dx, dy, ax, ay, bx, by)});
}

bool arcsNearerThan(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, double distance_m) {
  // Each arc lies within half its chord plus its bulge (chord^2 / 8) of its chord's midpoint, and
  // chords are shorter than arcs, so the balls' gap is a lower bound on the arcs' distance. The
  // margin covers arcGap_m's own error of a part in a million.
  const Vec3 chordAB = minus(b, a);
  const Vec3 chordCD = minus(d, c);
  const double lengthAB = std::sqrt(dot(chordAB, chordAB));
  const double lengthCD = std::sqrt(dot(chordCD, chordCD));
  const double reach =
      0.5 * (lengthAB + lengthCD) + 0.125 * (lengthAB * lengthAB + lengthCD * lengthCD);
  const Vec3 between = minus(plus(a, b), plus(c, d));
  // Half the length of `between` is the distance between the two chords' midpoints.
  const double apart = 0.5 * std::sqrt(dot(between, between)) - reach;
  if (apart * kMeanRadius_m > distance_m * (1.0 + 1e-5) + 1e-9) return false;
  return arcGap_m(a, b, c, d) < distance_m;
}

ArcGrid::ArcGrid(double cellSize_m, std::size_t expectedArcs)
    : cellSize_(cellSize_m / kMeanRadius_m) {
  // slotFor wraps with a bit mask, so the capacity must stay a power of two: 100 expected arcs
  // give 128 slots.
  std::size_t capacity = 16;
  while (capacity < expectedArcs) capacity *= 2;
  slots_.assign(capacity, Slot{0, -1});
  entries_.reserve(2 * expectedArcs);
}

ArcGrid::Box ArcGrid::boxOf(const Vec3& a, const Vec3& b, double margin_m) const {
  // The arc bulges from its chord by at most chord^2 / 8 on the unit sphere.
  const Vec3 chord = minus(b, a);
  const double widen = dot(chord, chord) / 8.0 + margin_m / kMeanRadius_m;
  const double low[3] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  const double high[3] = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  Box box{};
  for (int axis = 0; axis < 3; ++axis) {
    // Rounding down rather than towards zero keeps the cells on both sides of zero apart: -0.5
    // falls in cell -1, not 0. Both bounds belong to the box.
    box.low[axis] = static_cast<std::int64_t>(std::floor((low[axis] - widen) / cellSize_));
    box.high[axis] = static_cast<std::int64_t>(std::floor((high[axis] + widen) / cellSize_));
  }
  return box;
}

std::uint32_t ArcGrid::keyOf(std::int64_t i, std::int64_t j, std::int64_t k) {
  const std::uint64_t block = mixed(static_cast<std::uint64_t>(i >> 2) * 0x9E3779B97F4A7C15ULL ^
                                    static_cast<std::uint64_t>(j >> 2) * 0xC2B2AE3D27D4EB4FULL ^
                                    static_cast<std::uint64_t>(k >> 2) * 0x165667B19E3779F9ULL);
  // Two bits per axis: cell (5, 2, 7) has remainders 1, 2 and 3 and gives 16 + 8 + 3 = 27.
  const std::uint64_t cell = static_cast<std::uint64_t>((i & 3) << 4 | (j & 3) << 2 | (k & 3));
  return static_cast<std::uint32_t>(block << 6 | cell);
}

// Linear probing: returns the slot that holds `key`, or else the free slot where it belongs, so a
// reader finds head -1 and an empty list.
std::size_t ArcGrid::slotFor(std::uint32_t key) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(key) & mask;
  while (slots_[slot].head >= 0 && slots_[slot].key != key) slot = (slot + 1) & mask;
  return slot;
}

void ArcGrid::grow() {
  std::vector<Slot> old(slots_.size() * 2, Slot{0, -1});
  old.swap(slots_);
  for (const Slot& slot : old) {
    // The wider mask moves keys, so each is placed anew. The heads index entries_, which stays as
    // it is, so the lists survive.
    if (slot.head >= 0) slots_[slotFor(slot.key)] = slot;
  }
}

std::size_t ArcGrid::claimSlot(std::uint32_t key) {
  std::size_t slot = slotFor(key);
  if (slots_[slot].head < 0) {
    // Only a new key can make the table grow, and the slot found before growing is stale
    // afterwards.
    if (2 * (usedSlots_ + 1) > slots_.size()) {
      grow();
      slot = slotFor(key);
    }
    // The head is still -1 here, so the caller must link an entry before the next claim; until
    // then the slot counts as used but reads as free.
    slots_[slot].key = key;
    ++usedSlots_;
  }
  return slot;
}

}  // namespace kv::wen::msn::stripe
