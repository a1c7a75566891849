// Geometry: a plain value (copies are deep) holding an ordered list of vertices and an ordered
// list of sub-geometries. A line is its vertices; a multi-part shape keeps its parts in
// subsets(), each a line with its own vertices.
#pragma once

#include "kv/wen/HostExport.h"
#include "kv/wen/qel/Coordinate.h"

#include <vector>

namespace kv::wen::msn {

using qel::Coordinate;
using qel::EulerAngles;

class KV_MSN_API Geometry {
 public:
  Geometry() = default;
  explicit Geometry(std::vector<Coordinate> vertices);

  const std::vector<Coordinate>& vertices() const { return vertices_; }
  void resetVertices(const std::vector<Coordinate>& vertices) { vertices_ = vertices; }

  std::vector<Geometry>& subsets() { return subsets_; }
  const std::vector<Geometry>& subsets() const { return subsets_; }

 private:
  std::vector<Coordinate> vertices_;
  std::vector<Geometry> subsets_;
};

}  // namespace kv::wen::msn
