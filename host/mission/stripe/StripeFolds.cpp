#include "StripeFolds.h"

#include "StripeCheck.h"

#include <kv/wen/qel/DegreeTrig.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace kv::wen::msn::stripe {
namespace {

// A segment runs backwards when its feet overlap by more than this. The crossings of offset
// curves are good to micrometres, so a segment that backs up by less is one point (three offset
// curves meeting there), not a fold.
constexpr double kFoldTolerance_m = 1e-4;

// Two folds in a row whose depths differ by no more than this are equally deep. Along a regular
// line (a saw-tooth, a zig-zag) neighbouring folds are equal but for the last digits of the
// geodesy (amplified up to some thousand times at sharp turns), which must not decide the
// stripe; such a pair is removed together.
constexpr double kEqualDepth_m = 1e-4;

// How far the segment from `a` to `b` runs backwards along their common leg (positive: folded).
double overlap_m(const Corner& a, const Corner& b) { return a.alongOut_m - b.alongIn_m; }

bool folded(const Corner& a, const Corner& b) { return overlap_m(a, b) > kFoldTolerance_m; }

// The geodesic distance from `point` to the leg (between its two vertices), from the foot of
// the perpendicular found by Newton steps along the leg's geodesic.
double distanceFromLeg_m(const StripeLine& line, int leg, const LatLon& point) {
  const Leg& l = line.leg(leg);
  const GeodesicRay ray{line.position(l.fromVertex), l.startAzimuth_deg};
  const auto footStep_m = [&](const RayPoint& at) {
    const qel::geodesic::InverseSolution across = inverse(at.position, point);
    double sine = 0.0;
    double cosine = 0.0;
    qel::sinCosDegrees(across.departure_deg - at.azimuth_deg, sine, cosine);
    return across.distance_m * cosine;
  };
  double along_m = std::clamp(footStep_m(RayPoint{ray.origin, ray.azimuth_deg}), 0.0, l.length_m);
  for (int step = 0; step < 8; ++step) {
    const double next_m =
        std::clamp(along_m + footStep_m(pointAlong(ray, along_m)), 0.0, l.length_m);
    const bool settled = std::fabs(next_m - along_m) < 1e-6;
    along_m = next_m;
    if (settled) break;
  }
  return inverse(pointAlong(ray, along_m).position, point).distance_m;
}

Corner placed(Corner corner) {
  CornerMaker::place(corner);
  return corner;
}

}  // namespace

FoldRemover::FoldRemover(const StripeLine& line, const CornerMaker& corners,
                         const StripeLineIndex& index, StripeEnds ends)
    : ends_(ends),
      line_(line),
      corners_(corners),
      index_(index),
      touching_m_(kTouching * std::fabs(corners.offset_m())),
      mitreReach_m_(kMitreLimit * std::fabs(corners.offset_m()) +
                    stripeTolerance_m(corners.offset_m())) {
  stack_.reserve(line.legs().size() + 2);
}

void FoldRemover::push(const Corner& corner) {
  stack_.push_back(corner);
  const bool startsOrEnds = corner.legIn < 0 || corner.legOut < 0;
  if (startsOrEnds && !keepsClear(corner)) stack_.back().touchesLine = true;
  settle(false);
}

std::vector<Corner> FoldRemover::finish() {
  settle(true);
  for (Corner& corner : stack_) {
    CornerMaker::place(corner);
    if (!corner.stepped && !nearItsLegs(corner)) corner = corners_.pulledIn(corner);
  }
  return std::move(stack_);
}

