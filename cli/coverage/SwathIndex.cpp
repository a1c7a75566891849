#include "coverage/SwathIndex.h"

#include "base/Geodesy.h"
#include "coverage/EarthCentred.h"
#include "coverage/RunSpread.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace ribbon::cli {
namespace {

using kv::wen::qel::Coordinate;

constexpr double meanEarthRadius_m = 6371008.8;

// The plane touching the ellipsoid at a leg's start, with the leg along t and the right of it
// along c. Points are carried into it from the Earth's centre, so great circles are straight.
class LegPlane {
 public:
  LegPlane(const LocalFrame& frame, const Vec3& startPosition, const Vec3& endPosition)
      : origin_(startPosition) {
    up_ = frame.up;
    const Vec3& east = frame.east;
    const Vec3& north = frame.north;
    originHeight_ = dot(origin_, up_);
    const Vec3 end = carried(endPosition);
    const double e = dot(end, east);
    const double n = dot(end, north);
    length_ = std::hypot(e, n);
    along_ = (east * (e / length_)) + (north * (n / length_));
    right_ = (east * (n / length_)) + (north * (-e / length_));
  }

  double length_m() const { return length_; }
  const Vec3& right() const { return right_; }
  // False when the segment a-b lies wholly before the leg's start, beyond its end, or beside it
  // out of [least_m, most_m] to its right: a quick test in the Earth-centred frame, with room
  // for the plane's slight stretch. Each of the four is a distance along a unit direction, so
  // `missedBy_m` (0 when it may meet) is also how far any point may lie from a or b and still
  // not meet the swath.
  bool mayMeet(const Vec3& a, const Vec3& b, double least_m, double most_m,
               double& missedBy_m) const {
    const double margin_m = 1.0 + 1e-3 * (length_ + std::max(std::abs(least_m), std::abs(most_m)));
    const double alongA = dot(a - origin_, along_);
    const double alongB = dot(b - origin_, along_);
    const double rightA = dot(a - origin_, right_);
    const double rightB = dot(b - origin_, right_);
    const double missed_m[4] = {-margin_m - std::max(alongA, alongB),
                                std::min(alongA, alongB) - (length_ + margin_m),
                                least_m - margin_m - std::max(rightA, rightB),
                                std::min(rightA, rightB) - (most_m + margin_m)};
    missedBy_m = 0.0;
    for (const double by_m : missed_m) missedBy_m = std::max(missedBy_m, by_m);
    return std::max(alongA, alongB) >= -margin_m &&
           std::min(alongA, alongB) <= length_ + margin_m &&
           std::max(rightA, rightB) >= least_m - margin_m &&
           std::min(rightA, rightB) <= most_m + margin_m;
  }
  // The point of the ellipsoid's surface the Earth's centre sees through the plane's point
  // (along_m, right_m): where place() puts it.
  Vec3 onSurface(double along_m, double right_m) const {
    static const double a = geodesy::equatorialRadius_m();
    static const double b = a * (1.0 - geodesy::flattening());
    const Vec3 q = origin_ + along_ * along_m + right_ * right_m;
    return q * (1.0 / std::sqrt((q.x * q.x + q.y * q.y) / (a * a) + q.z * q.z / (b * b)));
  }
  // (along, right) of `position`; false for points on the far side of the Earth.
  bool place(const Vec3& position, double& along_m, double& right_m) const {
    const double height = dot(position, up_);
    if (height < 0.5 * originHeight_) return false;
    const Vec3 inPlane = carried(position);
    along_m = dot(inPlane, along_);
    right_m = dot(inPlane, right_);
    return true;
  }

 private:
  Vec3 carried(const Vec3& position) const {
    return position * (originHeight_ / dot(position, up_)) - origin_;
  }

