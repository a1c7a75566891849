#include "Coverage.h"

#include "kv/wen/qel/Wgs84Geodesic.h"

#include <GeographicLib/Geocentric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>

namespace ribbon::cli {
namespace {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(Vec3 a) { return std::sqrt(dot(a, a)); }

// Earth-centred, Earth-fixed position on the ellipsoid's surface.
Vec3 earthCentred(const Coordinate& point) {
  Vec3 position;
  GeographicLib::Geocentric::WGS84().Forward(point.y, point.x, 0.0, position.x, position.y,
                                             position.z);
  return position;
}

constexpr double meanEarthRadius_m = 6371008.8;
// Shorter gaps are below what the plane approximation resolves, and image nothing anyway.
constexpr double closedGap_m = 0.1;

// The plane touching the ellipsoid at a leg's start, with the leg along t and the right of it
// along c. Points are carried into it from the Earth's centre, so great circles are straight.
class LegPlane {
 public:
  LegPlane(const Coordinate& start, const Vec3& startPosition, const Vec3& endPosition)
      : origin_(startPosition) {
    const double latitude = start.y * std::numbers::pi / 180.0;
    const double longitude = start.x * std::numbers::pi / 180.0;
    up_ = {std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
           std::sin(latitude)};
    const Vec3 east{-std::sin(longitude), std::cos(longitude), 0.0};
    const Vec3 north{-std::sin(latitude) * std::cos(longitude),
                     -std::sin(latitude) * std::sin(longitude), std::cos(latitude)};
    originHeight_ = dot(origin_, up_);
    const Vec3 end = carried(endPosition);
    const double e = dot(end, east);
    const double n = dot(end, north);
    length_ = std::hypot(e, n);
    along_ = (east * (e / length_)) + (north * (n / length_));
    right_ = (east * (n / length_)) + (north * (-e / length_));
  }

  double length_m() const { return length_; }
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

// Records the stretch from `from_m` to `to_m` as a gap, or as covered when it is too short to be
// one; a gap that begins within a hair of the last one's end continues it.
void addGap(LineCoverage& coverage, double from_m, double to_m) {
  if (to_m - from_m < closedGap_m) {
    coverage.covered_m += std::max(0.0, to_m - from_m);
    return;
  }
  if (!coverage.gaps.empty() && from_m - coverage.gaps.back().to_m < closedGap_m) {
    coverage.covered_m -= from_m - coverage.gaps.back().to_m;
    coverage.gaps.back().to_m = to_m;
    return;
  }
  coverage.gaps.push_back({from_m, to_m});
}

struct Interval {
  int stripe;
  double from_m;
  double to_m;
};

}  // namespace

LineCoverage lineCoverage(const std::vector<Coordinate>& line, const std::vector<Swath>& swaths) {
  LineCoverage coverage;
  if (line.size() < 2) return coverage;
  std::vector<Vec3> vertices;
  vertices.reserve(line.size());
  for (const Coordinate& vertex : line) vertices.push_back(earthCentred(vertex));
  std::vector<double> along(line.size(), 0.0);
  for (std::size_t i = 1; i < line.size(); ++i) {
    along[i] = along[i - 1] + kv::wen::qel::geodesic::solveInverse(line[i - 1].y, line[i - 1].x,
                                                                   line[i].y, line[i].x)
                                  .distance_m;
  }
  coverage.length_m = along.back();

  // Swath outlines and the cell size: twice the typical swath's extent, so that a piece of a
  // swath or of the line half a cell long meets at most two cells along each axis.
  std::vector<std::array<Vec3, 4>> outlines;
  outlines.reserve(swaths.size());
  std::vector<double> extents;
  extents.reserve(swaths.size());
  for (const Swath& swath : swaths) {
    std::array<Vec3, 4> outline;
    for (std::size_t k = 0; k < 4; ++k) outline[k] = earthCentred(swath.corners[k]);
    outlines.push_back(outline);
    extents.push_back(std::max({norm(outline[1] - outline[0]), norm(outline[2] - outline[3]),
                                norm(outline[3] - outline[0]), norm(outline[2] - outline[1])}));
  }
  if (swaths.empty()) {
    coverage.gaps.push_back({0.0, coverage.length_m});
    return coverage;
  }
  std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
  const SegmentGrid grid(std::max(1.0, 2.0 * extents[extents.size() / 2]));
  const double piece_m = grid.cell_m() / 2.0;

  // The line's segments, in pieces of at most half a cell, filed by cell.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> filed;
  filed.reserve(line.size() * 4);
  for (std::size_t j = 0; j + 1 < vertices.size(); ++j) {
    const Vec3 step = vertices[j + 1] - vertices[j];
    const double chord_m = norm(step);
    const auto pieces =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(chord_m / piece_m)));
    for (std::size_t p = 0; p < pieces; ++p) {
      const double from = static_cast<double>(p) / static_cast<double>(pieces);
      const double to = static_cast<double>(p + 1) / static_cast<double>(pieces);
      const Vec3 ends[2] = {vertices[j] + step * from, vertices[j] + step * to};
      grid.forCells(ends, 2, bulge_m(chord_m), [&](std::uint64_t cell) {
        filed.emplace_back(cell, static_cast<std::uint32_t>(j));
      });
    }
  }
  std::sort(filed.begin(), filed.end());
  filed.erase(std::unique(filed.begin(), filed.end()), filed.end());
  std::unordered_map<std::uint64_t, std::pair<std::size_t, std::size_t>> cells;
  cells.reserve(filed.size());
  for (std::size_t i = 0; i < filed.size();) {
    std::size_t end = i;
    while (end < filed.size() && filed[end].first == filed[i].first) ++end;
    cells.emplace(filed[i].first, std::make_pair(i, end));
    i = end;
  }

