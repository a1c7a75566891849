/*
 * Numbers the stripes of a route by watching how far each waypoint lies to the side of the target
 * line. assignStripes() walks the waypoints in flight order and starts a new stripe when that
 * offset jumps, so the order of the list matters. SideOffsetMeter projects the line once and is
 * then asked for one offset after another.
 */
#include "RouteStripes.h"

#include "LocalProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ribbon::cli {
namespace {

bool isStripePoint(const RouteWaypoint& point, bool routeHasActionPoints) {
  if (routeHasActionPoints) {
    return point.kind == WaypointKind::action || point.kind == WaypointKind::repeat;
  }
  return point.kind != WaypointKind::preturn;
}

// Measures side offsets from one polyline, projected once.
class SideOffsetMeter {
 public:
  explicit SideOffsetMeter(const std::vector<Coordinate>& line)
      : projection_(LocalProjection::around(line)) {
    for (const Coordinate& vertex : line) plane_.push_back(projection_.project(vertex.x, vertex.y));
  }

  double offset_m(double longitude_deg, double latitude_deg) const {
    // Without a segment there is no side; every offset is 0, so all stripe points fall into one
    // stripe.
    if (plane_.size() < 2) return 0.0;
    const PlanePoint p = projection_.project(longitude_deg, latitude_deg);
    double bestDistance = std::numeric_limits<double>::infinity();
    double bestOffset = 0.0;
    for (std::size_t i = 1; i < plane_.size(); ++i) {
      const PlanePoint& a = plane_[i - 1];
      const PlanePoint& b = plane_[i];
      const double dx = b.x - a.x;
      const double dy = b.y - a.y;
      const double length2 = dx * dx + dy * dy;
      // The nearest point of the segment as a fraction of its length, held to 0..1 so that it
      // stays between the ends. Repeated vertices give length 0 and would otherwise divide by
      // zero.
      const double t =
          length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0)
                        : 0.0;
      const double distance = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
      if (distance < bestDistance) {
        bestDistance = distance;
        // The cross product is positive to the left of the segment: for one running east, a point
        // 3 m north gives +3 and a point 3 m south gives -3.
        const double cross = dx * (p.y - a.y) - dy * (p.x - a.x);
        bestOffset = cross >= 0.0 ? distance : -distance;
      }
    }
    return bestOffset;
  }

 private:
  LocalProjection projection_;
  std::vector<PlanePoint> plane_;
};

}  // namespace

double sideOffset_m(double longitude_deg, double latitude_deg,
                    const std::vector<Coordinate>& line) {
  return SideOffsetMeter(line).offset_m(longitude_deg, latitude_deg);
}

int assignStripes(std::vector<RouteWaypoint>& waypoints, const std::vector<Coordinate>& targetLine,
                  double separation_m) {
  const bool hasActionPoints =
      std::any_of(waypoints.begin(), waypoints.end(), [](const RouteWaypoint& point) {
        return point.kind == WaypointKind::action || point.kind == WaypointKind::repeat;
      });
  // Stripes 40 m apart split at a jump of more than 20 m. A separation that is zero, negative or
  // not finite gives an infinite limit, so nothing splits after the first stripe.
  const double jump_m = separation_m > 0.0 && std::isfinite(separation_m)
                            ? separation_m / 2.0
                            : std::numeric_limits<double>::infinity();
  const SideOffsetMeter meter(targetLine);
  int stripe = -1;
  double previousOffset_m = 0.0;
  for (RouteWaypoint& point : waypoints) {
    if (isStripePoint(point, hasActionPoints)) {
      const double offset_m = meter.offset_m(point.longitude_deg, point.latitude_deg);
      // Compared with the previous stripe point, so slow drift does not split a stripe: offsets 0,
      // 1, 40, 39 with a 20 m limit give stripes 0, 0, 1, 1.
      if (stripe < 0 || std::abs(offset_m - previousOffset_m) > jump_m) ++stripe;
      previousOffset_m = offset_m;
      point.stripe = stripe;
    } else if (point.kind == WaypointKind::preturn) {
      // A preturn before the first stripe point keeps -1.
      point.stripe = stripe;
    } else {
      point.stripe = -1;
    }
  }
  return stripe + 1;
}

}  // namespace ribbon::cli
