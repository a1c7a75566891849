// FollowLineHeights: the heights of a target line at the points of the line nearest to given
// positions, for line following. Internal to the mission library.
//
// The nearest point is geodesic (WGS84). The segments are held in a bounding-box tree over an
// equirectangular map of the line. A query walks the tree nearest box first, measuring in the
// map rescaled to the latitude half way between the query and the point measured to (true to
// millimetres at ten kilometres, with a stated error bound), and keeps every segment that the
// bound cannot rule out; the nearest few of those are then solved on their geodesics and the
// nearest of them wins. A query costs about log(segments) plus the segments that lie at
// nearly the same distance. Farther than 1000 km from the line no bound is taken and every
// segment is measured.
#pragma once

#include <utility>
#include <vector>

#include "kv/wen/qel/Coordinate.h"

namespace kv::wen::msn::follow {

class FollowLineHeights {
 public:
  // `line`: x longitude, y latitude (degrees), z height in metres or not finite for none.
  // Vertices without a height get one interpolated by distance along the line between the
  // nearest vertices before and after that have one; beyond the first or last such vertex they
  // take its height. std::invalid_argument when no vertex has a height or a vertex has no valid
  // position.
  explicit FollowLineHeights(const std::vector<qel::Coordinate>& line);

  // True when some vertex of `line` has a finite height.
  static bool hasHeights(const std::vector<qel::Coordinate>& line);

  // The line's height at the point of the line geodesically nearest to `position` (x, y),
  // interpolated linearly by distance along that point's segment.
  double heightNear(const qel::Coordinate& position) const;

 private:
  struct Segment {
    int first = 0;   // the segment runs from vertex `first` to vertex `second`
    int second = 0;  // (the same vertex for a line of one point)
    double azimuth_deg = 0.0;
    double length_m = 0.0;
  };
  struct PlanarPoint {
    double x_m = 0.0;
    double y_m = 0.0;
  };
  struct Box {
    double minX_m = 0.0;
    double minY_m = 0.0;
    double maxX_m = 0.0;
    double maxY_m = 0.0;
  };
  // A node of the tree: a leaf holds segments order_[first, first + count); an inner node
  // (count 0) its two children.
  struct Node {
    Box box;
    int first = 0;
    int count = 0;
    int children[2] = {-1, -1};
  };
  // The map rescaled to one query's latitude: x and y stretched by the local scale.
  struct LocalScale {
    double x = 1.0;
    double y = 1.0;
  };

  PlanarPoint project(double lon_deg, double lat_deg) const;
  // The map's stretch at a latitude, relative to its reference latitude.
  LocalScale scaleAt(double lat_deg) const;
  // Gives vertices without a height the one interpolated along the line (see the constructor).
  void fillHeights();
  int buildTree(int first, int count);
  // Distance from `p` to segment `segment` in the rescaled map and the fraction along the
  // segment of the nearest point.
  std::pair<double, double> localNearest(const PlanarPoint& p, const LocalScale& scale,
                                         const Segment& segment) const;
  // Geodesic distance from `position` to the segment and the height there, the search along
  // it starting at `fraction`.
  std::pair<double, double> geodesicNearest(const qel::Coordinate& position, const Segment& segment,
                                            double fraction) const;

  std::vector<qel::Coordinate> vertices_;  // longitudes unwrapped along the line
  std::vector<PlanarPoint> planar_;
  std::vector<Segment> segments_;
  std::vector<int> order_;
  std::vector<Node> nodes_;
  int root_ = 0;
  double originLon_deg_ = 0.0;
  double originLat_deg_ = 0.0;
  double middleLon_deg_ = 0.0;
  double metresPerDegreeLon_ = 0.0;
  double metresPerDegreeLat_ = 0.0;
  // How far (metres) a geodesic segment can bow away from its straight image in the map.
  double bowSlack_m_ = 0.0;
};

}  // namespace kv::wen::msn::follow
