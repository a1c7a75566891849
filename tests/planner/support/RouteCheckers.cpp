/*
 * Checks planned routes against geometric and ordering rules and reports the first breach as a
 * gtest failure. cutRoute comes first where stripes matter: it splits the flat route into a
 * RouteLayout, whose single stripes go to the per-stripe checks and which
 * aimedPointsWalkTheTargetLine and cornersJoinStripeEnds take whole. Several checks tell vertex
 * crossings from loop points by the pre-turn and repetitive marks on the waypoints. The side and
 * distance test rests on distanceToLine, which measures with GeographicLib in a plane centred on
 * the point.
 */
#include "ribbon_test/RouteCheckers.h"

#include "ribbon_test/RouteInspection.h"

#include "ribbon/WaypointMarks.h"

#include <kv/wen/msn/Actpoint.h>
#include <kv/wen/qel/GeoSpheroid.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Gnomonic.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ribbon_test {
namespace {

// Legs farther than this from a point are not its nearest.
constexpr double kNearbyLegs_m = 50000.0;

struct LineDistance {
  double distance_m;
  bool onTheLeft;
  bool nearestIsVertex;  // beyond a vertex, on the outer side of its turn: no side of one leg
};

// The distance from `point` to the target line and the side it lies on, from the gnomonic
// projection centred on the point: there geodesics are straight lines, to far better than a
// millimetre over kilometres, and distances near the centre are true.
LineDistance distanceToLine(const Coordinate& point, const std::vector<Coordinate>& line) {
  const GeographicLib::Gnomonic gnomonic(GeographicLib::Geodesic::WGS84());
  const kv::wen::qel::GeoSpheroid geodesy;
  // The infinite start value lets the first measured leg win. It is also what the caller gets for
  // a line of fewer than two vertices.
  LineDistance nearest{std::numeric_limits<double>::infinity(), false, false};
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    // Measured to the leg's first vertex. Far legs stay out of the projection, which has no finite
    // image for points beyond its horizon.
    if (geodesy.getDistance(point, line[i]) > kNearbyLegs_m) continue;
    double ax = 0, ay = 0, bx = 0, by = 0;
    gnomonic.Forward(point.y, point.x, line[i].y, line[i].x, ax, ay);
    gnomonic.Forward(point.y, point.x, line[i + 1].y, line[i + 1].x, bx, by);
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    // A repeated vertex makes a leg without direction, and dividing by its zero length would turn
    // t into NaN.
    if (length2 == 0.0) continue;
    // t is the foot of the perpendicular from the origin as a fraction of the leg, held to the
    // leg's ends. With A = (-300, 400) and B = (700, 400), t = 300000 / 1000000 = 0.3, the foot is
    // (0, 400) and the distance 400 m. The cross product is 1000 * -400 < 0, so the point lies
    // right of this eastbound leg.
    const double t = std::clamp(-(ax * dx + ay * dy) / length2, 0.0, 1.0);
    const double fx = ax + t * dx;
    const double fy = ay + t * dy;
    const double distance_m = std::hypot(fx, fy);
    if (distance_m < nearest.distance_m) {
      // The point is the origin: left of A -> B when the cross product (B - A) x (O - A) > 0.
      nearest = {distance_m, dx * (-ay) - dy * (-ax) > 0.0, t == 0.0 || t == 1.0};
    }
  }
  return nearest;
}

bool isPreturn(const Waypoint& waypoint) { return hasFlag(waypoint, ribbon::kPreturnMark); }
bool isRepetitive(const Waypoint& waypoint) { return hasFlag(waypoint, ribbon::kRepetitiveMark); }

}  // namespace

// Walks the route with `next` as the first waypoint not yet handed out. Sizes {3, 3} with two
// corner points need exactly 8 waypoints: stripe 0-2, corner 3-4, stripe 5-7. With cornerPoints 0,
// `corners` stays empty. After a failure the layout holds just the pieces cut so far, so callers
// should stop there.
testing::AssertionResult cutRoute(const std::vector<Waypoint>& route,
                                  const std::vector<int>& stripeSizes, int cornerPoints,
                                  RouteLayout& layout) {
  layout = RouteLayout{};
  std::size_t next = 0;
  for (std::size_t i = 0; i < stripeSizes.size(); ++i) {
    const auto size = static_cast<std::size_t>(stripeSizes[i]);
    const std::size_t corner =
        i + 1 < stripeSizes.size() ? static_cast<std::size_t>(cornerPoints) : 0;
    // Must come before the copies below, whose iterators would otherwise run past the end of the
    // route.
    if (next + size + corner > route.size()) {
      return testing::AssertionFailure()
             << "stripe " << i << " runs past the route's " << route.size() << " waypoints";
    }
    layout.stripes.emplace_back(route.begin() + static_cast<std::ptrdiff_t>(next),
                                route.begin() + static_cast<std::ptrdiff_t>(next + size));
    next += size;
    if (corner > 0) {
      layout.corners.emplace_back(route.begin() + static_cast<std::ptrdiff_t>(next),
                                  route.begin() + static_cast<std::ptrdiff_t>(next + corner));
      next += corner;
    }
  }
  if (next != route.size()) {
    return testing::AssertionFailure() << route.size() - next << " waypoints after the last stripe";
  }
  return testing::AssertionSuccess();
}

