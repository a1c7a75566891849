// Fold removal. Where the inner side of a bend folds over (the offset is larger than the bend
// allows), a stripe segment runs backwards along its leg: the foot of its end lies before the
// foot of its start. Such a segment is removed with its two corners and replaced by one joining
// of the legs on either side, the first of these that does not touch the line:
//   - between two legs: where their offset curves meet near the removed part (a corner there,
//     mitred or clipped as usual); else a step from the square-off point at the end of the one
//     to the square-off point at the start of the other;
//   - at the stripe's start (end): the stripe starts at the next corner's departure point (ends
//     at the previous corner's arrival point), or square on that corner's leg; a start or end so
//     placed may later fall back to squaring off its own leg.
// When none will do, the corner before is taken into the fold and the joining is tried again; at
// the start, the corner after, so that the stripe starts at the first point where it is clear of
// the line (ends at the last). The line's own start or end square-off counts as folded away when
// it touches the line. A stripe whose start and end fold into each other keeps the square-off of
// one leg: of its own, else (with StripeEnds::squareOffs, the last attempt) of the nearest leg
// whose square-off is clear of the line. Only when no leg's is, FoldsAway.
// Last, every point that lies farther than kMitreLimit * |offset| from both its legs (a joining
// of legs whose offset curves meet far out, a start or end at an inner mitre) is pulled in to
// that distance from the nearer of the vertices where its legs end and begin.
//
// Joinings stay |offset| from the legs they join; they are not pushed away from other parts of
// the line that come nearer (the stripe's points do not look beyond their own legs).
//
// The corners pass through a stack: each is pushed once and removed at most once, so the work is
// linear in the number of vertices. A segment's fold is settled only once the next corner is
// known, and of two folds in a row the deeper goes first, so that a short leg's deep fold does
// not cut into the long leg beside it. Two folds in a row that are equally deep (within 0.1 mm:
// far below the builder's accuracy, far above the geodesy's round-off) go together: their three
// corners are removed and the legs on either side joined, so that the stripe does not rest on
// which of them the last digits of the geodesy make the deeper. Only when they are the whole
// stripe (its start, one corner and its end) does the first go first.
#pragma once

#include "StripeCorners.h"
#include "StripeLineIndex.h"

#include <stdexcept>
#include <vector>

namespace kv::wen::msn::stripe {

// A joining touches the line when a point of it (or its step edge) comes within this share of
// |offset| of the line. Only touching is refused: asking joinings to keep farther off widens
// folds into stretches of stripe that were fine, since a joining next to a removed fold commonly
// lies somewhat nearer than |offset| to the removed part.
constexpr double kTouching = 0.01;

// Where a start (end) goes when the part of the stripe after (before) it folds away: at the
// next (previous) corner's point, else square on that corner's leg; or, with squareOffs, the
// square-off first wherever the corner's point lies beyond its leg's end (for a start; before
// its leg's start, for an end). A start at such a point folds on into the corners after it, and
// along a narrow zig-zag it can eat the whole stripe; the builder removes the folds with
// atCorners and, only when that leaves nothing clear of the line, again with squareOffs.
enum class StripeEnds { atCorners, squareOffs };

// No way of starting the stripe keeps clear of the line.
class FoldsAway : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FoldRemover {
 public:
  FoldRemover(const StripeLine& line, const CornerMaker& corners, const StripeLineIndex& index,
              StripeEnds ends);

  // `corner` may wait for its point (CornerMaker::unplacedAt): only the corners that stay, and
  // those a start or end is placed at, are placed.
  void push(const Corner& corner);
  // The stripe's corners, every one placed, consecutive ones joined by forward segments.
  std::vector<Corner> finish();

 private:
  void settle(bool atEnd);
  // Removes the `segments` folded segments from stack_[first] to stack_[first + segments].
  void removeFoldsAfter(std::size_t first, std::size_t segments);
  // The corner neither touches the line (its point, its step edge, or for a clipped joining the
  // arcs to it from the square-offs of its legs) nor is at infinity.
  bool keepsClear(const Corner& corner) const;
  // The corner's point lies within kMitreLimit * |offset| (and the tolerance) of one of its legs.
  bool nearItsLegs(const Corner& corner) const;
  // Replaces stack_[first..last] by `corner` when it keeps clear.
  bool tryReplace(std::size_t first, std::size_t last, const Corner& corner);
  void replace(std::size_t first, std::size_t last, const Corner& corner);
  // Replaces stack_[first..last] by a start at `to` (an end at `from`) that keeps clear.
  bool tryStartAt(std::size_t first, std::size_t last, const Corner& to);
  bool tryEndAt(std::size_t first, std::size_t last, const Corner& from);
  // Keeps the square-off of the leg nearest `leg` that is clear of the line, as the whole stripe.
  bool keepSquareOffNear(int leg);
  [[noreturn]] void failAround(std::size_t first, std::size_t last) const;

  StripeEnds ends_;
  const StripeLine& line_;
  const CornerMaker& corners_;
  const StripeLineIndex& index_;
  double touching_m_;
  double mitreReach_m_;
  std::vector<Corner> stack_;
};

}  // namespace kv::wen::msn::stripe
