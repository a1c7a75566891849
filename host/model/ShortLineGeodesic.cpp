// The short-line direct and inverse solutions. Both work in Earth-centred coordinates turned
// about the polar axis so that the first point has longitude 0 (x towards it, y east, z north),
// scaled by the equatorial radius, and handle every position relative to the first point, so
// that differences are formed from angle differences rather than by subtracting coordinates.
#include "ShortLineSeries.h"
#include "kv/wen/qel/DegreeTrig.h"
#include "kv/wen/qel/Wgs84Geodesic.h"

#include <cmath>
#include <limits>

namespace kv::wen::qel::geodesic {
namespace {

using earth::kEccentricity2;
using earth::kEquatorialRadius_m;
using earth::Vec3;
using shortline::ArcEnd;
using shortline::kPolarScale;

// Within the rule's latitude band and finite.
bool inLatitudeBand(double latitude_deg) {
  return std::fabs(latitude_deg) <= kShortLineLatitude_deg;
}

// A point of the ellipsoid, by the sine and cosine of its geodetic latitude, at longitude 0.
struct Station {
  double sinLat;
  double cosLat;
  Vec3 position() const { return earth::ellipsoidPoint(sinLat, cosLat, 0.0, 1.0); }
  Vec3 east() const { return {0.0, 1.0, 0.0}; }
  Vec3 north() const { return {-sinLat, 0.0, cosLat}; }
  Vec3 tangentAt(double sinAzimuth, double cosAzimuth) const {
    return {-sinLat * cosAzimuth, sinAzimuth, cosLat * cosAzimuth};
  }
};

// The azimuth of `tangent` in `frame`, which is taken at a point's latitude and at its longitude
// relative to the first point.
double azimuthIn(const earth::LocalFrame& frame, const Vec3& tangent) {
  const double azimuth_deg =
      std::atan2(dot(tangent, frame.east), dot(tangent, frame.north)) * kDegreesPerRadian;
  return azimuth_deg == -180.0 ? 180.0 : azimuth_deg;
}

// Gaussian curvature of the ellipsoid at a latitude, in units of 1 / a^2: 1 / (M N).
double gaussianCurvature(double sinLat) {
  const double w2 = 1.0 - kEccentricity2 * sinLat * sinLat;
  return w2 * w2 / (1.0 - kEccentricity2);
}

// The relative chord from the first point to the second, from the half differences of their
// latitudes and longitudes (so that nearby points lose no precision), with the points' latitude
// sines and cosines and the longitude difference's.
struct Chord {
  Vec3 toSecond;
  double sinLat1, cosLat1, sinLat2, cosLat2;
  double sinLon12, cosLon12;
  double sinMidLat;
};

Chord chordBetween(double latitude1_deg, double latitude2_deg, double longitude12_deg) {
  double sinMid = 0.0, cosMid = 0.0, sinHalf = 0.0, cosHalf = 0.0;
  sinCosDegrees((latitude1_deg + latitude2_deg) / 2.0, sinMid, cosMid);
  sinCosDegrees((latitude2_deg - latitude1_deg) / 2.0, sinHalf, cosHalf);
  double sinHalfLon = 0.0, cosHalfLon = 0.0;
  sinCosDegrees(longitude12_deg / 2.0, sinHalfLon, cosHalfLon);
  Chord chord{};
  chord.sinMidLat = sinMid;
  chord.sinLat1 = sinMid * cosHalf - cosMid * sinHalf;
  chord.cosLat1 = cosMid * cosHalf + sinMid * sinHalf;
  chord.sinLat2 = sinMid * cosHalf + cosMid * sinHalf;
  chord.cosLat2 = cosMid * cosHalf - sinMid * sinHalf;
  chord.sinLon12 = 2.0 * sinHalfLon * cosHalfLon;
  chord.cosLon12 = 1.0 - 2.0 * sinHalfLon * sinHalfLon;
  const double sinLatChange = 2.0 * cosMid * sinHalf;   // sin(lat2) - sin(lat1)
  const double cosLatChange = -2.0 * sinMid * sinHalf;  // cos(lat2) - cos(lat1)
  const double w1 = std::sqrt(1.0 - kEccentricity2 * chord.sinLat1 * chord.sinLat1);
  const double w2 = std::sqrt(1.0 - kEccentricity2 * chord.sinLat2 * chord.sinLat2);
  // 1 / w2 - 1 / w1, with w1^2 - w2^2 = e^2 (sin^2(lat2) - sin^2(lat1)).
  const double inverseWChange =
      kEccentricity2 * sinLatChange * (chord.sinLat1 + chord.sinLat2) / (w1 * w2 * (w1 + w2));
  const double radial2 = chord.cosLat2 / w2;  // distance of the second point from the axis
  const double radialChange = cosLatChange / w2 + chord.cosLat1 * inverseWChange;
  const double heightChange =
      (1.0 - kEccentricity2) * (sinLatChange / w2 + chord.sinLat1 * inverseWChange);
  chord.toSecond = {radialChange - radial2 * 2.0 * sinHalfLon * sinHalfLon,
                    radial2 * chord.sinLon12, heightChange};
  return chord;
}

}  // namespace

namespace {

// The short-line direct solution; its azimuth is left NaN unless `withAzimuth`.
std::optional<DirectSolution> shortDirect(double latitude_deg, double longitude_deg,
                                          double azimuth_deg, double distance_m, bool withAzimuth) {
  if (!inLatitudeBand(latitude_deg) || !std::isfinite(longitude_deg) ||
      !std::isfinite(azimuth_deg) || !(std::fabs(distance_m) <= kShortLineReach_m)) {
    return std::nullopt;
  }
  double sinLat = 0.0, cosLat = 0.0, sinAzimuth = 0.0, cosAzimuth = 0.0;
  sinCosDegrees(latitude_deg, sinLat, cosLat);
  sinCosDegrees(azimuth_deg, sinAzimuth, cosAzimuth);
  const Station start{sinLat, cosLat};
  const Vec3 origin = start.position();
  const ArcEnd end = shortline::followGeodesic(origin, start.tangentAt(sinAzimuth, cosAzimuth),
                                               distance_m / kEquatorialRadius_m);
  const Vec3& moved = end.displacement;
  // The end point's distance from the axis and height, and their changes.
  const double x = origin.x + moved.x;
  const double radial = std::sqrt(x * x + moved.y * moved.y);
  const double radialChange =
      (2.0 * origin.x * moved.x + moved.x * moved.x + moved.y * moved.y) / (origin.x + radial);
  const double height = origin.z + moved.z;
  const double longitude12_deg = std::atan2(moved.y, x) * kDegreesPerRadian;
  // The normal's turn in the meridian plane from start to end is the latitude change; the
  // start's own term cancels exactly (cos(lat) z0 / (1 - e^2) = sin(lat) x0).
  const double latitude12_deg = std::atan2(cosLat * moved.z * kPolarScale - sinLat * radialChange,
                                           cosLat * radial + sinLat * height * kPolarScale) *
                                kDegreesPerRadian;
  const double latitude2_deg = latitude_deg + latitude12_deg;
  if (!inLatitudeBand(latitude2_deg) ||
      !(std::fabs(longitude12_deg) <= kShortLineLongitudeSpan_deg)) {
    return std::nullopt;
  }
  DirectSolution solution{latitude2_deg, longitude_deg + longitude12_deg,
                          std::numeric_limits<double>::quiet_NaN()};
  if (!withAzimuth) return solution;
  const double normalHeight = height * kPolarScale;
  const double normalSize = std::sqrt(radial * radial + normalHeight * normalHeight);
  const earth::LocalFrame frame = earth::localFrame(normalHeight / normalSize, radial / normalSize,
                                                    moved.y / radial, x / radial);
  solution.azimuth_deg = azimuthIn(frame, end.tangent);
  return solution;
}

}  // namespace

std::optional<DirectSolution> solveShortDirect(double latitude_deg, double longitude_deg,
                                               double azimuth_deg, double distance_m) {
  return shortDirect(latitude_deg, longitude_deg, azimuth_deg, distance_m, true);
}

std::optional<Position> solveShortDirectPosition(double latitude_deg, double longitude_deg,
                                                 double azimuth_deg, double distance_m) {
  const auto solution = shortDirect(latitude_deg, longitude_deg, azimuth_deg, distance_m, false);
  if (!solution) return std::nullopt;
  return Position{solution->latitude_deg, solution->longitude_deg};
}

std::optional<InverseSolution> solveShortInverse(double latitude1_deg, double longitude1_deg,
                                                 double latitude2_deg, double longitude2_deg) {
  if (!inLatitudeBand(latitude1_deg) || !inLatitudeBand(latitude2_deg) ||
      !std::isfinite(longitude1_deg) || !std::isfinite(longitude2_deg)) {
    return std::nullopt;
  }
  const double longitude12_deg = angleDifferenceDegrees(longitude1_deg, longitude2_deg);
  if (!(std::fabs(longitude12_deg) <= kShortLineLongitudeSpan_deg)) return std::nullopt;
  const Chord chord = chordBetween(latitude1_deg, latitude2_deg, longitude12_deg);
  const Vec3& target = chord.toSecond;
  const double chordLength = std::sqrt(dot(target, target));
  if (chordLength == 0.0 || !(chordLength * kEquatorialRadius_m <= kShortLineReach_m)) {
    return std::nullopt;
  }
  const Station start{chord.sinLat1, chord.cosLat1};
  const Vec3 origin = start.position();
  const earth::LocalFrame arrivalFrame =
      earth::localFrame(chord.sinLat2, chord.cosLat2, chord.sinLon12, chord.cosLon12);

  // First guess: the normal section, whose direction is the chord's in the tangent plane, and
  // the arc of a circle of its normal curvature (Euler's formula, at the middle latitude) over
  // the chord.
  double sinAzimuth = dot(target, start.east());
  double cosAzimuth = dot(target, start.north());
  const double across = std::sqrt(sinAzimuth * sinAzimuth + cosAzimuth * cosAzimuth);
  sinAzimuth /= across;
  cosAzimuth /= across;
  const double w2Mid = 1.0 - kEccentricity2 * chord.sinMidLat * chord.sinMidLat;
  const double curvature =
      std::sqrt(w2Mid) *
      (cosAzimuth * cosAzimuth * w2Mid / (1.0 - kEccentricity2) + sinAzimuth * sinAzimuth);
  const double bend2 = chordLength * chordLength * curvature * curvature;
  double length = chordLength * (1.0 + bend2 / 24.0 + 3.0 * bend2 * bend2 / 640.0);

  // Newton steps on the miss at the far end: along the geodesic it changes with the length,
  // across it with the start azimuth times the reduced length (taken on the sphere of the
  // middle Gaussian curvature, good to parts in 10^9 here, which only slows the last digits'
  // convergence). A step is final, with no new solution after it, once the miss is below
  // kFinalMiss of the length: what it leaves is then of the miss's square.
  constexpr double kFinalMiss = 1e-8;
  constexpr int kMostSolutions = 4;
  const double curvatureK = gaussianCurvature(chord.sinMidLat);
  for (int solution = 0; solution < kMostSolutions; ++solution) {
    const ArcEnd end =
        shortline::followGeodesic(origin, start.tangentAt(sinAzimuth, cosAzimuth), length);
    const Vec3 miss{end.displacement.x - target.x, end.displacement.y - target.y,
                    end.displacement.z - target.z};
    const double reduced = length * (1.0 - length * length * curvatureK / 6.0);
    const double lengthStep = -dot(miss, end.tangent);
    const double azimuthStep = -dot(miss, cross(end.tangent, arrivalFrame.up)) / reduced;
    const double sinStep = azimuthStep - azimuthStep * azimuthStep * azimuthStep / 6.0;
    const double cosStep = 1.0 - azimuthStep * azimuthStep / 2.0;
    const double sinNext = sinAzimuth * cosStep + cosAzimuth * sinStep;
    cosAzimuth = cosAzimuth * cosStep - sinAzimuth * sinStep;
    sinAzimuth = sinNext;
    length += lengthStep;
    if (std::sqrt(dot(miss, miss)) <= kFinalMiss * length) {
      double arrival_deg = azimuthIn(arrivalFrame, end.tangent) + azimuthStep * kDegreesPerRadian;
      if (arrival_deg > 180.0) arrival_deg -= 360.0;
      if (arrival_deg <= -180.0) arrival_deg += 360.0;
      double departure_deg = std::atan2(sinAzimuth, cosAzimuth) * kDegreesPerRadian;
      if (departure_deg == -180.0) departure_deg = 180.0;
      return InverseSolution{length * kEquatorialRadius_m, departure_deg, arrival_deg};
    }
  }
  return std::nullopt;
}

}  // namespace kv::wen::qel::geodesic