  Vec3 origin_, up_, along_, right_;
  double originHeight_ = 0.0;
  double length_ = 0.0;
};

// The part [from, to] (fractions of the segment a-b in the plane, (along, right)) inside the
// swath's trapezoid; false when none.
bool clipToSwath(const Swath& swath, double length_m, const double a[2], const double b[2],
                 double& from, double& to) {
  // Each edge as f(p) >= 0, f linear in along and right.
  const auto startEdge = [&](const double p[2]) {
    return p[1] - (swath.atStart.start_m +
                   (swath.atEnd.start_m - swath.atStart.start_m) * p[0] / length_m);
  };
  const auto endEdge = [&](const double p[2]) {
    return swath.atStart.end_m + (swath.atEnd.end_m - swath.atStart.end_m) * p[0] / length_m - p[1];
  };
  const double values[4][2] = {{a[0], b[0]},
                               {length_m - a[0], length_m - b[0]},
                               {startEdge(a), startEdge(b)},
                               {endEdge(a), endEdge(b)}};
  from = 0.0;
  to = 1.0;
  for (const auto& value : values) {
    const double fa = value[0];
    const double fb = value[1];
    if (fa < 0.0 && fb < 0.0) return false;
    if (fa >= 0.0 && fb >= 0.0) continue;
    const double crossing = fa / (fa - fb);
    if (fa < 0.0) {
      from = std::max(from, crossing);
    } else {
      to = std::min(to, crossing);
    }
  }
  return to > from;
}

// A uniform grid of cubes over the Earth-centred frame, holding the line's segments.
class SegmentGrid {
 public:
  explicit SegmentGrid(double cell_m) : cell_(cell_m) {}

  std::uint64_t key(long ix, long iy, long iz) const {
    const auto part = [](long i) { return static_cast<std::uint64_t>(i) & 0x1FFFFFU; };
    return (part(ix) << 42U) | (part(iy) << 21U) | part(iz);
  }
  long index(double coordinate) const { return static_cast<long>(std::floor(coordinate / cell_)); }

  // Calls `visit(key)` for every cell the box around `points`, widened by `margin_m`, meets.
  template <typename Visit>
  void forCells(const Vec3* points, std::size_t count, double margin_m, Visit visit) const {
    Vec3 low = points[0], high = points[0];
    for (std::size_t i = 1; i < count; ++i) {
      low = {std::min(low.x, points[i].x), std::min(low.y, points[i].y),
             std::min(low.z, points[i].z)};
      high = {std::max(high.x, points[i].x), std::max(high.y, points[i].y),
              std::max(high.z, points[i].z)};
    }
    for (long ix = index(low.x - margin_m); ix <= index(high.x + margin_m); ++ix) {
      for (long iy = index(low.y - margin_m); iy <= index(high.y + margin_m); ++iy) {
        for (long iz = index(low.z - margin_m); iz <= index(high.z + margin_m); ++iz) {
          visit(key(ix, iy, iz));
        }
      }
    }
  }

  double cell_m() const { return cell_; }

 private:
  double cell_;
};

// How far a chord of `length_m` lies from the surface it spans, and a metre to spare.
double bulge_m(double length_m) { return length_m * length_m / (8.0 * meanEarthRadius_m) + 1.0; }

// The point a share `t` of the way from `a` to `b` near the surface: on their chord, lifted to
// the distance from the Earth's centre interpolated between theirs. Pieces of a long leg cut at
// such points bulge by their own length, not by the leg's (a chord of 2000 km sinks 80 km).
Vec3 onArc(Vec3 a, Vec3 b, double t) {
  const Vec3 chord = a + (b - a) * t;
  const double radius_m = norm(a) * (1.0 - t) + norm(b) * t;
  return chord * (radius_m / norm(chord));
}

// Fewer swaths than this are filed on one thread: starting another would cost more.
constexpr std::size_t kSwathsPerThread = 4096;
// Tests a line counts before adding them to the count all lines share.
constexpr std::size_t kTestsPerShare = 4096;
// Cells a swath is filed in, on average, at most: what the index's memory grows by per swath.
constexpr double kCellsPerSwath = 32.0;

// Where each grid cell's entries lie in one array: a table from the cell's key to its run,
// open addressing with linear probing, kept at most half full so that a lookup reads a slot or
// two. Filled in two passes: count() for every entry, placeRuns(), then next() for every entry.
class CellTable {
 public:
  struct Run {
    std::uint64_t key = kEmpty;
    std::size_t first = 0;
    std::size_t last = 0;  // one past
  };

