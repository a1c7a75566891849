/*
 * Measures finished stripes against their target line and returns gtest results whose failure text
 * names the vertex or piece at fault and, where a distance decides, the distances.
 * followsLineAtOffset is the strict check, for stripes without folds: it chooses between the mitre
 * and clipped-mitre helpers corner by corner, then bounds the distance to the whole line. The
 * crossing and clearance checks ask less and also suit stripes whose folds were cut away.
 * Distances and sides come from the reference geodesy, and all checks share one tolerance and one
 * sign rule, in which a positive offset means side +1. Nothing is kept between calls.
 */
#include "StripeInvariants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stripe_test {
namespace {

// A mitre reaches 1 / cos(turn / 2) times the offset, so a limit of 2 clips outer corners that
// turn by more than 120 degrees. StripeEndsTest.cpp holds its own copy of this value; change the
// two together.
constexpr double kMitreLimit = 2.0;

// An offset of zero counts as the positive side.
double sideOf(double offset_m) { return offset_m < 0.0 ? -1.0 : 1.0; }

// The stripe vertex lies |offset| from the geodesic through a and b, on the offset's side.
testing::AssertionResult onOffsetCurve(const Coordinate& point, const Coordinate& a,
                                       const Coordinate& b, double offset_m, const char* what,
                                       std::size_t vertex) {
  // The foot may fall beyond the leg's ends, which outer corners need: at a 90 degree outer turn
  // with a 100 m offset the mitre point lies 141 m from the vertex but 100 m from both geodesics.
  const Foot foot = footOnGeodesic(point, a, b);
  const double error_m = std::fabs(foot.distance_m - std::fabs(offset_m));
  if (error_m > toleranceFor(offset_m) || foot.side != sideOf(offset_m)) {
    return testing::AssertionFailure()
           << "stripe point of target vertex " << vertex << " lies " << foot.distance_m
           << " m on side " << foot.side << " of the " << what << " leg's geodesic, " << error_m
           << " m off |offset| " << std::fabs(offset_m);
  }
  return testing::AssertionSuccess();
}

// An outer corner whose mitre point would lie farther than the mitre limit from the vertex.
bool isClipped(const std::vector<Coordinate>& line, std::size_t i, double offset_m) {
  // Needs a vertex with a leg on either side. The corner is outer when offset and turn have the
  // same sign. A 150 degree turn gives 1 / cos(75 degrees) = 3.86 and is clipped; a 100 degree
  // turn gives 1.56 and keeps its mitre.
  const double turn_deg = turnAt(line, i);
  const bool outer = sideOf(offset_m) * turn_deg > 0.0;
  return outer && 1.0 / std::cos(turn_deg / 2.0 * std::numbers::pi / 180.0) > kMitreLimit;
}

// The clipped stripe vertex lies kMitreLimit * |offset| from its target vertex, as far from the
// incoming leg's geodesic as from the outgoing one's, on the offset's side of both.
testing::AssertionResult onClippedMitre(const std::vector<Coordinate>& line, std::size_t i,
                                        const Coordinate& point, double offset_m) {
  // The distance to the vertex alone would accept a whole circle of points; equal distances to
  // both legs put the point on the corner's bisector as well. After a 150 degree turn with a 100 m
  // offset it lies 200 m from the vertex but only about 52 m from each geodesic, which is why
  // onOffsetCurve can't judge it.
  const double apart_m = distance_m(point, line[i]);
  const Foot incoming = footOnGeodesic(point, line[i - 1], line[i]);
  const Foot outgoing = footOnGeodesic(point, line[i], line[i + 1]);
  const double tolerance_m = toleranceFor(offset_m);
  if (std::fabs(apart_m - kMitreLimit * std::fabs(offset_m)) > tolerance_m ||
      std::fabs(incoming.distance_m - outgoing.distance_m) > tolerance_m ||
      incoming.side != sideOf(offset_m) || outgoing.side != sideOf(offset_m)) {
    return testing::AssertionFailure()
           << "clipped stripe point of target vertex " << i << " lies " << apart_m << " m from it, "
           << incoming.distance_m << " m from the incoming leg and " << outgoing.distance_m
           << " m from the outgoing one";
  }
  return testing::AssertionSuccess();
}

struct Box {
  double west, east, south, north;
};

Box boxOf(const Coordinate& a, const Coordinate& b) {
  return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

// Boxes that merely touch count as overlapping, which leaves the decision to piecesCross.
bool overlap(const Box& p, const Box& q) {
  return p.west <= q.east && q.west <= p.east && p.south <= q.north && q.south <= p.north;
}

}  // namespace

// One centimetre plus a millionth of the offset: 0.0105 m at 500 m, 0.03 m at 20 km.
double toleranceFor(double offset_m) { return 0.01 + 1e-6 * std::fabs(offset_m); }

// Holds only where no fold was removed, since a folded corner's vertex becomes a copy of another
// point and leaves its own offset curves. The size check comes first because the loop pairs
// stripe[i] with line[i].
testing::AssertionResult followsLineAtOffset(const std::vector<Coordinate>& line,
                                             const std::vector<Coordinate>& stripe,
                                             double offset_m) {
  if (stripe.size() != line.size()) {
    return testing::AssertionFailure()
           << "stripe has " << stripe.size() << " points for " << line.size() << " target vertices";
  }
  const double h = std::fabs(offset_m);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Coordinate& point = stripe[i];
    // z and w are compared exactly, as they must be carried over from the target vertex and not
    // computed.
    if (point.z != line[i].z || point.w != line[i].w) {
      return testing::AssertionFailure()
             << "stripe point " << i << " carries z " << point.z << ", w " << point.w
             << " instead of its target vertex's " << line[i].z << ", " << line[i].w;
    }
    // The first and last vertices have one leg and no turn; testing this first keeps isClipped
    // from reading past the ends of the line.
    const bool middle = i > 0 && i + 1 < line.size();
    if (middle && isClipped(line, i, offset_m)) {
      auto ok = onClippedMitre(line, i, point, offset_m);
      if (!ok) return ok;
    } else {
      // An unclipped middle vertex must pass both tests, which pins it to the point where the two
      // offset curves meet. An end vertex is held to its single leg.
      if (i > 0) {
        auto ok = onOffsetCurve(point, line[i - 1], line[i], offset_m, "incoming", i);
        if (!ok) return ok;
      }
      if (i + 1 < line.size()) {
        auto ok = onOffsetCurve(point, line[i], line[i + 1], offset_m, "outgoing", i);
        if (!ok) return ok;
      }
    }
    // Measured against the whole line, so a point that suits its own legs still fails if another
    // leg comes nearer than the offset. Only outer corners may lie farther out: with a 100 m
    // offset the upper bound is 200 m for them and 100 m elsewhere, plus the tolerance.
    const double nearest_m = nearestOnLine(point, line).distance_m;
    const bool outer = middle && sideOf(offset_m) * turnAt(line, i) > 0.0;
    const double low_m = h - toleranceFor(offset_m);
    const double high_m = (outer ? kMitreLimit * h : h) + toleranceFor(offset_m);
    if (nearest_m < low_m || nearest_m > high_m) {
      return testing::AssertionFailure()
             << "stripe point of target vertex " << i << " lies " << nearest_m
             << " m from the line, outside [" << low_m << ", " << high_m << "]";
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult neverCrossesItself(const std::vector<Coordinate>& stripe) {
  // Written as i + 1 < size() because size() - 1 would wrap round for an empty stripe.
  for (std::size_t i = 0; i + 1 < stripe.size(); ++i) {
    const Box first = boxOf(stripe[i], stripe[i + 1]);
    // Starts at i + 2 because pieces i and i + 1 share a vertex and would meet there anyway.
    for (std::size_t j = i + 2; j + 1 < stripe.size(); ++j) {
      // The box test is a cheap filter that spares most distant pairs the geodesic computation;
      // the number of pairs grows with the square of the stripe's length.
      if (!overlap(first, boxOf(stripe[j], stripe[j + 1]))) continue;
      if (piecesCross(stripe[i], stripe[i + 1], stripe[j], stripe[j + 1])) {
        return testing::AssertionFailure()
               << "stripe pieces " << i << "-" << i + 1 << " and " << j << "-" << j + 1 << " cross";
      }
    }
  }
  return testing::AssertionSuccess();
}

// Suits only lines whose stripe has no reason to pass over another part of them; a line that
// crosses itself would fail with a correct stripe. No pairs are skipped, since stripe and line
// share no vertices.
testing::AssertionResult neverCrossesLine(const std::vector<Coordinate>& line,
                                          const std::vector<Coordinate>& stripe) {
  for (std::size_t i = 0; i + 1 < stripe.size(); ++i) {
    const Box piece = boxOf(stripe[i], stripe[i + 1]);
    for (std::size_t j = 0; j + 1 < line.size(); ++j) {
      if (!overlap(piece, boxOf(line[j], line[j + 1]))) continue;
      if (piecesCross(stripe[i], stripe[i + 1], line[j], line[j + 1])) {
        return testing::AssertionFailure() << "stripe piece " << i << "-" << i + 1
                                           << " crosses the line's leg " << j << "-" << j + 1;
      }
    }
  }
  return testing::AssertionSuccess();
}

// Checks points, not the pieces between them, and sets no upper bound on the distance. An offset
// of 300 m with 10.5 m of slack accepts points from 289.5 m outwards.
testing::AssertionResult keepsClearOfLine(const std::vector<Coordinate>& line,
                                          const std::vector<Coordinate>& stripe, double offset_m,
                                          double slack_m) {
  for (std::size_t i = 0; i < stripe.size(); ++i) {
    const Foot nearest = nearestOnLine(stripe[i], line);
    if (nearest.distance_m < std::fabs(offset_m) - slack_m) {
      return testing::AssertionFailure() << "stripe point " << i << " lies " << nearest.distance_m
                                         << " m from the line, nearer than |offset| "
                                         << std::fabs(offset_m) << " less " << slack_m;
    }
    // The side is tested only where the nearest point is not an end of the line, because round an
    // end a point can pass to either side of the leg's geodesic.
    if (!nearest.atEnd && nearest.side != sideOf(offset_m)) {
      return testing::AssertionFailure() << "stripe point " << i << " lies on the wrong side";
    }
  }
  return testing::AssertionSuccess();
}

// Drops a point only if it equals the one kept just before it in x and y; z and w are ignored and
// the first copy's values stay. A stripe that returns to an earlier point later on keeps both.
// Empty input gives an empty result.
std::vector<Coordinate> withoutCopies(const std::vector<Coordinate>& stripe) {
  std::vector<Coordinate> distinct;
  for (const Coordinate& point : stripe) {
    if (distinct.empty() || distinct.back().x != point.x || distinct.back().y != point.y) {
      distinct.push_back(point);
    }
  }
  return distinct;
}

// Compares all four members exactly, so both sweeps must yield identical numbers and not just
// close ones. With four points, flown point 0 is matched with stripe point 3.
testing::AssertionResult isReversalOf(const std::vector<Coordinate>& flown,
                                      const std::vector<Coordinate>& stripe) {
  if (flown.size() != stripe.size()) {
    return testing::AssertionFailure()
           << flown.size() << " points flown, " << stripe.size() << " in the stripe";
  }
  for (std::size_t i = 0; i < flown.size(); ++i) {
    const Coordinate& a = flown[i];
    const Coordinate& b = stripe[stripe.size() - 1 - i];
    if (a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w) {
      return testing::AssertionFailure()
             << "flown point " << i << " is not stripe point " << stripe.size() - 1 - i;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace stripe_test
