/*
 * Computes reference geometry on the WGS84 ellipsoid with GeographicLib. drawLine lays out test
 * lines from moves, which windingRoad and repeated supply. The measuring functions build on
 * `inverse`: footOnGeodesic and nearestOnLine share the iteration in footFrom, the first without
 * bounds and the second held to each leg, while turnAt and piecesCross examine bends and
 * crossings.
 */
#include "GeodesicReference.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Gnomonic.hpp>
#include <GeographicLib/Math.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace stripe_test {
namespace {

using GeographicLib::Geodesic;
using GeographicLib::Math;

const Geodesic& geodesic() { return Geodesic::WGS84(); }

struct Solution {
  double distance_m;
  double azimuthFrom_deg;
  // The forward azimuth at the far point, that is, the direction of travel on arrival and not the
  // way back. turnAt relies on this.
  double azimuthTo_deg;
};

Solution inverse(const Coordinate& from, const Coordinate& to) {
  Solution s{};
  geodesic().Inverse(from.y, from.x, to.y, to.x, s.distance_m, s.azimuthFrom_deg, s.azimuthTo_deg);
  return s;
}

// Newton on the foot's position, kept within [low, high]: the along-track part of the gap from
// the foot to the point is the step.
Foot footFrom(const Coordinate& point, const Coordinate& a, double azimuth_deg, double low_m,
              double high_m) {
  const Solution toPoint = inverse(a, point);
  // First guess from a flat right triangle: a point 500 m away whose direction differs by about
  // 53.13 degrees has its foot near 300 m. The loop then removes the error left by curvature.
  double along_m = toPoint.distance_m * Math::cosd(toPoint.azimuthFrom_deg - azimuth_deg);
  along_m = std::clamp(along_m, low_m, high_m);
  Foot foot{};
  for (int iteration = 0; iteration < 60; ++iteration) {
    Coordinate at;
    double azimuthAtFoot = 0.0;
    geodesic().Direct(a.y, a.x, azimuth_deg, along_m, at.y, at.x, azimuthAtFoot);
    const Solution gap = inverse(at, point);
    const double relative_deg = gap.azimuthFrom_deg - azimuthAtFoot;
    // The side is 1 for a point left of the direction of travel, otherwise -1. The last value
    // tells that the foot sits at a bound. The foot is stored before the step, so its values all
    // belong to the same position.
    foot = Foot{gap.distance_m, along_m, Math::sind(relative_deg) < 0.0 ? 1.0 : -1.0,
                along_m <= low_m || along_m >= high_m};
    const double next_m =
        std::clamp(along_m + gap.distance_m * Math::cosd(relative_deg), low_m, high_m);
    // Also ends the loop when the foot is held at a bound, because the clamped step is then zero.
    if (std::fabs(next_m - along_m) < 1e-9) break;
    along_m = next_m;
  }
  return foot;
}

// A lower bound on the geodesic distance (a sphere smaller than the ellipsoid everywhere).
double lowerBound_m(const Coordinate& a, const Coordinate& b) {
  const double toRad = Math::degree();
  const double sinLat = std::sin((b.y - a.y) * toRad / 2);
  const double sinLon = std::sin((b.x - a.x) * toRad / 2);
  const double h =
      sinLat * sinLat + std::cos(a.y * toRad) * std::cos(b.y * toRad) * sinLon * sinLon;
  // Rounding can lift the root just above 1, where asin would return NaN.
  return 2.0 * 6335000.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

// Twice the signed area of triangle abc: positive when c lies left of a -> b, zero when the three
// are in line.
double orient(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

}  // namespace

std::vector<Coordinate> drawLine(double latitude_deg, double longitude_deg, double azimuth_deg,
                                 const std::vector<Move>& moves) {
  Coordinate at;
  at.x = longitude_deg;
  at.y = latitude_deg;
  at.z = 100.0;
  std::vector<Coordinate> line{at};
  double heading_deg = azimuth_deg;
  for (const Move& move : moves) {
    heading_deg += move.turn_deg;
    Coordinate next;
    double arrival_deg = 0.0;
    double unused = 0.0;
    // LONG_UNROLL keeps longitudes continuous across the antimeridian: going east from 179.9 leads
    // to 180.1, not -179.9.
    geodesic().GenDirect(
        at.y, at.x, heading_deg, false, move.length_m,
        Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::AZIMUTH | Geodesic::LONG_UNROLL,
        next.y, next.x, arrival_deg, unused, unused, unused, unused, unused);
    // Gives each vertex its own z and w, so that mixed-up vertices show.
    next.z = at.z + 1.0;
    next.w = at.w + 10.0;
    line.push_back(next);
    at = next;
    // The azimuth changes along a geodesic, so the next turn is applied to the heading on arrival.
    heading_deg = arrival_deg;
  }
  return line;
}

// The fixed seed makes repeated calls return the same moves, and a smaller count gives the
// beginning of a longer road. The order and number of draws are part of the result: an added call
// to `uniform` changes everything after it.
std::vector<Move> windingRoad(int count) {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  const auto uniform = [&state] {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The top 53 bits, scaled by 2^-53, give a double in [0, 1).
    return static_cast<double>((state * 0x2545F4914F6CDD1DULL) >> 11) * 0x1.0p-53;
  };
  std::vector<Move> moves;
  double deviation_deg = 0.0;
  for (int i = 0; i < count; ++i) {
    const double u = uniform();
    double turn_deg = 8.0 * (uniform() - 0.5);
    if (uniform() < 0.04) turn_deg = (50.0 + 60.0 * uniform()) * (uniform() < 0.5 ? -1.0 : 1.0);
    // Pulls the road back toward its first heading. With a deviation of 80 degrees and a drawn
    // turn of 0, the turn becomes -32 and the deviation 48.
    turn_deg -= 0.4 * deviation_deg;
    deviation_deg += turn_deg;
    // Squaring u favours short legs between 100 and 800 m: u = 0.5 gives 275 m.
    moves.push_back(Move{turn_deg, 100.0 + 700.0 * u * u});
  }
  return moves;
}

std::vector<Move> repeated(int count, double turn_deg, double length_m) {
  return std::vector<Move>(static_cast<std::size_t>(count), Move{turn_deg, length_m});
}

// b only sets the direction, so it must differ from a. The foot may fall before a, with a negative
// along_m, or beyond b.
Foot footOnGeodesic(const Coordinate& point, const Coordinate& a, const Coordinate& b) {
  const double infinity = std::numeric_limits<double>::infinity();
  return footFrom(point, a, inverse(a, b).azimuthFrom_deg, -infinity, infinity);
}

Foot nearestOnLine(const Coordinate& point, const std::vector<Coordinate>& line) {
  Foot best{std::numeric_limits<double>::infinity(), 0.0, 0.0, false};
  double lengthBefore_m = 0.0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Solution leg = inverse(line[i], line[i + 1]);
    // No point of the leg can be nearer than the distance to its start less its length. With a
    // start at least 5000 m away and a leg of 800 m, the leg is skipped once the best is 4200 m or
    // less. Zero-length legs have no direction to follow.
    if (leg.distance_m > 0.0 && lowerBound_m(point, line[i]) - leg.distance_m < best.distance_m) {
      Foot foot = footFrom(point, line[i], leg.azimuthFrom_deg, 0.0, leg.distance_m);
      if (foot.distance_m < best.distance_m) {
        foot.along_m += lengthBefore_m;
        best = foot;
      }
    }
    // Added for skipped legs too, so that along_m counts from the start of the line.
    lengthBefore_m += leg.distance_m;
  }
  return best;
}

// Positive for a turn to the right. AngDiff wraps the result: arriving at 350 and leaving at 10
// gives 20. i must be an inner vertex.
double turnAt(const std::vector<Coordinate>& line, std::size_t i) {
  const double arriving = inverse(line[i - 1], line[i]).azimuthTo_deg;
  const double leaving = inverse(line[i], line[i + 1]).azimuthFrom_deg;
  return Math::AngDiff(arriving, leaving);
}

bool piecesCross(const Coordinate& a, const Coordinate& b, const Coordinate& c,
                 const Coordinate& d) {
  // Geodesics through the projection's centre are straight in the gnomonic projection, and
  // the others nearly so over pieces this short.
  const GeographicLib::Gnomonic projection(geodesic());
  const double lat0 = (a.y + c.y) / 2;
  // Halving the wrapped difference keeps the centre between the pieces across the antimeridian:
  // 179.9 and -179.9 give 180.
  const double lon0 = a.x + Math::AngDiff(a.x, c.x) / 2;
  double p[4][2];
  const Coordinate* points[4] = {&a, &b, &c, &d};
  for (int i = 0; i < 4; ++i)
    projection.Forward(lat0, lon0, points[i]->y, points[i]->x, p[i][0], p[i][1]);
  const double o1 = orient(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]);
  const double o2 = orient(p[0][0], p[0][1], p[1][0], p[1][1], p[3][0], p[3][1]);
  const double o3 = orient(p[2][0], p[2][1], p[3][0], p[3][1], p[0][0], p[0][1]);
  const double o4 = orient(p[2][0], p[2][1], p[3][0], p[3][1], p[1][0], p[1][1]);
  // Each piece must have the other's ends on opposite sides. Pieces that merely touch or lie in
  // line give a zero product and do not count as crossing.
  return o1 * o2 < 0.0 && o3 * o4 < 0.0;
}

double distance_m(const Coordinate& a, const Coordinate& b) { return inverse(a, b).distance_m; }

}  // namespace stripe_test