  void count(std::uint64_t key) {
    if (2 * (seen_.size() + 1) > slots_.size()) grow();
    Run& run = slots_[slotOf(key)];
    if (run.key == kEmpty) {
      run.key = key;
      seen_.push_back(key);
    }
    ++run.last;
  }
  // Lays the runs out one after another, in the order their cells were first counted: cells
  // near each other then have their runs near each other, which a line's walk reads in turn.
  // The number of entries.
  std::size_t placeRuns() {
    std::size_t at = 0;
    for (const std::uint64_t key : seen_) {
      Run& run = slots_[slotOf(key)];
      const std::size_t entries = run.last;
      run.first = run.last = at;
      at += entries;
    }
    seen_ = {};
    return at;
  }
  // The place of the next entry of a counted cell.
  std::size_t next(std::uint64_t key) { return slots_[slotOf(key)].last++; }
  // The run of a cell, or null when nothing was filed there.
  const Run* find(std::uint64_t key) const {
    if (slots_.empty()) return nullptr;
    const Run& run = slots_[slotOf(key)];
    return run.key == kEmpty ? nullptr : &run;
  }

 private:
  // Keys have 63 bits: this one is none.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  std::size_t slotOf(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32U) & mask;
    while (slots_[slot].key != key && slots_[slot].key != kEmpty) slot = (slot + 1) & mask;
    return slot;
  }
  void grow() {
    std::vector<Run> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(1024, 2 * old.size()), Run{});
    for (const Run& run : old) {
      if (run.key != kEmpty) slots_[slotOf(run.key)] = run;
    }
  }

  std::vector<Run> slots_;           // a power of two of them
  std::vector<std::uint64_t> seen_;  // the keys counted, in the order first counted
};

}  // namespace