// Settles folds at the top of the stack. The newest segment waits for the next corner (its fold
// may yet be absorbed into a deeper one beyond it) unless the stripe is complete.
void FoldRemover::settle(bool atEnd) {
  while (stack_.size() >= 2) {
    if (stack_[0].touchesLine) {
      removeFoldsAfter(0, 1);
      continue;
    }
    const std::size_t n = stack_.size();
    const bool newestFolds = folded(stack_[n - 2], stack_[n - 1]);
    const bool previousFolds = n >= 3 && folded(stack_[n - 3], stack_[n - 2]);
    if (previousFolds && newestFolds) {
      const double previous_m = overlap_m(stack_[n - 3], stack_[n - 2]);
      const double newest_m = overlap_m(stack_[n - 2], stack_[n - 1]);
      const bool equallyDeep = std::fabs(previous_m - newest_m) <= kEqualDepth_m;
      const bool wholeStripe = stack_[n - 3].legIn < 0 && stack_[n - 1].legOut < 0;
      if (equallyDeep && !wholeStripe) {
        removeFoldsAfter(n - 3, 2);
      } else {
        removeFoldsAfter(equallyDeep || previous_m > newest_m ? n - 3 : n - 2, 1);
      }
    } else if (previousFolds) {
      removeFoldsAfter(n - 3, 1);
    } else if (atEnd && (newestFolds || stack_[n - 1].touchesLine)) {
      removeFoldsAfter(n - 2, 1);
    } else {
      return;
    }
  }
}

bool FoldRemover::keepsClear(const Corner& corner) const {
  if (!corner.reachable) return false;
  if (corner.stepped) return !index_.touches(corner.arrival, corner.departure, touching_m_);
  if (!corner.clipped || corner.legIn < 0 || corner.legOut < 0) {
    return index_.keepsClear(corner.arrival, touching_m_);
  }
  // A clipped point lies nearer its legs than |offset|: the stripe's pieces to it must clear the
  // line too, from where they leave the legs' offset curves.
  const Corner square = corners_.stepping(corner.legIn, corner.legOut);
  return !index_.touches(square.arrival, corner.arrival, touching_m_) &&
         !index_.touches(corner.arrival, square.departure, touching_m_);
}

bool FoldRemover::nearItsLegs(const Corner& corner) const {
  if (corner.nearVertex) return true;
  // A point whose foot lies within one of its legs is at most |offset| from that leg (less when
  // clipped); only the others need measuring.
  const auto footWithin = [&](int leg, double along_m) {
    return leg >= 0 && along_m >= 0.0 && along_m <= line_.leg(leg).length_m;
  };
  if (!corner.pulledIn && (footWithin(corner.legIn, corner.alongIn_m) ||
                           footWithin(corner.legOut, corner.alongOut_m))) {
    return true;
  }
  // The gap between normals decides unless it lies within kSphereError of the reach; then the
  // distance is measured from the leg's geodesic.
  const auto nearLeg = [&](int leg) {
    if (leg < 0) return false;
    const double gap_m = index_.sphereGapToLeg_m(corner.arrival, leg);
    if (std::fabs(gap_m - mitreReach_m_) > kSphereError * mitreReach_m_) {
      return gap_m < mitreReach_m_;
    }
    return distanceFromLeg_m(line_, leg, corner.arrival) <= mitreReach_m_;
  };
  return nearLeg(corner.legIn) || nearLeg(corner.legOut);
}

bool FoldRemover::tryReplace(std::size_t first, std::size_t last, const Corner& corner) {
  if (!keepsClear(corner)) return false;
  replace(first, last, corner);
  return true;
}

void FoldRemover::replace(std::size_t first, std::size_t last, const Corner& corner) {
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(first),
               stack_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  stack_.insert(stack_.begin() + static_cast<std::ptrdiff_t>(first), corner);
}