  // Each swath against the segments in the cells its pieces meet.
  std::vector<Interval> inside;
  std::vector<std::size_t> lastSwath(line.size(), swaths.size());
  for (std::size_t k = 0; k < swaths.size(); ++k) {
    const Swath& swath = swaths[k];
    const std::array<Vec3, 4>& outline = outlines[k];
    const Vec3 start = earthCentred(swath.legStart);
    const Vec3 end = earthCentred(swath.legEnd);
    const LegPlane plane(swath.legStart, start, end);
    if (!(plane.length_m() > 0.0)) continue;
    const double longest_m = std::max(norm(outline[1] - outline[0]), norm(outline[2] - outline[3]));
    const auto pieces =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(longest_m / piece_m)));
    for (std::size_t p = 0; p < pieces; ++p) {
      const double from = static_cast<double>(p) / static_cast<double>(pieces);
      const double to = static_cast<double>(p + 1) / static_cast<double>(pieces);
      const Vec3 box[4] = {outline[0] + (outline[1] - outline[0]) * from,
                           outline[0] + (outline[1] - outline[0]) * to,
                           outline[3] + (outline[2] - outline[3]) * from,
                           outline[3] + (outline[2] - outline[3]) * to};
      grid.forCells(box, 4, bulge_m(grid.cell_m()), [&](std::uint64_t cell) {
        const auto found = cells.find(cell);
        if (found == cells.end()) return;
        for (std::size_t i = found->second.first; i < found->second.second; ++i) {
          const std::uint32_t j = filed[i].second;
          if (lastSwath[j] == k) continue;
          lastSwath[j] = k;
          double a[2], b[2];
          if (!plane.place(vertices[j], a[0], a[1]) || !plane.place(vertices[j + 1], b[0], b[1])) {
            continue;
          }
          double enter = 0.0, leave = 0.0;
          if (!clipToSwath(swath, plane.length_m(), a, b, enter, leave)) continue;
          const double segment_m = along[j + 1] - along[j];
          inside.push_back(
              {swath.stripe, along[j] + enter * segment_m, along[j] + leave * segment_m});
        }
      });
    }
  }

  // Each stripe's union, then how many stripes cover each stretch.
  std::sort(inside.begin(), inside.end(), [](const Interval& x, const Interval& y) {
    return x.stripe != y.stripe ? x.stripe < y.stripe : x.from_m < y.from_m;
  });
  std::vector<std::pair<double, int>> events;
  for (std::size_t i = 0; i < inside.size();) {
    Interval merged = inside[i++];
    while (i < inside.size() && inside[i].stripe == merged.stripe &&
           inside[i].from_m <= merged.to_m + closedGap_m) {
      merged.to_m = std::max(merged.to_m, inside[i++].to_m);
    }
    events.emplace_back(merged.from_m, 1);
    events.emplace_back(merged.to_m, -1);
  }
  std::sort(events.begin(), events.end());
  int depth = 0;
  double previous_m = 0.0;
  double uncoveredFrom_m = 0.0;
  for (const auto& [at_m, change] : events) {
    if (depth >= 1) coverage.covered_m += at_m - previous_m;
    if (depth >= 2) coverage.overlapped_m += at_m - previous_m;
    if (depth == 0 && change > 0) addGap(coverage, uncoveredFrom_m, at_m);
    depth += change;
    if (depth == 0) uncoveredFrom_m = at_m;
    previous_m = at_m;
  }
  addGap(coverage, uncoveredFrom_m, coverage.length_m);
  coverage.covered_m = std::min(coverage.covered_m, coverage.length_m);
  return coverage;
}

}  // namespace ribbon::cli
