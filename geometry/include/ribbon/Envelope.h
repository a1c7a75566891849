// Envelope: an axis-aligned extent over four axes, X, Y, Z and M (the measure axis).
//
// An axis is set when its minimum is not +infinity and its maximum is not -infinity; the
// default envelope has the empty values (+infinity minima, -infinity maxima) on all four axes.
// Bounds combine one by one with plain IEEE comparisons, as OGREnvelope and OGREnvelope3D do:
// nothing enforces minimum <= maximum, an empty side drops out of a Merge by itself, and a NaN
// bound counts as set and fails every comparison in Intersects and Contains.
#pragma once

#include "ribbon/Export.h"

#include <limits>

class RIBBON_API Envelope {
 public:
  Envelope(double minX = std::numeric_limits<double>::infinity(),
           double maxX = -std::numeric_limits<double>::infinity(),
           double minY = std::numeric_limits<double>::infinity(),
           double maxY = -std::numeric_limits<double>::infinity(),
           double minZ = std::numeric_limits<double>::infinity(),
           double maxZ = -std::numeric_limits<double>::infinity(),
           double minM = std::numeric_limits<double>::infinity(),
           double maxM = -std::numeric_limits<double>::infinity());
  Envelope(const Envelope&) = default;
  Envelope(Envelope&&) = default;  // a move is a copy
  Envelope& operator=(const Envelope&) = default;

  // Overwrites all eight bounds, in the constructor's order.
  void resetExtents(double minX, double maxX, double minY, double maxY, double minZ, double maxZ,
                    double minM, double maxM);

  bool IsInit() const;  // at least one axis is set
  bool isXInit() const;
  bool isYInit() const;
  bool isZInit() const;
  bool isMInit() const;

  // Grows this envelope to cover `other`, bound by bound.
  void Merge(const Envelope& other);
  // Grows this envelope to cover the point (x, y, z, m).
  void Merge(double x, double y, double z, double m);

  // Narrows this envelope to its common part with `other`; empties all four axes when the two
  // do not intersect. An envelope with no axis set takes `other`'s bounds.
  void Intersect(const Envelope& other);
  // True when the two overlap on all four axes (closed bounds: touching counts).
  bool Intersects(const Envelope& other) const;
  // True when `other` lies within this envelope on all four axes.
  bool Contains(const Envelope& other) const;

  double MinX;
  double MaxX;
  double MinY;
  double MaxY;
  double MinZ;
  double MaxZ;
  double MinM;
  double MaxM;
};
