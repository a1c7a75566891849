#include "StripeLoops.h"

#include "StripeSpace.h"

#include <algorithm>
#include <cmath>

namespace kv::wen::msn::stripe {
namespace {

struct Arc {
  LatLon from;
  double azimuth_deg = 0.0;
  double length_m = 0.0;
};

Arc arcBetween(const LatLon& a, const LatLon& b) {
  Arc arc;
  arc.from = a;
  const qel::geodesic::InverseSolution geodesic = inverse(a, b);
  arc.length_m = geodesic.distance_m;
  arc.azimuth_deg = geodesic.departure_deg;
  return arc;
}

// The crossing of the geodesics a-b and c-d, refined from the fractions found on the arcs.
LatLon crossingPoint(const LatLon& a, const LatLon& b, const LatLon& c, const LatLon& d,
                     const ArcCrossing& guess) {
  const Arc first = arcBetween(a, b);
  const Arc second = arcBetween(c, d);
  const double reach_m = first.length_m + second.length_m;
  const std::optional<Meeting> meeting =
      meet(GeodesicRay{first.from, first.azimuth_deg}, guess.alongAB * first.length_m,
           GeodesicRay{second.from, second.azimuth_deg}, guess.alongCD * second.length_m, reach_m);
  const double along_m = meeting ? meeting->alongA_m : guess.alongAB * first.length_m;
  return destination(first.from, first.azimuth_deg, along_m);
}

}  // namespace

void cutLoops(std::vector<StripePoint>& points, double pieceLength_m) {
  if (points.size() < 4) return;
  // The points kept so far are a prefix of `points`, never longer than the part already read,
  // and are written over it; keptSpace holds their unit vectors and so their count.
  std::vector<Vec3> keptSpace;
  keptSpace.reserve(points.size());
  keptSpace.push_back(unitVector(points.front().position));
  ArcGrid grid(std::max(1.0, kCellInArcs * pieceLength_m), points.size());
  // seenBy[piece] is the last point index that tested the piece, so repeats in the grid are
  // tested once.
  std::vector<int> seenBy(points.size(), 0);

  for (std::size_t next = 1; next < points.size(); ++next) {
    const StripePoint point = points[next];
    const Vec3 a = keptSpace.back();
    const Vec3 b = unitVector(point.position);
    // Pieces are numbered by their first point; the last piece shares `a` and cannot cross.
    // The new piece a-b is listed while its cells are looked up, as the piece after it.
    const int lastPiece = static_cast<int>(keptSpace.size()) - 2;
    const int reader = static_cast<int>(next);
    int earliest = -1;
    grid.insertVisiting(lastPiece + 1, a, b, 0.0, [&](int piece) {
      if (piece >= lastPiece || seenBy[static_cast<std::size_t>(piece)] == reader) return;
      seenBy[static_cast<std::size_t>(piece)] = reader;
      if (earliest >= 0 && piece > earliest) return;
      const std::size_t p = static_cast<std::size_t>(piece);
      if (arcsCross(keptSpace[p], keptSpace[p + 1], a, b)) earliest = piece;
    });
    if (earliest >= 0) {
      const std::size_t p = static_cast<std::size_t>(earliest);
      const ArcCrossing fractions = arcCrossing(keptSpace[p], keptSpace[p + 1], a, b);
      StripePoint crossing;
      crossing.position =
          crossingPoint(points[p].position, points[p + 1].position,
                        points[keptSpace.size() - 1].position, point.position, fractions);
      crossing.vertex = points[p + 1].vertex;
      keptSpace.resize(p + 1);
      points[p + 1] = crossing;
      keptSpace.push_back(unitVector(crossing.position));
      // The crossing lies on a-b, whose cells hold the new piece from it to b under its number;
      // the listing as lastPiece + 1 is left to stand for whichever piece takes that number,
      // which costs a candidate and nothing else.
      grid.insert(static_cast<int>(p) + 1, keptSpace.back(), b);
    }
    points[keptSpace.size()] = point;
    keptSpace.push_back(b);
  }
  points.resize(keptSpace.size());
}

}  // namespace kv::wen::msn::stripe
