#include "FollowLineHeights.h"

#include "kv/wen/qel/Wgs84Geodesic.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <queue>
#include <stdexcept>
#include <string>

namespace kv::wen::msn::follow {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The refinement along a segment stops when a step moves the point by less than this.
constexpr double kRefinementStep_m = 1e-4;
constexpr int kMaxRefinementSteps = 30;
constexpr int kLeafSegments = 8;
// Segments solved on their geodesic per query at most: the nearest few in the map.
constexpr std::size_t kMaxSolvedCandidates = 4;

// WGS84 radii of curvature at a latitude: of the parallel (east-west, the prime vertical
// radius times cos(lat)) and of the meridian (north-south).
struct Radii {
  double parallel_m;
  double meridian_m;
};

Radii radiiAt(double lat_deg) {
  const double a = GeographicLib::Constants::WGS84_a();
  const double f = GeographicLib::Constants::WGS84_f();
  const double e2 = f * (2.0 - f);
  const double sinLat = std::sin(lat_deg * kDegree);
  const double cosLat = std::cos(lat_deg * kDegree);
  const double w = 1.0 - e2 * sinLat * sinLat;
  const double primeVertical_m = a / std::sqrt(w);
  return {primeVertical_m * cosLat, primeVertical_m * (1.0 - e2) / w};
}

// The map's scales are taken no nearer to a pole than this, where they would vanish.
double clampedLatitude(double lat_deg) { return std::clamp(lat_deg, -89.99, 89.99); }

}  // namespace

bool FollowLineHeights::hasHeights(const std::vector<qel::Coordinate>& line) {
  return std::any_of(line.begin(), line.end(),
                     [](const qel::Coordinate& vertex) { return std::isfinite(vertex.z); });
}

FollowLineHeights::FollowLineHeights(const std::vector<qel::Coordinate>& line) : vertices_(line) {
  if (!hasHeights(line)) {
    throw std::invalid_argument("the target line has no vertex with a height");
  }
  for (std::size_t i = 0; i < vertices_.size(); ++i) {
    qel::Coordinate& vertex = vertices_[i];
    if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y) || std::fabs(vertex.y) > 90.0) {
      throw std::invalid_argument("target line vertex " + std::to_string(i) +
                                  " has no valid position (lon " + std::to_string(vertex.x) +
                                  ", lat " + std::to_string(vertex.y) + ")");
    }
    // Unwrapped, so that a line across the antimeridian stays one piece in the projection.
    if (i > 0) vertex.x = vertices_[i - 1].x + std::remainder(vertex.x - line[i - 1].x, 360.0);
  }

  const auto [lowest, highest] = std::minmax_element(
      vertices_.begin(), vertices_.end(),
      [](const qel::Coordinate& a, const qel::Coordinate& b) { return a.y < b.y; });
  const auto [westmost, eastmost] = std::minmax_element(
      vertices_.begin(), vertices_.end(),
      [](const qel::Coordinate& a, const qel::Coordinate& b) { return a.x < b.x; });
  middleLon_deg_ = (westmost->x + eastmost->x) / 2.0;
  originLon_deg_ = vertices_.front().x;
  originLat_deg_ = clampedLatitude((lowest->y + highest->y) / 2.0);
  const Radii reference = radiiAt(originLat_deg_);
  metresPerDegreeLon_ = reference.parallel_m * kDegree;
  metresPerDegreeLat_ = reference.meridian_m * kDegree;

  if (vertices_.size() == 1) segments_.push_back(Segment{});
  double longest_m = 0.0;
  for (std::size_t i = 0; i + 1 < vertices_.size(); ++i) {
    Segment segment;
    segment.first = static_cast<int>(i);
    segment.second = static_cast<int>(i + 1);
    const qel::geodesic::InverseSolution leg = qel::geodesic::solveInverse(
        vertices_[i].y, vertices_[i].x, vertices_[i + 1].y, vertices_[i + 1].x);
    segment.length_m = leg.distance_m;
    segment.azimuth_deg = leg.departure_deg;
    longest_m = std::max(longest_m, segment.length_m);
    segments_.push_back(segment);
  }
  // A geodesic of length L bows off its straight image in an equirectangular map by about
  // L^2 tan(lat) / (8 R); doubled, and more for the map's shear, to stay on the safe side.
  const double steepestLat_deg =
      clampedLatitude(std::max(std::fabs(lowest->y), std::fabs(highest->y)));
  bowSlack_m_ = longest_m * longest_m * (std::tan(steepestLat_deg * kDegree) + 1.0) /
                    (4.0 * radiiAt(0.0).meridian_m) +
                1e-3;
  fillHeights();

  for (const qel::Coordinate& vertex : vertices_) planar_.push_back(project(vertex.x, vertex.y));
  order_.resize(segments_.size());
  std::iota(order_.begin(), order_.end(), 0);
  nodes_.reserve(2 * segments_.size() / kLeafSegments + 2);
  root_ = buildTree(0, static_cast<int>(segments_.size()));
}

