#include "input/LineSimplifier.h"

#include "base/Geodesy.h"
#include "input/LineGeodesy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace ribbon::cli {
namespace {

using kv::wen::qel::Coordinate;

// The gates are laid out on a sphere of the ellipsoid's largest radius of curvature (a^2/b, at
// the poles): an arc of a given angle is no longer on the ellipsoid than on that sphere, so a
// gate end lies within the gate's length of its vertex on the ellipsoid too.
double largestCurvatureRadius_m() {
  return geodesy::equatorialRadius_m() / (1.0 - geodesy::flattening());
}

// The gates reach a little short of the tolerance: the result's legs are flown as geodesics of
// the ellipsoid, which bow from the sphere's great circles by up to a few metres on legs of
// hundreds of kilometres.
double gateLength_m(double tolerance_m) { return tolerance_m * (1.0 - 2e-3) - 0.05; }

// Which side of the great circle from `a` through `b` the point `c` lies on: > 0 to the left.
double turn(const UnitVector& a, const UnitVector& b, const UnitVector& c) {
  return dot(cross(a, b), c);
}

bool same(const UnitVector& a, const UnitVector& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The point an angle from `at` towards `direction`, given by the angle's cosine and sine.
UnitVector along(const UnitVector& at, const UnitVector& direction, double c, double s) {
  return {c * at.x + s * direction.x, c * at.y + s * direction.y, c * at.z + s * direction.z};
}

// The direction of travel at `at` on the great circle from `from`, or towards `to`.
UnitVector headingFrom(const UnitVector& from, const UnitVector& at) {
  return normalised(cross(cross(from, at), at));
}
UnitVector headingTo(const UnitVector& at, const UnitVector& to) {
  return normalised(cross(cross(at, to), at));
}

// An angle by its cosine and sine.
struct CosSin {
  double cos = 1.0;
  double sin = 0.0;
};

// The gate across a vertex: its vertex and the direction of its left end, seen in the direction
// of travel; its ends lie the gate's angle along that direction and against it.
struct Gate {
  UnitVector at;
  UnitVector left;  // zero at the line's ends, whose gates are the vertex alone
  // How far the gate may reach to the left and to the right: short of where it would cross
  // the gate of a nearby vertex, so that the corridor does not fold over itself
  // (the angles by their tangents, and again by their cosines and sines).
  double leftReachTan = std::numeric_limits<double>::max();
  double rightReachTan = std::numeric_limits<double>::max();
  CosSin leftReach;
  CosSin rightReach;
};

// The gate across `at`, reached from `before` and left towards `after`: along the bisector of
// the turn there.
Gate gateAcross(const UnitVector& before, const UnitVector& at, const UnitVector& after) {
  const UnitVector in = headingFrom(before, at);
  const UnitVector out = headingTo(at, after);
  UnitVector heading = {in.x + out.x, in.y + out.y, in.z + out.z};
  // A line that doubles back on itself: the gate lies along the leg.
  if (dot(heading, heading) < 1e-24) heading = cross(at, in);
  Gate gate;
  gate.at = at;
  gate.left = normalised(cross(at, normalised(heading)));
  return gate;
}

// Shortens the gates where they would cross the gates of the `neighbours` vertices before and
// after them: each side stops short of the nearest crossing on it.
void keepGatesApart(std::vector<Gate>& gates, std::size_t neighbours) {
  constexpr double shortOfCrossing = 0.98;
  std::vector<UnitVector> planes;
  planes.reserve(gates.size());
  for (const Gate& gate : gates) planes.push_back(cross(gate.at, gate.left));
  for (std::size_t i = 1; i + 1 < gates.size(); ++i) {
    Gate& gate = gates[i];
    const std::size_t first = i > neighbours ? i - neighbours : 1;
    const std::size_t last = std::min(i + neighbours, gates.size() - 2);
    for (std::size_t j = first; j <= last; ++j) {
      if (j == i) continue;
      const UnitVector crossing = cross(planes[i], planes[j]);
      const double towards = dot(crossing, gate.at);
      if (towards == 0.0) continue;  // the gates meet a quarter of the globe away, or never
      const double reachTan = shortOfCrossing * dot(crossing, gate.left) / towards;
      if (reachTan > 0.0) {
        gate.leftReachTan = std::min(gate.leftReachTan, reachTan);
      } else if (reachTan < 0.0) {
        gate.rightReachTan = std::min(gate.rightReachTan, -reachTan);
      }
    }
  }
  const auto cosSin = [](double tangent) -> CosSin {
    const double c = 1.0 / std::sqrt(1.0 + tangent * tangent);
    return {c, tangent * c};
  };
  for (Gate& gate : gates) {
    gate.leftReach = cosSin(gate.leftReachTan);
    gate.rightReach = cosSin(gate.rightReachTan);
  }
}

// A corner of the result: a gate end, or one of the line's ends, and the gate's index.
struct Corner {
  UnitVector position;
  std::size_t gate = 0;
};

// The ends of the gates for one tolerance, each side as far as the tolerance or the gate's
// reach allows.
struct GateEnds {
  UnitVector left;
  UnitVector right;
};

void layGateEnds(const std::vector<Gate>& gates, double angle_rad, std::vector<GateEnds>& ends) {
  const double c = std::cos(angle_rad);
  const double s = std::sin(angle_rad);
  const double t = std::tan(angle_rad);
  ends.clear();
  for (const Gate& gate : gates) {
    const bool leftShort = gate.leftReachTan < t;
    const bool rightShort = gate.rightReachTan < t;
    ends.push_back({along(gate.at, gate.left, leftShort ? gate.leftReach.cos : c,
                          leftShort ? gate.leftReach.sin : s),
                    along(gate.at, gate.left, rightShort ? gate.rightReach.cos : c,
                          rightShort ? -gate.rightReach.sin : -s)});
  }
}

// The shortest path through the gates in order (the funnel walk, linear in the gates). The
// funnel holds the path's last corner (its apex) and, on either side, the chain of gate ends
// that the path may still bend around, each bending inwards. A gate's end that lies inside the
// funnel drops the ends of its side that it hides; one that lies beyond the other side makes
// the path turn around that side's ends up to where it no longer does.
// `funnel` is room for the walk, kept from one call to the next.
std::vector<Corner> tautString(const std::vector<GateEnds>& gates, std::vector<Corner>& funnel) {
  std::vector<Corner> corners = {{gates.front().left, 0}};
  // The left chain reversed, the apex and the right chain, in [head, tail): each side grows by
  // at most one end per gate.
  funnel.resize(2 * gates.size() + 3);
  std::size_t head = gates.size() + 1;
  std::size_t tail = head + 1;
  std::size_t apex = head;
  funnel[head] = corners.front();
  const auto at = [&](std::size_t k) -> const UnitVector& { return funnel[k].position; };
  const auto addLeft = [&](const Corner& end) {
    while (apex > head && turn(at(head + 1), at(head), end.position) <= 0.0) ++head;
    if (apex == head) {
      while (tail - head > 1 && turn(at(head), at(head + 1), end.position) <= 0.0) {
        corners.push_back(funnel[++head]);
        apex = head;
      }
    }
    funnel[--head] = end;
  };
  const auto addRight = [&](const Corner& end) {
    while (tail - 1 > apex && turn(at(tail - 2), at(tail - 1), end.position) >= 0.0) --tail;
    if (tail - 1 == apex) {
      while (apex > head && turn(at(apex), at(apex - 1), end.position) >= 0.0) {
        --tail;
        --apex;
        corners.push_back(funnel[apex]);
      }
    }
    funnel[tail++] = end;
  };
  for (std::size_t i = 1; i + 1 < gates.size(); ++i) {
    addLeft({gates[i].left, i});
    addRight({gates[i].right, i});
  }
  // The last vertex closes the funnel: the path bends around the left chain up to it.
  addLeft({gates.back().left, gates.size() - 1});
  for (std::size_t k = apex; k-- > head;) corners.push_back(funnel[k]);
  return corners;
}

// Whether each leg of `corners` crosses the gates between its corners, from their left ends
// to their right, in order. Then each vertex lies within the gate's length of where the result
// crosses its gate, and each stretch of the result between two crossings within it of the
// line's leg between their vertices: the result is within the gate's length of the line both
// ways. Gates that still cross each other, where the tolerance is larger than a bend of the
// line, can lead the walk astray; this finds out.
bool crossesEveryGate(const std::vector<Corner>& corners, const std::vector<Gate>& gates,
                      const std::vector<GateEnds>& ends) {
  constexpr double slack = 1e-15;
  for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
    const UnitVector& a = corners[k].position;
    const UnitVector& b = corners[k + 1].position;
    const UnitVector legPlane = cross(a, b);
    UnitVector reached = a;
    for (std::size_t i = corners[k].gate + 1; i < corners[k + 1].gate; ++i) {
      if (dot(legPlane, ends[i].left) < -slack || dot(legPlane, ends[i].right) > slack) {
        return false;
      }
      UnitVector crossing = cross(legPlane, cross(ends[i].left, ends[i].right));
      if (dot(crossing, gates[i].at) < 0.0) crossing = {-crossing.x, -crossing.y, -crossing.z};
      if (dot(cross(reached, crossing), legPlane) < -slack ||
          dot(cross(crossing, b), legPlane) < -slack) {
        return false;
      }
      reached = crossing;
    }
  }
  return true;
}

// A candidate's rank: the cost of flying it, then its vertices; lower is better.
struct Rank {
  FlightCost cost;
  std::size_t vertices = 0;
  bool operator<(const Rank& other) const {
    if (cost.preturnLoops != other.cost.preturnLoops) {
      return cost.preturnLoops < other.cost.preturnLoops;
    }
    if (cost.routeLength_m != other.cost.routeLength_m) {
      return cost.routeLength_m < other.cost.routeLength_m;
    }
    return vertices < other.vertices;
  }
};

std::optional<Rank> rankOf(const std::optional<FlightCost>& cost, std::size_t vertices) {
  if (!cost) return std::nullopt;
  return Rank{*cost, vertices};
}

bool sameCorners(const std::vector<Corner>& a, const std::vector<Corner>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Corner& x, const Corner& y) {
    return x.gate == y.gate && same(x.position, y.position);
  });
}