// The swaths, each with its plane, filed by the grid cells their pieces meet.
class SwathIndex::Filing {
 public:
  Filing(const std::vector<Swath>& swaths, std::size_t threads, double mostTests)
      : swaths_(swaths), grid_(1.0), mostTests_(mostTests) {
    // Consecutive legs share their points: each is converted once.
    std::vector<std::pair<Vec3, Vec3>> legs;
    std::vector<LocalFrame> startFrames;
    for (const Swath& swath : swaths) {
      stripes_ = std::max(stripes_, static_cast<std::size_t>(swath.stripe) + 1);
    }
    legs.reserve(swaths.size());
    startFrames.reserve(swaths.size());
    const Coordinate* lastEnd = nullptr;
    for (const Swath& swath : swaths) {
      const bool continues =
          lastEnd != nullptr && lastEnd->x == swath.legStart.x && lastEnd->y == swath.legStart.y;
      startFrames.push_back(localFrame(swath.legStart));
      const Vec3 start = continues ? legs.back().second : earthCentred(startFrames.back());
      legs.emplace_back(start, earthCentred(swath.legEnd));
      lastEnd = &swath.legEnd;
    }
    planes_.reserve(swaths.size());
    for (std::size_t k = 0; k < swaths.size(); ++k) {
      planes_.emplace_back(startFrames[k], legs[k].first, legs[k].second);
    }
    grid_ = SegmentGrid(cellSize(swaths, planes_));
    const double piece_m = grid_.cell_m() / 2.0;
    // The cells of each swath, in runs of swaths on threads of their own; the sort below puts
    // the entries in one order whatever the threads did.
    const auto fileCells = [&](std::size_t first, std::size_t last,
                               std::vector<std::pair<std::uint64_t, std::uint32_t>>& filed) {
      std::vector<std::uint64_t> swathCells;
      for (std::size_t k = first; k < last; ++k) {
        const Swath& swath = swaths[k];
        const LegPlane& plane = planes_[k];
        const double length_m = plane.length_m();
        if (!(length_m > 0.0)) continue;
        // The trapezoid in the leg's plane, cut into pieces at most half a cell each way, each
        // carried onto the surface as the line's points are carried into the plane. The plane
        // stretches what it shows (a projection from the Earth's centre), so the pieces are
        // smaller on the surface than in the plane.
        const auto piecesOver = [&](double size_m) {
          return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(size_m / piece_m)));
        };
        const std::size_t along = piecesOver(length_m);
        const std::size_t across = piecesOver(std::max(swath.atStart.end_m - swath.atStart.start_m,
                                                       swath.atEnd.end_m - swath.atEnd.start_m));
        const auto at = [&](std::size_t i, std::size_t j) {
          const double u = static_cast<double>(i) / static_cast<double>(along);
          const double v = static_cast<double>(j) / static_cast<double>(across);
          const double near_m =
              swath.atStart.start_m + (swath.atEnd.start_m - swath.atStart.start_m) * u;
          const double far_m = swath.atStart.end_m + (swath.atEnd.end_m - swath.atStart.end_m) * u;
          return plane.onSurface(length_m * u, near_m + (far_m - near_m) * v);
        };
        swathCells.clear();
        for (std::size_t i = 0; i < along; ++i) {
          for (std::size_t j = 0; j < across; ++j) {
            const Vec3 box[4] = {at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)};
            // The surface between the corners rises above their box by at most the bulge of
            // the piece's diagonal, on the ellipsoid's flattest curve (2% over the mean radius).
            const double margin_m =
                1.02 * bulge_m(std::max(norm(box[3] - box[0]), norm(box[2] - box[1])));
            grid_.forCells(box, 4, margin_m,
                           [&](std::uint64_t cell) { swathCells.push_back(cell); });
          }
        }
        std::sort(swathCells.begin(), swathCells.end());
        swathCells.erase(std::unique(swathCells.begin(), swathCells.end()), swathCells.end());
        for (const std::uint64_t cell : swathCells) {
          filed.emplace_back(cell, static_cast<std::uint32_t>(k));
        }
      }
    };
    const std::size_t runs = std::clamp<std::size_t>(swaths.size() / kSwathsPerThread, 1, threads);
    std::vector<std::vector<std::pair<std::uint64_t, std::uint32_t>>> filedByRun(runs);
    runSpread(runs, runs, [&](std::size_t r) {
      fileCells(swaths.size() * r / runs, swaths.size() * (r + 1) / runs, filedByRun[r]);
    });
    // Each cell's swaths one after another, in the order of the swaths.
    for (const auto& run : filedByRun) {
      for (const auto& entry : run) cells_.count(entry.first);
    }
    filed_.resize(cells_.placeRuns());
    for (const auto& run : filedByRun) {
      for (const auto& [cell, k] : run) filed_[cells_.next(cell)] = k;
    }
    // Beside each entry its swath's stripe and where the entries of that stripe end, so that a
    // line's segment a stripe already covers skips them at once (a cell's entries go past it).
    stripeOf_.resize(filed_.size());
    stripeEnd_.resize(filed_.size());
    for (std::size_t i = filed_.size(); i-- > 0;) {
      stripeOf_[i] = static_cast<std::uint32_t>(swaths[filed_[i]].stripe);
      stripeEnd_[i] = i + 1 < filed_.size() && stripeOf_[i + 1] == stripeOf_[i]
                          ? stripeEnd_[i + 1]
                          : static_cast<std::uint32_t>(i + 1);
    }
  }

  std::vector<StripeStretch> inside(const std::vector<Vec3>& vertices,
                                    const std::vector<double>& along_m) const {
    std::vector<StripeStretch> found;
    // Each stripe's last stretch, which the next one found usually continues.
    std::vector<std::size_t> lastOfStripe(stripes_, std::numeric_limits<std::size_t>::max());
    std::vector<std::size_t> lastSegment(swaths_.size(), vertices.size());
    std::vector<double> resume_m(swaths_.size(), -std::numeric_limits<double>::infinity());
    double chordEnd_m = 0.0;
    // The segment each stripe is known to cover whole, and the swaths that covered the last
    // segment whole: far-reaching swaths cover many segments, and once a stripe's swaths hold a
    // segment from end to end, the stripe's others add nothing to it.
    std::vector<std::size_t> wholeBy(stripes_, vertices.size());
    std::vector<std::uint32_t> holders, lastHolders;
    struct Ends {
      std::size_t segment;
      double fromStart;  // [0, fromStart] of the segment is covered
      double toEnd;      // and [toEnd, 1]
    };
    std::vector<Ends> stripeEnds(stripes_, Ends{vertices.size(), 0.0, 1.0});
    const double piece_m = grid_.cell_m() / 2.0;
    // Tests join the count every line shares in batches, so that lines on other threads do not
    // contend for it at each segment; a line stops at the first batch past the most.
    std::size_t unsharedTests = 0;
    for (std::size_t j = 0; j + 1 < vertices.size(); ++j) {
      const double segment_m = along_m[j + 1] - along_m[j];
      const auto chord_m = norm(vertices[j + 1] - vertices[j]);
      chordEnd_m += chord_m;
      const auto test = [&](std::uint32_t k) {
        ++unsharedTests;
        if (lastSegment[k] == j) return;
        lastSegment[k] = j;
        if (chordEnd_m < resume_m[k]) return;
        const LegPlane& plane = planes_[k];
        const Swath& swath = swaths_[k];
        double missedBy_m = 0.0;
        if (!plane.mayMeet(vertices[j], vertices[j + 1],
                           std::min(swath.atStart.start_m, swath.atEnd.start_m),
                           std::max(swath.atStart.end_m, swath.atEnd.end_m), missedBy_m)) {
          resume_m[k] = chordEnd_m + missedBy_m - 0.01;
          return;
        }
        double a[2], b[2];
        if (!(plane.length_m() > 0.0) || !plane.place(vertices[j], a[0], a[1]) ||
            !plane.place(vertices[j + 1], b[0], b[1])) {
          return;
        }
        double enter = 0.0, leave = 0.0;
        if (!clipToSwath(swath, plane.length_m(), a, b, enter, leave)) return;
        const auto stripe = static_cast<std::size_t>(swath.stripe);
        merge(found, lastOfStripe[stripe],
              {swath.stripe, along_m[j] + enter * segment_m, along_m[j] + leave * segment_m});
        if (enter == 0.0 && leave == 1.0) {
          wholeBy[stripe] = j;
          holders.push_back(k);
          return;
        }
        // The stripe's stretches of this segment so far, from its start and to its end: the
        // segment is whole once they meet.
        Ends& ends = stripeEnds[stripe];
        if (ends.segment != j) ends = {j, 0.0, 1.0};
        if (enter <= ends.fromStart) ends.fromStart = std::max(ends.fromStart, leave);
        if (leave >= ends.toEnd) ends.toEnd = std::min(ends.toEnd, enter);
        if (ends.fromStart >= ends.toEnd) wholeBy[stripe] = j;
      };
      std::swap(holders, lastHolders);
      holders.clear();
      for (const std::uint32_t k : lastHolders) test(k);
      const auto pieces =
          std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(chord_m / piece_m)));
      for (std::size_t p = 0; p < pieces; ++p) {
        const double from = static_cast<double>(p) / static_cast<double>(pieces);
        const double to = static_cast<double>(p + 1) / static_cast<double>(pieces);
        const Vec3 ends[2] = {onArc(vertices[j], vertices[j + 1], from),
                              onArc(vertices[j], vertices[j + 1], to)};
        grid_.forCells(ends, 2, bulge_m(norm(ends[1] - ends[0])), [&](std::uint64_t cell) {
          const CellTable::Run* hit = cells_.find(cell);
          if (hit == nullptr) return;
          for (std::size_t i = hit->first; i < hit->last;) {
            if (wholeBy[stripeOf_[i]] == j) {
              i = std::min<std::size_t>(stripeEnd_[i], hit->last);
            } else {
              test(filed_[i++]);
            }
          }
        });
      }
      if (unsharedTests >= kTestsPerShare) {
        shared_.tests += std::exchange(unsharedTests, 0);
        if (exhausted()) break;
      }
    }
    shared_.tests += unsharedTests;
    return found;
  }

  bool exhausted() const { return static_cast<double>(shared_.tests.load()) > mostTests_; }

 private:
  // Three times the typical swath's size (the square root of its length times its width): a
  // long narrow swath is filed in pieces of at most half a cell each way, each meeting at most
  // two cells along each axis, and a cell holds few swaths, so a line's segment has few to test.
  // Smaller cells file each swath in more pieces, which on routes planned over coasts costs
  // more than the tests they save.
  // Swaths that reach far would each meet many such cells: the cell then grows until the swaths
  // meet at most kCellsPerSwath cells each on average, so that the index stays linear in the
  // swaths however far they reach.
  static double cellSize(const std::vector<Swath>& swaths, const std::vector<LegPlane>& planes) {
    std::vector<double> extents;
    extents.reserve(swaths.size());
    for (std::size_t k = 0; k < swaths.size(); ++k) {
      extents.push_back(std::sqrt(planes[k].length_m() * widest_m(swaths[k])));
    }
    if (extents.empty()) return 1.0;
    std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
    double cell_m = std::max(1.0, 3.0 * extents[extents.size() / 2]);
    // Pieces each way, with one cell more each way and two deep, for every swath.
    const auto cellsMet = [&](double size_m) {
      double cells = 0.0;
      for (std::size_t k = 0; k < swaths.size(); ++k) {
        const double along = std::ceil(planes[k].length_m() / (size_m / 2.0));
        const double across = std::ceil(widest_m(swaths[k]) / (size_m / 2.0));
        cells += 2.0 * (std::max(1.0, along) + 1.0) * (std::max(1.0, across) + 1.0);
      }
      return cells;
    };
    const double mostCells = kCellsPerSwath * static_cast<double>(swaths.size());
    while (cellsMet(cell_m) > mostCells) cell_m *= 2.0;
    return cell_m;
  }

  static double widest_m(const Swath& swath) {
    return std::max(swath.atStart.width_m(), swath.atEnd.width_m());
  }

  // Adds `next` to `found`, into the stripe's stretch at `last` when the two overlap or lie
  // less than a gap apart, as summarized() would join them.
  static void merge(std::vector<StripeStretch>& found, std::size_t& last,
                    const StripeStretch& next) {
    if (last < found.size()) {
      StripeStretch& joined = found[last];
      if (next.from_m <= joined.to_m + closedGap_m && joined.from_m <= next.to_m + closedGap_m) {
        joined.from_m = std::min(joined.from_m, next.from_m);
        joined.to_m = std::max(joined.to_m, next.to_m);
        return;
      }
    }
    last = found.size();
    found.push_back(next);
  }

  const std::vector<Swath>& swaths_;
  std::size_t stripes_ = 0;  // one more than the largest stripe number
  SegmentGrid grid_;
  std::vector<LegPlane> planes_;
  std::vector<std::uint32_t> filed_;  // swath numbers, grouped by cell
  std::vector<std::uint32_t> stripeOf_;
  std::vector<std::uint32_t> stripeEnd_;
  double mostTests_;
  // The tests of every line's inside(), on any thread: on a cache line of its own, apart from
  // what the lines read.
  struct alignas(64) SharedCount {
    std::atomic<std::size_t> tests{0};
  };
  mutable SharedCount shared_;
  CellTable cells_;
};

SwathIndex::SwathIndex(const std::vector<Swath>& swaths, std::size_t threads, double mostTests)
    : filing_(std::make_unique<Filing>(swaths, threads, mostTests)) {}

SwathIndex::~SwathIndex() = default;

std::vector<StripeStretch> SwathIndex::inside(const std::vector<Vec3>& vertices,
                                              const std::vector<double>& along_m) const {
  return filing_->inside(vertices, along_m);
}

bool SwathIndex::exhausted() const { return filing_->exhausted(); }

}  // namespace ribbon::cli
