// LinePlacer: places points against one polyline in a local equirectangular projection: the
// nearest point of the line, the distance along the line to it and the signed side distance.
// The segments are held in a tree of bounding boxes over runs of consecutive segments, so a
// placement costs about the logarithm of the line's length; the result is exactly that of a
// scan over every segment (the first segment of least distance wins).
#pragma once

#include "route/LocalProjection.h"

#include "kv/wen/qel/Coordinate.h"

#include <cstdint>
#include <vector>

namespace ribbon::cli {

// The distance along the line to a point's nearest point, and its signed side distance
// (positive to the left of the line's direction), both in metres.
struct LinePlacement {
  double along_m = 0.0;
  double side_m = 0.0;
};

class LinePlacer {
 public:
  explicit LinePlacer(const std::vector<kv::wen::qel::Coordinate>& line);

  // Zero for a polyline of fewer than two points. Not thread-safe: the segment of the last
  // placement is remembered as the first guess for the next.
  LinePlacement place(double longitude_deg, double latitude_deg);

 private:
  struct Box {
    double minX, minY, maxX, maxY;
    double distanceTo(const PlanePoint& p) const;
  };
  // A run of segments [first, last); a leaf when it has no children.
  struct Node {
    Box box;
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t left;  // children, 0 for a leaf (the root is never a child)
    std::uint32_t right;
  };
  struct Nearest {
    double distance_m;
    std::size_t segment;
    double t;  // position along the segment, 0 to 1
  };

  std::uint32_t build(std::uint32_t first, std::uint32_t last);
  void consider(std::size_t segment, const PlanePoint& p, Nearest& nearest) const;

  LocalProjection projection_;
  std::vector<PlanePoint> plane_;
  std::vector<double> before_m_;  // line length before each vertex
  std::vector<Node> nodes_;
  std::size_t lastSegment_ = 0;
};

// One placement against `line` (builds the index for the single point).
LinePlacement placeOnLine(double longitude_deg, double latitude_deg,
                          const std::vector<kv::wen::qel::Coordinate>& line);

}  // namespace ribbon::cli