// The vertices of the line where `corners` turn: each corner placed on its gate with the height
// and w of the gate's vertex, the line's ends as they are.
std::vector<Coordinate> verticesOf(const std::vector<Corner>& corners,
                                   const std::vector<Coordinate>& line,
                                   const std::vector<std::size_t>& distinct) {
  std::vector<Coordinate> vertices;
  vertices.reserve(corners.size());
  for (const Corner& corner : corners) {
    Coordinate vertex = line[distinct[corner.gate]];
    if (corner.gate != 0 && corner.gate + 1 != distinct.size()) placeAt(corner.position, vertex);
    vertices.push_back(vertex);
  }
  return vertices;
}

// The tolerances tried, in metres: 1, 1.5, 2, 2.5, 3, 4, 5, 6 and 8 times 10, 100, 1000,
// ..., so that a round tolerance is tried as given. The same steps below any tolerance are
// tried, so that the choice gets no worse when the tolerance grows.
constexpr double kSmallestStep_m = 10.0;
constexpr std::array<double, 9> kSteps = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0};

}  // namespace

SimplifiedLine simplifyLine(const std::vector<Coordinate>& line, double tolerance_m,
                            const FlightCostOf& costOf) {
  SimplifiedLine simplified;
  // The line's vertices, each repeat counted once.
  std::vector<std::size_t> distinct;
  std::vector<UnitVector> units;
  std::vector<std::size_t> unitAt(line.size());  // each vertex's entry in units
  for (std::size_t i = 0; i < line.size(); ++i) {
    const UnitVector unit = unitOf(line[i]);
    if (units.empty() || !same(unit, units.back())) {
      distinct.push_back(i);
      units.push_back(unit);
    }
    unitAt[i] = units.size() - 1;
  }
  if (units.size() <= 2 || !(tolerance_m >= kSmallestStep_m)) {
    simplified.vertices = line;
    return simplified;
  }
  std::vector<Gate> gates;
  gates.reserve(units.size());
  gates.emplace_back().at = units.front();
  for (std::size_t i = 1; i + 1 < units.size(); ++i) {
    gates.push_back(gateAcross(units[i - 1], units[i], units[i + 1]));
  }
  gates.emplace_back().at = units.back();
  keepGatesApart(gates, 3);

  // The line itself, its repeats dropped, is the first candidate.
  std::vector<Corner> best;
  for (std::size_t c = 0; c < gates.size(); ++c) best.push_back({gates[c].at, c});
  for (const std::size_t i : distinct) simplified.vertices.push_back(line[i]);
  std::optional<Rank> bestRank = rankOf(costOf(simplified.vertices), best.size());
  std::vector<Corner> ranked = best;  // the candidate ranked last
  std::vector<GateEnds> ends;
  std::vector<Corner> funnel;
  // Once every gate is as long as it may reach, a larger tolerance draws the same string.
  double longestReachTan = 0.0;
  for (std::size_t i = 1; i + 1 < gates.size(); ++i) {
    longestReachTan = std::max({longestReachTan, gates[i].leftReachTan, gates[i].rightReachTan});
  }
  bool allAtReach = false;
  for (double decade_m = kSmallestStep_m; decade_m <= tolerance_m && !allAtReach;
       decade_m *= 10.0) {
    for (const double step : kSteps) {
      const double stepTolerance_m = decade_m * step;
      if (stepTolerance_m > tolerance_m || allAtReach) break;
      const double angle_rad = gateLength_m(stepTolerance_m) / largestCurvatureRadius_m();
      allAtReach = std::tan(angle_rad) >= longestReachTan;
      layGateEnds(gates, angle_rad, ends);
      std::vector<Corner> corners = tautString(ends, funnel);
      // A closed line narrower than the tolerance would shrink to its first vertex alone,
      // which cannot be flown.
      const bool collapsed =
          corners.size() == 2 && same(corners.front().position, corners.back().position);
      // A string drawn again at the next tolerance ranks as it did.
      if (collapsed || sameCorners(corners, ranked) || !crossesEveryGate(corners, gates, ends)) {
        continue;
      }
      std::vector<Coordinate> vertices = verticesOf(corners, line, distinct);
      const std::optional<Rank> rank = rankOf(costOf(vertices), corners.size());
      ranked = corners;
      if (rank && (!bestRank || *rank < *bestRank)) {
        best = std::move(corners);
        bestRank = rank;
        simplified.vertices = std::move(vertices);
      }
    }
  }

  // Each vertex of the line is measured against the leg of the result that crosses its gate:
  // nearly first, and exactly where it is farthest.
  struct Deviation {
    double nearly_m = 0.0;
    std::size_t vertex = 0;
    std::size_t leg = 0;
  };
  std::vector<Deviation> deviations;
  deviations.reserve(line.size());
  for (std::size_t leg = 0; leg + 1 < best.size(); ++leg) {
    const UnitVector& a = best[leg].position;
    const UnitVector& b = best[leg + 1].position;
    for (std::size_t i = distinct[best[leg].gate]; i < distinct[best[leg + 1].gate]; ++i) {
      deviations.push_back(
          {nearbyDistance_m(line[i], nearestOnArc(units[unitAt[i]], a, b)), i, leg});
    }
  }
  constexpr std::size_t kMeasuredExactly = 16;
  const std::size_t exactly = std::min(kMeasuredExactly, deviations.size());
  std::partial_sort(deviations.begin(), deviations.begin() + exactly, deviations.end(),
                    [](const Deviation& x, const Deviation& y) { return x.nearly_m > y.nearly_m; });
  if (exactly < deviations.size()) simplified.largestDeviation_m = deviations[exactly].nearly_m;
  for (std::size_t k = 0; k < exactly; ++k) {
    const Deviation& d = deviations[k];
    simplified.largestDeviation_m =
        std::max(simplified.largestDeviation_m,
                 distanceToGeodesic_m(line[d.vertex], simplified.vertices[d.leg],
                                      simplified.vertices[d.leg + 1]));
  }
  return simplified;
}

}  // namespace ribbon::cli
