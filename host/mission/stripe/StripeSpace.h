// Positions as unit vectors (the ellipsoid normal at each point) for the builder's topology
// tests: whether two short geodesic pieces cross or touch, and a uniform grid that finds the
// pieces near a given one in expected constant time.
#pragma once

#include "StripeGeodesy.h"
#include "qel/Vec3.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace kv::wen::msn::stripe {

using qel::earth::Vec3;

// Mean Earth radius: turns angles between unit vectors into metres for tolerances and cells.
constexpr double kMeanRadius_m = 6371008.8;

Vec3 unitVector(const LatLon& position);

// True when the arcs a-b and c-d cross at a point inside both (touching does not count). The
// geodesics are taken as the great circles of their end points' normals, which they follow to
// well under a millimetre over the lengths the builder compares.
bool arcsCross(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

// Where the arcs a-b and c-d cross, as fractions of each (valid when arcsCross holds).
struct ArcCrossing {
  double alongAB = 0.0;
  double alongCD = 0.0;
};
ArcCrossing arcCrossing(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

// Shortest distance in metres between the arcs a-b and c-d, good to a part in a million for
// arcs of some kilometres.
double arcGap_m(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

// arcGap_m(a, b, c, d) < distance_m, answered without it when the arcs' bounding balls lie
// farther apart than that.
bool arcsNearerThan(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, double distance_m);

// The side of an ArcGrid's cells in typical arc lengths: a short arc then meets one or two cells
// per axis, and a cell lists a handful of arcs (the builder measured fastest between 4 and 6).
constexpr double kCellInArcs = 4.0;

// A uniform grid of cubic cells over the unit vectors; each arc is listed in every cell that
// its bounding box, widened by the arc's bulge and `margin_m`, meets.
class ArcGrid {
 public:
  ArcGrid(double cellSize_m, std::size_t expectedArcs);

  void insert(int id, const Vec3& a, const Vec3& b) {
    insertVisiting(id, a, b, 0.0, [](int) {});
  }
  // Lists a-b as `id` in the cells its box widened by `margin_m` meets, and calls visit(id) for
  // every arc listed in them before: a lookup as forEachNear's and an insertion in one pass.
  template <typename Visit>
  void insertVisiting(int id, const Vec3& a, const Vec3& b, double margin_m, Visit&& visit);
  // Calls visit(id) for every arc listed in a cell that the widened box of a-b meets; an arc
  // may come more than once. An arc longer than a cell is looked up piece by piece, so that the
  // cells visited grow with its length, not with the volume of its box.
  template <typename Visit>
  void forEachNear(const Vec3& a, const Vec3& b, double margin_m, Visit&& visit) const;

 private:
  struct Box {
    std::int64_t low[3];
    std::int64_t high[3];
  };
  struct Entry {
    int id;
    int next;
  };
  // Cells are told apart by a 32-bit hash of their indices; two cells sharing a hash share a
  // list, which costs a few extra candidates and nothing else.
  struct Slot {
    std::uint32_t key;
    int head;  // -1 when the slot is free
  };

  Box boxOf(const Vec3& a, const Vec3& b, double margin_m) const;
  // Calls onBox(box) for the widened box of each piece of a-b no longer than a cell.
  template <typename OnBox>
  void forEachPieceBox(const Vec3& a, const Vec3& b, double margin_m, OnBox&& onBox) const;
  template <typename Visit>
  void forEachInBox(const Box& box, Visit& visit) const;
  // The key of cell (i, j, k): a hash of its block of 4 x 4 x 4 cells above six bits that say
  // which cell of the block it is, so that a block's cells lie in one run of 64 slots and the
  // cells a piece meets share a few cache lines of the table.
  static std::uint32_t keyOf(std::int64_t i, std::int64_t j, std::int64_t k);
  std::size_t slotFor(std::uint32_t key) const;
  // The slot of the cell with `key`, taken (and the table grown if need be) when it is free.
  std::size_t claimSlot(std::uint32_t key);
  void grow();

  double cellSize_;  // in radians on the unit sphere
  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::size_t usedSlots_ = 0;
};

template <typename Visit>
void ArcGrid::forEachNear(const Vec3& a, const Vec3& b, double margin_m, Visit&& visit) const {
  forEachPieceBox(a, b, margin_m, [&](const Box& box) { forEachInBox(box, visit); });
}

template <typename Visit>
void ArcGrid::insertVisiting(int id, const Vec3& a, const Vec3& b, double margin_m, Visit&& visit) {
  forEachPieceBox(a, b, margin_m, [&](const Box& box) {
    for (std::int64_t i = box.low[0]; i <= box.high[0]; ++i) {
      for (std::int64_t j = box.low[1]; j <= box.high[1]; ++j) {
        for (std::int64_t k = box.low[2]; k <= box.high[2]; ++k) {
          const std::size_t slot = claimSlot(keyOf(i, j, k));
          for (int e = slots_[slot].head; e >= 0; e = entries_[static_cast<std::size_t>(e)].next) {
            visit(entries_[static_cast<std::size_t>(e)].id);
          }
          entries_.push_back(Entry{id, slots_[slot].head});
          slots_[slot].head = static_cast<int>(entries_.size() - 1);
        }
      }
    }
  });
}

template <typename OnBox>
void ArcGrid::forEachPieceBox(const Vec3& a, const Vec3& b, double margin_m, OnBox&& onBox) const {
  const Vec3 chord{b.x - a.x, b.y - a.y, b.z - a.z};
  const double pieces =
      std::ceil(std::sqrt(chord.x * chord.x + chord.y * chord.y + chord.z * chord.z) / cellSize_);
  if (!(pieces > 1.0)) {
    onBox(boxOf(a, b, margin_m));
    return;
  }
  // The pieces' ends lie on the arc: points of the chord, scaled back onto the unit sphere.
  const auto onArc = [&](double t) {
    const Vec3 p{a.x + t * chord.x, a.y + t * chord.y, a.z + t * chord.z};
    const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return Vec3{p.x / length, p.y / length, p.z / length};
  };
  const int count = static_cast<int>(pieces);
  Vec3 from = a;
  for (int piece = 1; piece <= count; ++piece) {
    const Vec3 to = piece == count ? b : onArc(piece / pieces);
    onBox(boxOf(from, to, margin_m));
    from = to;
  }
}

template <typename Visit>
void ArcGrid::forEachInBox(const Box& box, Visit& visit) const {
  for (std::int64_t i = box.low[0]; i <= box.high[0]; ++i) {
    for (std::int64_t j = box.low[1]; j <= box.high[1]; ++j) {
      for (std::int64_t k = box.low[2]; k <= box.high[2]; ++k) {
        const Slot& slot = slots_[slotFor(keyOf(i, j, k))];
        for (int e = slot.head; e >= 0; e = entries_[static_cast<std::size_t>(e)].next) {
          visit(entries_[static_cast<std::size_t>(e)].id);
        }
      }
    }
  }
}

}  // namespace kv::wen::msn::stripe
