/*
 * Takes the vertex list by value and moves it into place.
 */
#include "kv/wen/msn/Geometry.h"

#include <utility>

namespace kv::wen::msn {

Geometry::Geometry(std::vector<Coordinate> vertices) : vertices_(std::move(vertices)) {}

}  // namespace kv::wen::msn
