/*
 * Turns a vertex list into legs, each holding one solved inverse geodesic between distinct
 * vertices. Coordinates are checked before the first solution, so bad input throws early.
 * positions_ keeps repeated vertices while legs_ passes over them, so a leg's number need not
 * match its first vertex; rayOf therefore looks that vertex up through the leg.
 */
#include "StripeLine.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kv::wen::msn::stripe {
namespace {

[[noreturn]] void reject(const std::string& message) { throw std::invalid_argument(message); }

std::string vertexProblem(std::size_t index, const char* problem) {
  std::ostringstream text;
  text << "target line vertex " << index << " has " << problem;
  return text.str();
}

void checkCoordinates(const std::vector<qel::Coordinate>& vertices) {
  if (vertices.empty()) reject("target line has no vertices; a stripe needs two distinct ones");
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (!std::isfinite(vertices[i].x)) reject(vertexProblem(i, "a non-finite longitude"));
    if (!std::isfinite(vertices[i].y)) reject(vertexProblem(i, "a non-finite latitude"));
    // Seventeen digits keep a value just past the limit, such as 90.0000001, from being printed as
    // 90.
    if (std::fabs(vertices[i].y) > 90.0) {
      std::ostringstream problem;
      problem.precision(17);
      problem << "latitude " << vertices[i].y << ", beyond the poles (at most 90 either way)";
      reject(vertexProblem(i, problem.str().c_str()));
    }
  }
  if (vertices.size() == 1) {
    reject("target line has only vertex 0; a stripe needs two distinct ones");
  }
}

[[noreturn]] void rejectSinglePoint(std::size_t count) {
  std::ostringstream text;
  text << "target line vertices 0 to " << count - 1
       << " all lie at one point (within 1 mm); a stripe needs two distinct ones";
  reject(text.str());
}

LatLon positionOf(const qel::Coordinate& vertex) { return LatLon{vertex.y, vertex.x}; }

}  // namespace

StripeLine::StripeLine(const std::vector<qel::Coordinate>& vertices) {
  checkCoordinates(vertices);
  positions_.reserve(vertices.size());
  for (const qel::Coordinate& vertex : vertices) positions_.push_back(positionOf(vertex));

  legs_.reserve(vertices.size() - 1);
  int from = 0;
  double lengthSoFar_m = 0.0;
  for (int to = 1; to < vertexCount(); ++to) {
    Leg leg;
    const LatLon& a = position(from);
    const LatLon& b = position(to);
    const qel::geodesic::InverseSolution geodesic = inverse(a, b);
    leg.length_m = geodesic.distance_m;
    leg.startAzimuth_deg = geodesic.departure_deg;
    leg.endAzimuth_deg = geodesic.arrival_deg;
    // The length is measured from the last distinct vertex, since `from` stays put on a skip, so
    // tiny steps add up: with vertices 0.6 mm apart on a straight line, vertex 1 is skipped and
    // vertex 2, at 1.2 mm, ends a leg from 0 to 2.
    if (leg.length_m < kRepeatDistance_m) continue;
    leg.fromVertex = from;
    leg.toVertex = to;
    leg.lengthBefore_m = lengthSoFar_m;
    lengthSoFar_m += leg.length_m;
    legs_.push_back(leg);
    from = to;
  }
  // Past this check legs_ has at least one entry, which meanLegLength_m needs for back() and its
  // division.
  if (legs_.empty()) rejectSinglePoint(vertices.size());
}

// Compares exactly, without tolerance or wrapping: longitudes 190 and -170 count as different.
bool StripeLine::hasPositionsOf(const std::vector<qel::Coordinate>& vertices) const {
  if (vertices.size() != positions_.size()) return false;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (vertices[i].x != positions_[i].longitude_deg ||
        vertices[i].y != positions_[i].latitude_deg) {
      return false;
    }
  }
  return true;
}

GeodesicRay StripeLine::rayOf(int legIndex) const {
  const Leg& l = leg(legIndex);
  return GeodesicRay{position(l.fromVertex), l.startAzimuth_deg};
}

}  // namespace kv::wen::msn::stripe