void FollowLineHeights::fillHeights() {
  std::vector<double> along_m(vertices_.size(), 0.0);
  for (std::size_t i = 1; i < vertices_.size(); ++i) {
    along_m[i] = along_m[i - 1] + segments_[i - 1].length_m;
  }
  std::vector<std::size_t> known;
  for (std::size_t i = 0; i < vertices_.size(); ++i) {
    if (std::isfinite(vertices_[i].z)) known.push_back(i);
  }
  for (std::size_t i = 0; i < known.front(); ++i) vertices_[i].z = vertices_[known.front()].z;
  for (std::size_t i = known.back() + 1; i < vertices_.size(); ++i) {
    vertices_[i].z = vertices_[known.back()].z;
  }
  for (std::size_t k = 0; k + 1 < known.size(); ++k) {
    const std::size_t a = known[k];
    const std::size_t b = known[k + 1];
    const double span_m = along_m[b] - along_m[a];
    for (std::size_t i = a + 1; i < b; ++i) {
      const double fraction = span_m > 0.0 ? (along_m[i] - along_m[a]) / span_m : 0.0;
      vertices_[i].z = vertices_[a].z + (vertices_[b].z - vertices_[a].z) * fraction;
    }
  }
}

FollowLineHeights::PlanarPoint FollowLineHeights::project(double lon_deg, double lat_deg) const {
  return {(lon_deg - originLon_deg_) * metresPerDegreeLon_,
          (lat_deg - originLat_deg_) * metresPerDegreeLat_};
}

int FollowLineHeights::buildTree(int first, int count) {
  Node node;
  node.first = first;
  node.box = {kInfinity, kInfinity, -kInfinity, -kInfinity};
  for (int k = first; k < first + count; ++k) {
    const Segment& segment =
        segments_[static_cast<std::size_t>(order_[static_cast<std::size_t>(k)])];
    for (const int v : {segment.first, segment.second}) {
      const PlanarPoint& p = planar_[static_cast<std::size_t>(v)];
      node.box.minX_m = std::min(node.box.minX_m, p.x_m);
      node.box.minY_m = std::min(node.box.minY_m, p.y_m);
      node.box.maxX_m = std::max(node.box.maxX_m, p.x_m);
      node.box.maxY_m = std::max(node.box.maxY_m, p.y_m);
    }
  }
  if (count <= kLeafSegments) {
    node.count = count;
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size()) - 1;
  }

  // Halve at the median of the segments' middles along the box's longer side.
  const bool alongX = node.box.maxX_m - node.box.minX_m >= node.box.maxY_m - node.box.minY_m;
  const auto middle = [this, alongX](int s) {
    const Segment& segment = segments_[static_cast<std::size_t>(s)];
    const PlanarPoint& a = planar_[static_cast<std::size_t>(segment.first)];
    const PlanarPoint& b = planar_[static_cast<std::size_t>(segment.second)];
    return alongX ? a.x_m + b.x_m : a.y_m + b.y_m;
  };
  const int half = count / 2;
  std::nth_element(order_.begin() + first, order_.begin() + first + half,
                   order_.begin() + first + count,
                   [&middle](int a, int b) { return middle(a) < middle(b); });
  node.children[0] = buildTree(first, half);
  node.children[1] = buildTree(first + half, count - half);
  nodes_.push_back(node);
  return static_cast<int>(nodes_.size()) - 1;
}

