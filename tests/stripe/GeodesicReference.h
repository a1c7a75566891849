// Reference geodesy for the builder's tests, worked out independently of the builder: distances
// from a point to a geodesic by iterating the foot of the perpendicular, crossings of stripe
// pieces in the gnomonic projection, and lines drawn turtle-fashion from legs and turns.
#pragma once

#include <kv/wen/qel/Coordinate.h>

#include <string>
#include <vector>

namespace stripe_test {

using kv::wen::qel::Coordinate;

// A leg of a drawn line: turn first (degrees, positive clockwise), then go `length_m`.
struct Move {
  double turn_deg;
  double length_m;
};

// The line from (lat, lon) heading `azimuth_deg`, one vertex per move after the first.
std::vector<Coordinate> drawLine(double latitude_deg, double longitude_deg, double azimuth_deg,
                                 const std::vector<Move>& moves);

// A winding road of `count` moves drawn from a fixed seed: legs of 100 m to 800 m, mostly gentle
// bends, one in twenty-five sharp (50 to 110 degrees), the heading drawn back to its course. It
// does not cross itself.
std::vector<Move> windingRoad(int count);

// `count` equal moves.
std::vector<Move> repeated(int count, double turn_deg, double length_m);

struct Foot {
  double distance_m;  // from the point to the foot
  double along_m;     // the foot's signed distance from the geodesic's start
  double side;        // +1 when the point lies left of the geodesic, -1 right
  bool atEnd;         // the foot lies at an end of the piece it was kept to
};

// The foot of the perpendicular from `point` to the whole geodesic through a then b (extended
// past both ends).
Foot footOnGeodesic(const Coordinate& point, const Coordinate& a, const Coordinate& b);

// Distance from `point` to the nearest point of the polyline (its geodesic legs, not extended),
// with the side of the nearest leg.
Foot nearestOnLine(const Coordinate& point, const std::vector<Coordinate>& line);

// Signed turn at vertex i (degrees, positive clockwise), from the geodesics' azimuths there.
double turnAt(const std::vector<Coordinate>& line, std::size_t i);

// True when the geodesic pieces a-b and c-d cross at a point inside both.
bool piecesCross(const Coordinate& a, const Coordinate& b, const Coordinate& c,
                 const Coordinate& d);

double distance_m(const Coordinate& a, const Coordinate& b);

}  // namespace stripe_test