// Worth running before the distance checks: comparisons with NaN are false, so a test of the form
// "nearer than allowed" would not catch such a position. Height is not looked at, and an empty
// route passes.
testing::AssertionResult allPositionsFinite(const std::vector<Waypoint>& route) {
  for (std::size_t i = 0; i < route.size(); ++i) {
    const Coordinate position = route[i].position();
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
      return testing::AssertionFailure()
             << "waypoint " << i << " is at " << position.x << ", " << position.y;
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult stripeLiesAtOffset(const std::vector<Waypoint>& stripe,
                                            const std::vector<Coordinate>& targetLine,
                                            double offset_m, double tolerance_m) {
  // The sign of the offset only names the side, so distances are compared with its magnitude.
  const double expected_m = std::fabs(offset_m);
  for (std::size_t i = 0; i < stripe.size(); ++i) {
    if (isPreturn(stripe[i])) continue;
    const LineDistance nearest = distanceToLine(stripe[i].position(), targetLine);
    // Only too near is a failure. Around the outside of a bend a point may lie farther out: at a
    // 90 degree bend and an offset of 100 m, the outer corner is about 141 m from the vertex.
    if (nearest.distance_m < expected_m - tolerance_m) {
      return testing::AssertionFailure() << "stripe point " << i << " lies " << nearest.distance_m
                                         << " m from the line, offset " << offset_m << " m";
    }
    const bool besideOneLeg =
        !nearest.nearestIsVertex && std::fabs(nearest.distance_m - expected_m) <= tolerance_m;
    // The side counts only where it is well defined: the nearest place is inside a leg, the
    // distance matches the offset, and the offset exceeds the tolerance. On a line with offset 0,
    // rounding alone would decide between left and right.
    if (expected_m > tolerance_m && besideOneLeg && nearest.onTheLeft != (offset_m > 0.0)) {
      return testing::AssertionFailure()
             << "stripe point " << i << " lies on the wrong side for " << offset_m << " m";
    }
  }
  return testing::AssertionSuccess();
}

// Matches coordinates exactly, without a tolerance, so the stripe must carry the very longitude
// and latitude values of `stripeLine`. Heights are not compared.
testing::AssertionResult fliesTheStripeLine(const std::vector<Waypoint>& stripe,
                                            const std::vector<Coordinate>& stripeLine) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < stripe.size(); ++i) {
    if (isPreturn(stripe[i]) || isRepetitive(stripe[i])) continue;
    const Coordinate position = stripe[i].position();
    // The bound is tested first, so a stripe with surplus vertices fails here instead of reading
    // past the end of stripeLine.
    if (next >= stripeLine.size() || position.x != stripeLine[next].x ||
        position.y != stripeLine[next].y) {
      return testing::AssertionFailure()
             << "stripe point " << i << " is not vertex " << next << " of the " << stripeLine.size()
             << " of the stripe line";
    }
    ++next;
  }
  // Reached with every flown vertex matched; this catches a stripe that stops early.
  if (next != stripeLine.size()) {
    return testing::AssertionFailure() << "the stripe flies " << next << " of the "
                                       << stripeLine.size() << " vertices of its line";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult loopsExactlyAtSharpBends(const std::vector<Waypoint>& stripe,
                                                  double minTurnAngle_deg) {
  // The stripe's vertices as flown: every point but the pre-turn points and repeated crossings.
  std::vector<std::size_t> vertexAt;
  for (std::size_t i = 0; i < stripe.size(); ++i) {
    if (!isPreturn(stripe[i]) && !isRepetitive(stripe[i])) vertexAt.push_back(i);
  }
  const kv::wen::qel::GeoSpheroid geodesy;
  // j counts vertices and i is the place in the stripe. For a stripe of kinds AAPPPRA, vertexAt is
  // {0, 1, 6}: vertex 1 is followed by a loop, and its angle is taken between points 0 and 6, not
  // toward the loop's own points.
  for (std::size_t j = 0; j < vertexAt.size(); ++j) {
    const std::size_t i = vertexAt[j];
    const bool looped = i + 4 < stripe.size() && isPreturn(stripe[i + 1]) &&
                        isPreturn(stripe[i + 2]) && isPreturn(stripe[i + 3]) &&
                        isRepetitive(stripe[i + 4]);
    bool sharp = false;
    // The first and last vertices have no angle between two neighbours, so they count as not sharp
    // and a loop there is a failure.
    if (j > 0 && j + 1 < vertexAt.size()) {
      const double included_deg =
          geodesy.getIncludedAngle(stripe[i].position(), stripe[vertexAt[j - 1]].position(),
                                   stripe[vertexAt[j + 1]].position());
      // Strict: with a minimum of 60 degrees, 59.9 needs a loop and exactly 60 does not.
      sharp = minTurnAngle_deg > included_deg;
    }
    if (looped != sharp) {
      return testing::AssertionFailure()
             << "stripe vertex " << j << " (point " << i << ") is "
             << (sharp ? "sharp" : "not sharp") << " but has " << (looped ? "a loop" : "no loop");
    }
  }
  return testing::AssertionSuccess();
}

// `expected` carries over from stripe to stripe. With three target vertices, stripe 0 aims at 0,
// 1, 2 and the next value, 3, is held at 2; stripe 1 aims at 2, 1, 0 and -1 is held at 0, where
// stripe 2 begins. The target line must have at least one vertex, since std::clamp needs its lower
// bound not above its upper.
testing::AssertionResult aimedPointsWalkTheTargetLine(const RouteLayout& layout,
                                                      const std::vector<Coordinate>& targetLine) {
  const int last = static_cast<int>(targetLine.size()) - 1;
  int expected = 0;  // each aim moves on by the direction of the stripe it was made on
  for (std::size_t s = 0; s < layout.stripes.size(); ++s) {
    const int step = s % 2 == 0 ? 1 : -1;
    std::size_t aims = 0;
    for (const Waypoint& waypoint : layout.stripes[s]) {
      if (isPreturn(waypoint) || isRepetitive(waypoint)) continue;
      ++aims;
      kv::wen::msn::Actpoint point(waypoint);
      const int index = point.targetPointIndex().getAsGInt32();
      // Also guards the subscript below: `expected` stays within the target line, so an index
      // equal to it does too.
      if (index != expected) {
        return testing::AssertionFailure()
               << "stripe " << s << " aims at " << index << " where the walk is at " << expected;
      }
      const Coordinate& aimed = targetLine[static_cast<std::size_t>(index)];
      if (point.targetPoint().getAsDoubles() != std::vector<double>{aimed.x, aimed.y, aimed.z}) {
        return testing::AssertionFailure()
               << "stripe " << s << ": target point of index " << index << " is not that vertex";
      }
      expected = std::clamp(index + step, 0, last);
    }
    // Needed beside the index test: because the walk is held at the ends, a surplus aim at the
    // last vertex would still show the expected index.
    if (aims != targetLine.size()) {
      return testing::AssertionFailure()
             << "stripe " << s << " aims " << aims << " times at a line of " << targetLine.size()
             << " vertices";
    }
  }
  return testing::AssertionSuccess();
}

// Expects a layout from a successful cutRoute with two corner points. There a corner is cut only
// when another stripe follows, so stripes[c + 1] exists.
testing::AssertionResult cornersJoinStripeEnds(const RouteLayout& layout) {
  const kv::wen::qel::GeoSpheroid geodesy;
  for (std::size_t c = 0; c < layout.corners.size(); ++c) {
    const std::vector<Waypoint>& before = layout.stripes[c];
    const std::vector<Waypoint>& after = layout.stripes[c + 1];
    const std::vector<Waypoint>& corner = layout.corners[c];
    // Both stripes need two points to have an end leg with a bearing, and the corner needs its
    // overshoot and lead-in points.
    if (before.size() < 2 || after.size() < 2 || corner.size() != 2) {
      return testing::AssertionFailure()
             << "corner " << c << " has " << corner.size() << " points between stripes of "
             << before.size() << " and " << after.size();
    }
    const Coordinate end = before.back().position();
    const double lastLeg_deg = geodesy.getBearing(before[before.size() - 2].position(), end);
    const LocalOffset overshoot = offsetFrom(end, lastLeg_deg, corner[0].position());
    const Coordinate start = after.front().position();
    const double firstLeg_deg = geodesy.getBearing(start, after[1].position());
    const LocalOffset leadIn = offsetFrom(start, firstLeg_deg, corner[1].position());
    // Written as negated comparisons so that a NaN offset fails too. Only the along part is
    // judged: for a next stripe heading west, a lead-in point 200 m east of its start gives -200
    // and passes.
    if (!(overshoot.along_m > 0.0) || !(leadIn.along_m < 0.0)) {
      return testing::AssertionFailure() << "corner " << c << ": overshoot " << overshoot.along_m
                                         << " m ahead of the stripe's end, lead-in "
                                         << leadIn.along_m << " m from the next start";
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace ribbon_test
