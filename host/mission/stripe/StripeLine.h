// The target line as the ribbon builder sees it: its vertices checked for flight, and the
// geodesic legs between distinct vertices solved once so that every stripe built over the same
// line reuses them.
#pragma once

#include "StripeGeodesy.h"

#include "kv/wen/qel/Coordinate.h"

#include <vector>

namespace kv::wen::msn::stripe {

// Vertices closer than this to the previous distinct vertex repeat it.
constexpr double kRepeatDistance_m = 1e-3;

// The geodesic from one distinct vertex to the next.
struct Leg {
  int fromVertex = 0;  // indices into the line's vertex list
  int toVertex = 0;
  double length_m = 0.0;
  double startAzimuth_deg = 0.0;  // forward azimuth at fromVertex
  double endAzimuth_deg = 0.0;    // forward azimuth at toVertex
  double lengthBefore_m = 0.0;    // summed length of the legs before this one
};

class StripeLine {
 public:
  // Solves the legs. Throws std::invalid_argument naming the vertex when the line cannot be
  // flown: no vertices, a non-finite coordinate, a latitude beyond +-90 degrees, or fewer than
  // two distinct vertices. Longitudes may take any finite value.
  explicit StripeLine(const std::vector<qel::Coordinate>& vertices);

  // True when `vertices` has this line's positions (heights and times may differ).
  bool hasPositionsOf(const std::vector<qel::Coordinate>& vertices) const;

  const std::vector<Leg>& legs() const { return legs_; }
  const Leg& leg(int index) const { return legs_[static_cast<std::size_t>(index)]; }
  int vertexCount() const { return static_cast<int>(positions_.size()); }
  double meanLegLength_m() const {
    return (legs_.back().lengthBefore_m + legs_.back().length_m) /
           static_cast<double>(legs_.size());
  }
  const LatLon& position(int vertex) const { return positions_[static_cast<std::size_t>(vertex)]; }
  // The geodesic carrying a leg, from its first vertex.
  GeodesicRay rayOf(int legIndex) const;

 private:
  std::vector<LatLon> positions_;
  std::vector<Leg> legs_;
};

}  // namespace kv::wen::msn::stripe
