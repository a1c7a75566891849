/*
 * Cuts in three steps: longitudes are first unwrapped into a continuous path that may leave [-180,
 * 180], the path is cut at the edge it passes, and each piece is moved back into range by a
 * multiple of 360 degrees. Lines are cut in one walk that carries a running shift from piece to
 * piece. Rings are clipped twice, once for each side of the edge, so that both parts come out
 * closed.
 */
#include "writers/Antimeridian.h"

#include <algorithm>
#include <cmath>

namespace ribbon::cli {
namespace {

// `to` as a longitude within 180 degrees of `from`: the short way round.
double unwrapped(double from_deg, double to_deg) {
  // From 170 to -170 the difference of -340 becomes a step of 20, giving 190. An exact half turn
  // can come out as -180 or 180; it is made 180 so that such a leg goes east in either case.
  double step = std::remainder(to_deg - from_deg, 360.0);
  if (step == -180.0) step = 180.0;
  return from_deg + step;
}

// The positions with longitudes made continuous from the first one: they may leave [-180, 180].
std::vector<GeoPosition> continuous(const std::vector<GeoPosition>& positions) {
  std::vector<GeoPosition> out = positions;
  for (std::size_t i = 1; i < out.size(); ++i) {
    // Each step starts from the neighbour already unwrapped, so offsets carry on: 170, -170, -160
    // becomes 170, 190, 200.
    out[i].longitude_deg = unwrapped(out[i - 1].longitude_deg, out[i].longitude_deg);
  }
  return out;
}

// The point of the leg from `a` to `b` at longitude `longitude_deg` (between theirs).
GeoPosition at(const GeoPosition& a, const GeoPosition& b, double longitude_deg) {
  // The two longitudes must differ, or this divides by zero; callers ask only for legs that cross
  // the edge. A NaN height at either end makes the result's height NaN as well.
  const double t = (longitude_deg - a.longitude_deg) / (b.longitude_deg - a.longitude_deg);
  return {longitude_deg, a.latitude_deg + t * (b.latitude_deg - a.latitude_deg),
          a.height_m + t * (b.height_m - a.height_m)};
}

GeoPosition shifted(GeoPosition position, double by_deg) {
  position.longitude_deg += by_deg;
  return position;
}

// The part of the closed ring on one side of longitude `edge_deg` (west when `keepWest`), closed;
// the half-plane clip keeps the ring's winding.
std::vector<GeoPosition> clipped(const std::vector<GeoPosition>& ring, double edge_deg,
                                 bool keepWest) {
  // A position exactly on the edge counts as inside for both sides, so both parts receive it.
  const auto inside = [&](const GeoPosition& p) {
    return keepWest ? p.longitude_deg <= edge_deg : p.longitude_deg >= edge_deg;
  };
  std::vector<GeoPosition> out;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    const GeoPosition& a = ring[i];
    const GeoPosition& b = ring[i + 1];
    if (inside(a)) out.push_back(a);
    // A leg with an end on the edge adds no crossing, because that end is itself kept as a vertex
    // and would appear twice.
    if (inside(a) != inside(b) && a.longitude_deg != edge_deg && b.longitude_deg != edge_deg) {
      out.push_back(at(a, b, edge_deg));
    }
  }
  if (!out.empty()) out.push_back(out.front());
  return out;
}

}  // namespace

std::vector<std::vector<GeoPosition>> cutLineAtAntimeridian(const std::vector<GeoPosition>& line) {
  std::vector<std::vector<GeoPosition>> pieces;
  if (line.empty()) return pieces;
  const std::vector<GeoPosition> path = continuous(line);
  double shift_deg = 0.0;  // what the current piece's longitudes have added to them
  pieces.push_back({path.front()});
  for (std::size_t i = 1; i < path.size(); ++i) {
    const GeoPosition& a = path[i - 1];
    const GeoPosition& b = path[i];
    // For a leg from 170 to 190 the edge is 180: the piece ends at 180, the shift becomes -360,
    // the next piece starts at -180 and the leg's end is stored as -170.
    while (b.longitude_deg + shift_deg > 180.0 || b.longitude_deg + shift_deg < -180.0) {
      const bool east = b.longitude_deg + shift_deg > 180.0;
      const double edge_deg = (east ? 180.0 : -180.0) - shift_deg;
      const GeoPosition crossing = at(a, b, edge_deg);
      // When the last vertex already lies on the edge, adding the crossing would repeat it.
      if (pieces.back().back().longitude_deg != edge_deg + shift_deg) {
        pieces.back().push_back(shifted(crossing, shift_deg));
      }
      shift_deg += east ? -360.0 : 360.0;
      pieces.push_back({shifted(crossing, shift_deg)});
    }
    pieces.back().push_back(shifted(b, shift_deg));
  }
  // A line that starts on the edge and leaves across it has a first piece of one position, which
  // is no line. A line of a single position therefore yields no pieces at all.
  pieces.erase(
      std::remove_if(pieces.begin(), pieces.end(),
                     [](const std::vector<GeoPosition>& piece) { return piece.size() < 2; }),
      pieces.end());
  return pieces;
}

std::vector<std::vector<GeoPosition>> cutRingAtAntimeridian(const std::vector<GeoPosition>& ring) {
  const std::vector<GeoPosition> path = continuous(ring);
  const auto [west, east] = std::minmax_element(
      path.begin(), path.end(),
      [](const GeoPosition& a, const GeoPosition& b) { return a.longitude_deg < b.longitude_deg; });
  // The emptiness test comes first because `west` and `east` are end iterators for an empty path.
  if (path.empty() || (west->longitude_deg >= -180.0 && east->longitude_deg <= 180.0)) {
    return {path};
  }
  const double edge_deg = east->longitude_deg > 180.0 ? 180.0 : -180.0;
  std::vector<std::vector<GeoPosition>> pieces;
  for (const bool keepWest : {true, false}) {
    std::vector<GeoPosition> piece = clipped(path, edge_deg, keepWest);
    // A closed ring needs three corners and the repeated first one; a part that merely touches the
    // edge has fewer.
    if (piece.size() < 4) continue;
    // The part on the inner side of the edge stays put and the outer one moves. A ring from 170 to
    // 190 gives 170 to 180 unshifted, and 180 to 190 moved to -180 to -170.
    const double shift_deg = keepWest == (edge_deg > 0.0) ? 0.0 : (edge_deg > 0.0 ? -360.0 : 360.0);
    for (GeoPosition& position : piece) position.longitude_deg += shift_deg;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace ribbon::cli