std::pair<double, double> FollowLineHeights::localNearest(const PlanarPoint& p,
                                                          const LocalScale& scale,
                                                          const Segment& segment) const {
  const PlanarPoint& a = planar_[static_cast<std::size_t>(segment.first)];
  const PlanarPoint& b = planar_[static_cast<std::size_t>(segment.second)];
  const double ax = (a.x_m - p.x_m) * scale.x;
  const double ay = (a.y_m - p.y_m) * scale.y;
  const double dx = (b.x_m - a.x_m) * scale.x;
  const double dy = (b.y_m - a.y_m) * scale.y;
  const double lengthSquared = dx * dx + dy * dy;
  const double fraction =
      lengthSquared > 0.0 ? std::clamp(-(ax * dx + ay * dy) / lengthSquared, 0.0, 1.0) : 0.0;
  const double offX = ax + fraction * dx;
  const double offY = ay + fraction * dy;
  return {std::sqrt(offX * offX + offY * offY), fraction};
}

std::pair<double, double> FollowLineHeights::geodesicNearest(const qel::Coordinate& position,
                                                             const Segment& segment,
                                                             double fraction) const {
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  const qel::Coordinate& a = vertices_[static_cast<std::size_t>(segment.first)];
  const qel::Coordinate& b = vertices_[static_cast<std::size_t>(segment.second)];
  const double length_m = segment.length_m;
  if (!(length_m > 0.0)) {
    return {qel::geodesic::solveInverse(position.y, position.x, a.y, a.x).distance_m, a.z};
  }

  // Newton-like: the distance from the point grows along the segment at the cosine of the
  // angle between the segment and the geodesic from the point; step back by that projection.
  const auto heightAt = [&](double along_m) { return a.z + (b.z - a.z) * (along_m / length_m); };
  const GeographicLib::GeodesicLine line(geodesic, a.y, a.x, segment.azimuth_deg);
  double along_m = fraction * length_m;
  double distance_m = 0.0;
  for (int step = 0; step < kMaxRefinementSteps; ++step) {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double heading_deg = 0.0;
    line.Position(along_m, lat_deg, lon_deg, heading_deg);
    const qel::geodesic::InverseSolution toLine =
        qel::geodesic::solveInverse(position.y, position.x, lat_deg, lon_deg);
    distance_m = toLine.distance_m;
    const double next_m =
        std::clamp(along_m - distance_m * std::cos((toLine.arrival_deg - heading_deg) * kDegree),
                   0.0, length_m);
    const bool settled = std::fabs(next_m - along_m) < kRefinementStep_m;
    along_m = next_m;
    if (settled) return {distance_m, heightAt(along_m)};
  }
  double lat_deg = 0.0;
  double lon_deg = 0.0;
  line.Position(along_m, lat_deg, lon_deg);
  return {qel::geodesic::solveInverse(position.y, position.x, lat_deg, lon_deg).distance_m,
          heightAt(along_m)};
}

FollowLineHeights::LocalScale FollowLineHeights::scaleAt(double lat_deg) const {
  const Radii radii = radiiAt(clampedLatitude(lat_deg));
  return {radii.parallel_m * kDegree / metresPerDegreeLon_,
          radii.meridian_m * kDegree / metresPerDegreeLat_};
}

