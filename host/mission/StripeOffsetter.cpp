/*
 * Builds one stripe beside the target line. The corners go into a FoldRemover in line order, from
 * start to end, and what it leaves is turned into points tagged with their target vertex. That tag
 * later supplies the z and w of the source vertex.
 */
#include "StripeOffsetter.h"

#include "StripeFolds.h"
#include "StripeLoops.h"

namespace kv::wen::msn::stripe {
namespace {

// How many vertices after `corner.vertex` repeat it, when the corner is that vertex's own.
int repeatsOf(const StripeLine& line, const Corner& corner) {
  // Legs can span repeated vertices: a leg from vertex 2 to vertex 5 means 3 and 4 repeat 2,
  // giving 2. After the last leg, the remaining vertices are the repeats.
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
    if (corner.bevelled) points.push_back(StripePoint{corner.departure, corner.vertex});
    const int repeats = repeatsOf(line, corner);
    for (int r = 1; r <= repeats; ++r) {
      // Repeats go after the departure point, so a bevel is not traced backwards.
      points.push_back(StripePoint{corner.departure, corner.vertex + r});
    }
  }
  return points;
}

}  // namespace

Stripe offsetStripe(const StripeLine& line, const StripeLineIndex& index,
                    const std::vector<qel::Coordinate>& vertices, double offset_m) {
  Stripe stripe;
  // A zero offset is the target line itself: the vertices are returned as they are, and no corners
  // are recorded.
  if (offset_m == 0.0) {
    stripe.points = vertices;
    return stripe;
  }
  const CornerMaker corners(line, offset_m);
  FoldRemover folds(line, corners, index);
  folds.push(corners.start());
  const int legCount = static_cast<int>(line.legs().size());
  for (int leg = 0; leg + 1 < legCount; ++leg) folds.push(corners.at(leg));
  folds.push(corners.end());
  stripe.corners = folds.finish();

  std::vector<StripePoint> points = pointsOf(line, stripe.corners);
  // A line that crosses itself gives its stripes loops that belong there, so loops are cut only
  // for other lines.
  if (!index.crossesItself()) points = withoutLoops(points, line.meanLegLength_m());

  stripe.points.reserve(points.size());
  for (const StripePoint& point : points) {
    const qel::Coordinate& source = vertices[static_cast<std::size_t>(point.vertex)];
    stripe.points.push_back(qel::Coordinate{point.position.longitude_deg,
                                            point.position.latitude_deg, source.z, source.w});
  }
  return stripe;
}

}  // namespace kv::wen::msn::stripe
