#include "StripeOffsetter.h"

#include "StripeFolds.h"
#include "StripeLoops.h"

#include <algorithm>

namespace kv::wen::msn::stripe {
namespace {

// How many vertices after `corner.vertex` repeat it, when the corner is that vertex's own.
int repeatsOf(const StripeLine& line, const Corner& corner) {
  const int lastLeg = static_cast<int>(line.legs().size()) - 1;
  if (corner.legOut >= 0) {
    const Leg& out = line.leg(corner.legOut);
    return out.fromVertex == corner.vertex ? out.toVertex - corner.vertex - 1 : 0;
  }
  return corner.vertex == line.leg(lastLeg).toVertex ? line.vertexCount() - 1 - corner.vertex : 0;
}

std::vector<StripePoint> pointsOf(const StripeLine& line, const std::vector<Corner>& corners) {
  std::vector<StripePoint> points;
  points.reserve(static_cast<std::size_t>(line.vertexCount()) + 8);
  for (const Corner& corner : corners) {
    points.push_back(StripePoint{corner.arrival, corner.vertex});
    if (corner.stepped) points.push_back(StripePoint{corner.departure, corner.vertex + 1});
    const int repeats = repeatsOf(line, corner);
    for (int r = 1; r <= repeats; ++r) {
      points.push_back(StripePoint{corner.departure, corner.vertex + r});
    }
  }
  return points;
}

// One stripe point per target vertex. Each point stands for the vertices from its own up to the
// next point's; the vertices of a part that folds or loops away get exact copies of the point
// where the stripe goes on, with the height and time of the first of them, so that they read as
// repeats of one point. The first point stands for every vertex before it too.
std::vector<qel::Coordinate> onePerVertex(const std::vector<StripePoint>& points,
                                          const std::vector<qel::Coordinate>& vertices) {
  std::vector<qel::Coordinate> stripe;
  stripe.reserve(vertices.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::size_t first = i == 0 ? 0 : static_cast<std::size_t>(points[i].vertex);
    const std::size_t end =
        i + 1 < points.size() ? static_cast<std::size_t>(points[i + 1].vertex) : vertices.size();
    const qel::Coordinate& source = vertices[first];
    const qel::Coordinate point{points[i].position.longitude_deg, points[i].position.latitude_deg,
                                source.z, source.w};
    stripe.insert(stripe.end(), end - std::min(first, end), point);
  }
  return stripe;
}

std::vector<Corner> removeFolds(const StripeLine& line, const CornerMaker& corners,
                                const StripeLineIndex& index, StripeEnds ends) {
  FoldRemover folds(line, corners, index, ends);
  folds.push(corners.start());
  const int legCount = static_cast<int>(line.legs().size());
  for (int leg = 0; leg + 1 < legCount; ++leg) folds.push(corners.unplacedAt(leg));
  folds.push(corners.end());
  return folds.finish();
}

}  // namespace

Stripe offsetStripe(const StripeLine& line, const StripeLineIndex& index,
                    const std::vector<qel::Coordinate>& vertices, double offset_m,
                    bool keepCorners) {
  Stripe stripe;
  if (offset_m == 0.0) {
    stripe.points = vertices;
    return stripe;
  }
  const CornerMaker corners(line, offset_m);
  std::vector<Corner> settled;
  try {
    settled = removeFolds(line, corners, index, StripeEnds::atCorners);
  } catch (const FoldsAway& failure) {
    try {
      settled = removeFolds(line, corners, index, StripeEnds::squareOffs);
    } catch (const FoldsAway&) {
      throw failure;
    }
  }
  std::vector<StripePoint> points = pointsOf(line, settled);
  if (keepCorners) {
    stripe.corners = std::move(settled);
  } else {
    std::vector<Corner>().swap(settled);
  }
  if (!index.crossesItself()) cutLoops(points, line.meanLegLength_m());

  stripe.points = onePerVertex(points, vertices);
  return stripe;
}

}  // namespace kv::wen::msn::stripe