void FoldRemover::removeFoldsAfter(std::size_t first, std::size_t segments) {
  std::size_t last = first + segments;
  for (;;) {
    const Corner from = stack_[first];
    const Corner to = stack_[last];
    if (from.legIn < 0) {
      if (from.borrowedEnd && segments == 1 &&
          tryReplace(first, first, corners_.startOn(from.legOut))) {
        return;
      }
      if (to.legOut < 0) {
        if (to.borrowedEnd && tryReplace(last, last, corners_.endOn(to.legIn))) return;
        if (ends_ == StripeEnds::squareOffs && keepSquareOffNear(from.legOut)) return;
        failAround(first, last);
      }
      if (tryStartAt(first, last, to)) return;
      // No start at `to` keeps clear: the fold takes in the corner after it, and when that has
      // not come yet the start waits at to's point for it.
      if (last + 1 < stack_.size()) {
        ++last;
        continue;
      }
      Corner waiting = CornerMaker::startingAt(placed(to));
      waiting.touchesLine = true;
      replace(first, last, waiting);
      return;
    }
    if (to.legOut < 0) {
      if (to.borrowedEnd && last == first + 1 && tryReplace(last, last, corners_.endOn(to.legIn))) {
        return;
      }
      if (tryEndAt(first, last, from)) return;
    } else {
      const Leg& in = line_.leg(from.legIn);
      const Leg& out = line_.leg(to.legOut);
      const double between_m = out.lengthBefore_m - (in.lengthBefore_m + in.length_m);
      const double reach_m = 2.0 * (kMitreLimit * std::fabs(corners_.offset_m()) + between_m);
      const std::optional<Corner> meeting = corners_.joining(from.legIn, to.legOut, reach_m);
      if (meeting && tryReplace(first, last, *meeting)) return;
      if (tryReplace(first, last, corners_.stepping(from.legIn, to.legOut))) return;
    }
    --first;  // widen the fold by the corner before; stack_[0] is the start, handled above
  }
}

// A start at `to`'s departure point goes on along to's out leg from there; when that point lies
// beyond the leg's end (the corner folds on its out side too), the start folds into the corners
// after it, and with StripeEnds::squareOffs the square-off of the leg's start comes first.
bool FoldRemover::tryStartAt(std::size_t first, std::size_t last, const Corner& to) {
  const Corner atCorner = CornerMaker::startingAt(placed(to));
  const Corner square = corners_.startOn(to.legOut);
  if (ends_ == StripeEnds::atCorners || to.alongOut_m <= line_.leg(to.legOut).length_m) {
    return tryReplace(first, last, atCorner) || tryReplace(first, last, square);
  }
  return tryReplace(first, last, square) || tryReplace(first, last, atCorner);
}

bool FoldRemover::tryEndAt(std::size_t first, std::size_t last, const Corner& from) {
  const Corner atCorner = CornerMaker::endingAt(placed(from));
  const Corner square = corners_.endOn(from.legIn);
  if (ends_ == StripeEnds::atCorners || from.alongIn_m >= 0.0) {
    return tryReplace(first, last, atCorner) || tryReplace(first, last, square);
  }
  return tryReplace(first, last, square) || tryReplace(first, last, atCorner);
}

// The stripe folded down to its start and end, and neither keeps clear: it keeps the square-off
// of the leg nearest `leg` (of two equally near, the earlier) whose two points and the piece
// between them keep clear.
bool FoldRemover::keepSquareOffNear(int leg) {
  const int legCount = static_cast<int>(line_.legs().size());
  const auto keepLeg = [&](int candidate) {
    if (candidate < 0 || candidate >= legCount) return false;
    const Corner start = corners_.startOn(candidate);
    const Corner end = corners_.endOn(candidate);
    if (!keepsClear(start) || !keepsClear(end) ||
        index_.touches(start.arrival, end.arrival, touching_m_)) {
      return false;
    }
    stack_ = {start, end};
    return true;
  };
  for (int apart = 0; apart < legCount; ++apart) {
    if (keepLeg(leg - apart) || (apart > 0 && keepLeg(leg + apart))) return true;
  }
  return false;
}

void FoldRemover::failAround(std::size_t first, std::size_t last) const {
  std::ostringstream message;
  message << "stripe at offset " << corners_.offset_m() << " m folds away between target vertices "
          << stack_[first].vertex << " and " << stack_[last].vertex
          << ": the line bends too tightly there for the offset";
  throw FoldsAway(message.str());
}

}  // namespace kv::wen::msn::stripe
