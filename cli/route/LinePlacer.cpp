/*
 * Projects a polyline to a plane once, sums its length up to each vertex and builds a tree of
 * boxes over its segments; each placement then searches that tree for the nearest segment. The
 * tree and the sums stay fixed after construction, and only the remembered segment changes between
 * placements. It affects how soon boxes can be skipped, not which segment wins.
 */
#include "route/LinePlacer.h"

#include <algorithm>
#include <cmath>

namespace ribbon::cli {
namespace {

// Segments per leaf of the box tree.
constexpr std::uint32_t leafSegments = 8;
// A box is skipped only when it is farther than the best distance by more than this: rounding in
// the segment distances then cannot make a skipped segment the nearest.
constexpr double pruneMargin_m = 1e-6;

}  // namespace

double LinePlacer::Box::distanceTo(const PlanePoint& p) const {
  // At most one of the two differences is positive, and the 0 covers a point within the box's
  // extent. For x from 2 to 5, a point at 9 gives 4 and one at 3 gives 0.
  const double dx = std::max({minX - p.x, 0.0, p.x - maxX});
  const double dy = std::max({minY - p.y, 0.0, p.y - maxY});
  return std::sqrt(dx * dx + dy * dy);
}

LinePlacer::LinePlacer(const std::vector<kv::wen::qel::Coordinate>& line)
    : projection_(LocalProjection::around(line)) {
  plane_.reserve(line.size());
  for (const auto& vertex : line) plane_.push_back(projection_.project(vertex.x, vertex.y));
  // Leaves the tree empty, so place() must return before it touches the root.
  if (plane_.size() < 2) return;
  before_m_.assign(plane_.size(), 0.0);
  for (std::size_t i = 1; i < plane_.size(); ++i) {
    const double dx = plane_[i].x - plane_[i - 1].x;
    const double dy = plane_[i].y - plane_[i - 1].y;
    // Legs of 3 m and 4 m give 0, 3 and 7.
    before_m_[i] = before_m_[i - 1] + std::sqrt(dx * dx + dy * dy);
  }
  nodes_.reserve(2 * (plane_.size() / leafSegments + 1));
  build(0, static_cast<std::uint32_t>(plane_.size() - 1));
}

std::uint32_t LinePlacer::build(std::uint32_t first, std::uint32_t last) {
  // The node is held by index, not by reference, because the recursive calls append to nodes_ and
  // may move it.
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(
      {{plane_[first].x, plane_[first].y, plane_[first].x, plane_[first].y}, first, last, 0, 0});
  if (last - first <= leafSegments) {
    Box& box = nodes_[index].box;
    for (std::uint32_t i = first + 1; i <= last; ++i) {
      box.minX = std::min(box.minX, plane_[i].x);
      box.minY = std::min(box.minY, plane_[i].y);
      box.maxX = std::max(box.maxX, plane_[i].x);
      box.maxY = std::max(box.maxY, plane_[i].y);
    }
    return index;
  }
  // Both halves share the vertex at middle but no segment: 20 segments split into [0, 10) and [10,
  // 20), then into four leaves of 5.
  const std::uint32_t middle = first + (last - first) / 2;
  const std::uint32_t left = build(first, middle);
  const std::uint32_t right = build(middle, last);
  const Box& a = nodes_[left].box;
  const Box& b = nodes_[right].box;
  nodes_[index].box = {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                       std::max(a.maxY, b.maxY)};
  nodes_[index].left = left;
  nodes_[index].right = right;
  return index;
}

void LinePlacer::consider(std::size_t segment, const PlanePoint& p, Nearest& nearest) const {
  const PlanePoint& a = plane_[segment];
  const PlanePoint& b = plane_[segment + 1];
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // Clamping keeps the nearest point on the segment, and a segment of zero length uses its start,
  // which avoids a division by zero.
  const double t =
      length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  const double distance = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
  // The lower index wins a tie, so the result does not depend on the order in which the tree is
  // walked.
  if (distance < nearest.distance_m ||
      (distance == nearest.distance_m && segment < nearest.segment)) {
    nearest = {distance, segment, t};
  }
}

LinePlacement LinePlacer::place(double longitude_deg, double latitude_deg) {
  LinePlacement placement;
  if (plane_.size() < 2) return placement;
  const PlanePoint p = projection_.project(longitude_deg, latitude_deg);
  Nearest nearest{HUGE_VAL, plane_.size(), 0.0};
  // Starting from the last winner gives a small distance at once when successive points lie close
  // together, so more boxes are skipped.
  consider(lastSegment_, p, nearest);
  // Depth first, the nearer child first, skipping boxes farther than the best so far.
  std::uint32_t stack[64];
  std::size_t depth = 0;
  // Each split leaves one sibling waiting, and halving a 32-bit run down to 8 segments takes fewer
  // than 32 levels, so 64 entries are enough.
  stack[depth++] = 0;
  while (depth > 0) {
    const Node& node = nodes_[stack[--depth]];
    if (node.box.distanceTo(p) > nearest.distance_m + pruneMargin_m) continue;
    if (node.left == 0) {
      for (std::size_t i = node.first; i < node.last; ++i) consider(i, p, nearest);
      continue;
    }
    const bool leftNearer =
        nodes_[node.left].box.distanceTo(p) <= nodes_[node.right].box.distanceTo(p);
    // The farther child goes on first, so the nearer one is popped next.
    stack[depth++] = leftNearer ? node.right : node.left;
    stack[depth++] = leftNearer ? node.left : node.right;
  }
  if (nearest.segment >= plane_.size() - 1) return placement;  // a point with no distance (NaN)
  lastSegment_ = nearest.segment;
  const PlanePoint& a = plane_[nearest.segment];
  const PlanePoint& b = plane_[nearest.segment + 1];
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // For a segment from (0, 0) to (10, 0) and a point at (4, 3), the cross product is 30, so the
  // side is +3 and the distance along it is 4. A point on the line counts as left.
  const double cross = dx * (p.y - a.y) - dy * (p.x - a.x);
  placement.side_m = cross >= 0.0 ? nearest.distance_m : -nearest.distance_m;
  placement.along_m = before_m_[nearest.segment] + nearest.t * std::sqrt(dx * dx + dy * dy);
  return placement;
}

// Builds the whole tree for one point; for many points against the same line, keep one LinePlacer.
LinePlacement placeOnLine(double longitude_deg, double latitude_deg,
                          const std::vector<kv::wen::qel::Coordinate>& line) {
  return LinePlacer(line).place(longitude_deg, latitude_deg);
}

}  // namespace ribbon::cli
