// The target line's legs in a uniform grid: whether a stripe piece touches the line, and
// whether the line crosses or touches itself. Built once per line, in expected linear time.
#pragma once

#include "StripeLine.h"
#include "StripeSpace.h"

#include <vector>

namespace kv::wen::msn::stripe {

// How far distances between surface normals on the sphere of the mean radius may be off the
// ellipsoid's, as a share: the radii of curvature differ from the mean radius by up to 0.6%.
constexpr double kSphereError = 0.01;

class StripeLineIndex {
 public:
  explicit StripeLineIndex(const StripeLine& line);

  // True when the arc from a to b comes within `tolerance_m` of the line.
  bool touches(const LatLon& a, const LatLon& b, double tolerance_m) const;
  // True when no point of the line lies within `distance_m` of `point`.
  bool keepsClear(const LatLon& point, double distance_m) const {
    const Vec3 p = unitVector(point);
    return !touchesArc(p, p, distance_m);
  }
  // The distance from `point` to the leg `leg` (between its two vertices) between the surface
  // normals, on the sphere of the mean radius: within kSphereError of the geodesic distance.
  double sphereGapToLeg_m(const LatLon& point, int leg) const;
  // True when two legs that do not follow each other cross or touch (within 1 mm); a line
  // that ends where it began touches itself.
  bool crossesItself() const { return crossesItself_; }

 private:
  bool touchesArc(const Vec3& p, const Vec3& q, double tolerance_m) const;

  std::vector<Vec3> vertices_;  // the distinct vertices, in order
  ArcGrid grid_;
  bool crossesItself_ = false;
};

}  // namespace kv::wen::msn::stripe
