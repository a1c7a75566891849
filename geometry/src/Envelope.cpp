/*
 * Carries out the envelope's arithmetic one axis at a time. The file-local helpers each take the
 * minimum and maximum of one axis, and the members apply them to X, Y, Z and M without the axes
 * affecting each other. Merging and narrowing write straight into the public bounds, while the
 * tests only read them. Intersect runs the overlap test first and changes bounds only afterwards.
 */
#include "ribbon/Envelope.h"

namespace {

constexpr double kEmptyMinimum = std::numeric_limits<double>::infinity();
constexpr double kEmptyMaximum = -std::numeric_limits<double>::infinity();

// One empty side is enough to make the axis unset: (5, -infinity) is unset, while the reversed
// pair (5, 2) counts as set.
bool isAxisSet(double minimum, double maximum) {
  return minimum != kEmptyMinimum && maximum != kEmptyMaximum;
}

// Operand order matters for NaN: a failed comparison picks the other bound, so an incoming NaN
// replaces the held value and a held NaN is replaced.
void mergeAxis(double& minimum, double& maximum, double otherMinimum, double otherMaximum) {
  minimum = minimum < otherMinimum ? minimum : otherMinimum;
  maximum = maximum > otherMaximum ? maximum : otherMaximum;
}

void narrowAxis(double& minimum, double& maximum, double otherMinimum, double otherMaximum) {
  minimum = minimum > otherMinimum ? minimum : otherMinimum;
  maximum = maximum < otherMaximum ? maximum : otherMaximum;
}

// An empty axis overlaps no finite one, since 5 >= +infinity is false.
bool axesOverlap(double minimum, double maximum, double otherMinimum, double otherMaximum) {
  return otherMaximum >= minimum && maximum >= otherMinimum;
}

// An empty other axis (+infinity, -infinity) passes against finite bounds.
bool axisContains(double minimum, double maximum, double otherMinimum, double otherMaximum) {
  return otherMinimum >= minimum && maximum >= otherMaximum;
}

}  // namespace

Envelope::Envelope(double minX, double maxX, double minY, double maxY, double minZ, double maxZ,
                   double minM, double maxM)
    : MinX(minX),
      MaxX(maxX),
      MinY(minY),
      MaxY(maxY),
      MinZ(minZ),
      MaxZ(maxZ),
      MinM(minM),
      MaxM(maxM) {}

void Envelope::resetExtents(double minX, double maxX, double minY, double maxY, double minZ,
                            double maxZ, double minM, double maxM) {
  MinX = minX;
  MaxX = maxX;
  MinY = minY;
  MaxY = maxY;
  MinZ = minZ;
  MaxZ = maxZ;
  MinM = minM;
  MaxM = maxM;
}

bool Envelope::IsInit() const { return isXInit() || isYInit() || isZInit() || isMInit(); }
bool Envelope::isXInit() const { return isAxisSet(MinX, MaxX); }
bool Envelope::isYInit() const { return isAxisSet(MinY, MaxY); }
bool Envelope::isZInit() const { return isAxisSet(MinZ, MaxZ); }
bool Envelope::isMInit() const { return isAxisSet(MinM, MaxM); }

void Envelope::Merge(const Envelope& other) {
  mergeAxis(MinX, MaxX, other.MinX, other.MaxX);
  mergeAxis(MinY, MaxY, other.MinY, other.MaxY);
  mergeAxis(MinZ, MaxZ, other.MinZ, other.MaxZ);
  mergeAxis(MinM, MaxM, other.MinM, other.MaxM);
}

// A point is an extent of no width: merging x = 3 into an empty axis gives [3, 3], and x = 7 then
// gives [3, 7].
void Envelope::Merge(double x, double y, double z, double m) {
  mergeAxis(MinX, MaxX, x, x);
  mergeAxis(MinY, MaxY, y, y);
  mergeAxis(MinZ, MaxZ, z, z);
  mergeAxis(MinM, MaxM, m, m);
}

void Envelope::Intersect(const Envelope& other) {
  // Tested before narrowing, because disjoint axes would come out reversed: [0, 2] with [5, 8]
  // would become minimum 5, maximum 2.
  if (!Intersects(other)) {
    *this = Envelope();
    return;
  }
  if (IsInit()) {
    narrowAxis(MinX, MaxX, other.MinX, other.MaxX);
    narrowAxis(MinY, MaxY, other.MinY, other.MaxY);
    narrowAxis(MinZ, MaxZ, other.MinZ, other.MaxZ);
    narrowAxis(MinM, MaxM, other.MinM, other.MaxM);
  } else {
    *this = other;
  }
}

bool Envelope::Intersects(const Envelope& other) const {
  return axesOverlap(MinX, MaxX, other.MinX, other.MaxX) &&
         axesOverlap(MinY, MaxY, other.MinY, other.MaxY) &&
         axesOverlap(MinZ, MaxZ, other.MinZ, other.MaxZ) &&
         axesOverlap(MinM, MaxM, other.MinM, other.MaxM);
}

bool Envelope::Contains(const Envelope& other) const {
  return axisContains(MinX, MaxX, other.MinX, other.MaxX) &&
         axisContains(MinY, MaxY, other.MinY, other.MaxY) &&
         axisContains(MinZ, MaxZ, other.MinZ, other.MaxZ) &&
         axisContains(MinM, MaxM, other.MinM, other.MaxM);
}