double FollowLineHeights::heightNear(const qel::Coordinate& position) const {
  const double lon_deg = middleLon_deg_ + std::remainder(position.x - middleLon_deg_, 360.0);
  const PlanarPoint p = project(lon_deg, position.y);
  const double tanLat = std::tan(clampedLatitude(position.y) * kDegree);
  const double radius_m = radiiAt(0.0).meridian_m;
  const auto latitudeOf = [this](double y_m) { return originLat_deg_ + y_m / metresPerDegreeLat_; };

  // Distances are measured in the map rescaled to the latitude half way between the query and
  // the point measured to: true to within (tan^2 lat + 1) d^3 / R^2 + 1e-6 d (over twenty
  // times what it takes up to 1000 km), plus the bow of a segment. Farther, no bound is taken.
  const auto error_m = [&](double d_m) {
    return (tanLat * tanLat + 1.0) * d_m * d_m * d_m / (radius_m * radius_m) + 1e-6 * d_m +
           bowSlack_m_;
  };
  const auto lowest_m = [&](double d_m) {
    return d_m < 1e6 ? std::max(0.0, d_m - error_m(d_m)) : 0.0;
  };
  // No point of the box is nearer in that measure: each axis stretched by its smallest scale
  // over the half-way latitudes to the box.
  const auto boxDistance_m = [&](const Box& box) {
    const double halfWay0_deg = (position.y + latitudeOf(box.minY_m)) / 2.0;
    const double halfWay1_deg = (position.y + latitudeOf(box.maxY_m)) / 2.0;
    const LocalScale scale0 = scaleAt(halfWay0_deg);
    const LocalScale scale1 = scaleAt(halfWay1_deg);
    const double scaleY =
        halfWay0_deg < 0.0 && halfWay1_deg > 0.0 ? scaleAt(0.0).y : std::min(scale0.y, scale1.y);
    const double gapX = std::max({box.minX_m - p.x_m, 0.0, p.x_m - box.maxX_m});
    const double gapY = std::max({box.minY_m - p.y_m, 0.0, p.y_m - box.maxY_m});
    const double offX = gapX * std::min(scale0.x, scale1.x);
    const double offY = gapY * scaleY;
    return std::sqrt(offX * offX + offY * offY);
  };
  const LocalScale queryScale = scaleAt(position.y);
  // The segment's distance and nearest point: found at the query's scale, then measured at
  // the scale half way to that point.
  const auto segmentDistance = [&](const Segment& segment) {
    const double fraction = localNearest(p, queryScale, segment).second;
    const PlanarPoint& a = planar_[static_cast<std::size_t>(segment.first)];
    const PlanarPoint& b = planar_[static_cast<std::size_t>(segment.second)];
    const double footLat_deg = latitudeOf(a.y_m + fraction * (b.y_m - a.y_m));
    return localNearest(p, scaleAt((position.y + footLat_deg) / 2.0), segment);
  };

  // Nearest box first; every segment that the error bound cannot rule out is kept.
  struct Candidate {
    double distance_m;
    double fraction;
    int segment;
  };
  std::vector<Candidate> candidates;
  using Entry = std::pair<double, int>;  // lowest true distance, node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  open.emplace(lowest_m(boxDistance_m(nodes_[static_cast<std::size_t>(root_)].box)), root_);
  double nearestBound_m = kInfinity;  // the nearest segment is no farther than this
  while (!open.empty() && open.top().first <= nearestBound_m) {
    const Node& node = nodes_[static_cast<std::size_t>(open.top().second)];
    open.pop();
    if (node.count == 0) {
      for (const int child : node.children) {
        open.emplace(lowest_m(boxDistance_m(nodes_[static_cast<std::size_t>(child)].box)), child);
      }
      continue;
    }
    for (int k = node.first; k < node.first + node.count; ++k) {
      const int s = order_[static_cast<std::size_t>(k)];
      const auto [distance_m, fraction] = segmentDistance(segments_[static_cast<std::size_t>(s)]);
      candidates.push_back({distance_m, fraction, s});
      nearestBound_m = std::min(nearestBound_m, distance_m + error_m(distance_m));
    }
  }

  // The nearest few that are still in the running, solved on their geodesics.
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.distance_m < b.distance_m; });
  double nearest_m = kInfinity;
  double height_m = vertices_.front().z;
  for (std::size_t k = 0; k < candidates.size() && k < kMaxSolvedCandidates; ++k) {
    if (lowest_m(candidates[k].distance_m) > nearestBound_m) break;
    const auto [distance_m, candidateHeight_m] =
        geodesicNearest(position, segments_[static_cast<std::size_t>(candidates[k].segment)],
                        candidates[k].fraction);
    if (distance_m < nearest_m) {
      nearest_m = distance_m;
      height_m = candidateHeight_m;
    }
  }
  return height_m;
}

}  // namespace kv::wen::msn::follow
