/*
 * Holds the direct and inverse geodesic solvers against GeographicLib's WGS84 results. Two random
 * sweeps compare them over lines up to 100 km, and smaller tables cover odd azimuths, tiny lines
 * and exact headings. The remaining tables pin down when solveShortDirect and solveShortInverse
 * give an answer and when they return nothing; in the latter case solveDirect and solveInverse
 * must return GeographicLib's own numbers. The reference helpers fill the same solution structs as
 * the solvers, so results compare field by field.
 */
#include "kv/wen/qel/Wgs84Geodesic.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Math.hpp>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

using GeographicLib::Geodesic;
using GeographicLib::Math;
namespace geodesic = kv::wen::qel::geodesic;

const Geodesic& wgs84() { return Geodesic::WGS84(); }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// GeographicLib's direct solution with the longitude unrolled, as ours reports it.
geodesic::DirectSolution referenceDirect(double latitude_deg, double longitude_deg,
                                         double azimuth_deg, double distance_m) {
  geodesic::DirectSolution solution;
  // Takes the five outputs that the mask leaves out; GeographicLib does not write them.
  double unused = 0.0;
  // The false argument says that the length is in metres and not an arc in degrees. Unrolling
  // keeps the longitude continuous: a line going east from 179.9 may end at 180.1 instead of
  // -179.9.
  wgs84().GenDirect(
      latitude_deg, longitude_deg, azimuth_deg, false, distance_m,
      Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::AZIMUTH | Geodesic::LONG_UNROLL,
      solution.latitude_deg, solution.longitude_deg, solution.azimuth_deg, unused, unused, unused,
      unused, unused);
  return solution;
}

geodesic::InverseSolution referenceInverse(double latitude1_deg, double longitude1_deg,
                                           double latitude2_deg, double longitude2_deg) {
  geodesic::InverseSolution solution;
  // The arrival azimuth is the forward direction at the second point, not the bearing back to the
  // first: a line due north has 0 at both ends.
  wgs84().Inverse(latitude1_deg, longitude1_deg, latitude2_deg, longitude2_deg, solution.distance_m,
                  solution.departure_deg, solution.arrival_deg);
  return solution;
}

// Distance between two points of the ellipsoid, in metres.
double separation_m(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                    double longitude2_deg) {
  double distance_m = 0.0;
  wgs84().Inverse(latitude1_deg, longitude1_deg, latitude2_deg, longitude2_deg, distance_m);
  return distance_m;
}

// NaN is unequal even to itself, so a plain comparison would fail rows where both sides rightly
// give NaN.
bool sameOrBothNaN(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// AngDiff reduces the difference to at most half a turn, so 359.9 and -0.1 are 0 apart and not
// 360.
double azimuthGap_deg(double a_deg, double b_deg) { return std::fabs(Math::AngDiff(a_deg, b_deg)); }

// Uniform in [low, high) from the engine's raw output, the same on every standard library.
double uniform(std::mt19937_64& draws, double low, double high) {
  // The shift keeps 53 bits, as many as a double holds exactly, and the factor 2^-53 turns them
  // into a fraction from 0 to just below 1.
  return low + (high - low) * static_cast<double>(draws() >> 11) * 0x1.0p-53;
}

struct Band {
  double shortest_m;
  double longest_m;
};

struct Problem {
  double latitude_deg, longitude_deg, azimuth_deg, distance_m;
  std::string describe() const {
    std::ostringstream text;
    text.precision(17);
    text << "from (" << latitude_deg << ", " << longitude_deg << ") at " << azimuth_deg
         << " deg for " << distance_m << " m";
    return text.str();
  }
};

// Random problems of one band: latitudes to 89 degrees either side, every azimuth, and
// longitudes near the antimeridian one time in four so that many lines cross it.
Problem drawProblem(std::mt19937_64& draws, const Band& band) {
  Problem problem{};
  // Each problem takes five draws in a fixed order, with the longitude using one to choose its
  // range and one for the value. Changing the order or number changes every later problem of the
  // sweep.
  problem.latitude_deg = uniform(draws, -89.0, 89.0);
  problem.longitude_deg = uniform(draws, 0.0, 1.0) < 0.25 ? uniform(draws, 179.0, 181.0)
                                                          : uniform(draws, -180.0, 180.0);
  // Brings the part drawn past the antimeridian back into range: 180.5 becomes -179.5.
  if (problem.longitude_deg >= 180.0) problem.longitude_deg -= 360.0;
  problem.azimuth_deg = uniform(draws, -180.0, 180.0);
  problem.distance_m = uniform(draws, band.shortest_m, band.longest_m);
  return problem;
}

// Drawing evenly up to 100 km would leave only about one line in a hundred under 1 km, so each
// band gets its own share. The last band ends at the reach of the short-line solution.
constexpr Band kBands[] = {{0.0, 1e3}, {1e3, 1e4}, {1e4, 5e4}, {5e4, 1e5}};
constexpr int kProblemsPerBand = 20000;
constexpr double kPositionTolerance_m = 1e-6;
// Over the longest line, 100 km, this angle amounts to about 1.7e-6 m across the line, close to
// the position tolerance.
constexpr double kAzimuthTolerance_deg = 1e-9;

TEST(Wgs84GeodesicTest, DirectAgreesWithGeographicLibInEveryBand) {
  // The fixed seed makes a failure repeatable, and the inverse sweep uses the same one, so both
  // run over the same problems.
  std::mt19937_64 draws(0x2545F4914F6CDD1DULL);
  for (const Band& band : kBands) {
    for (int i = 0; i < kProblemsPerBand; ++i) {
      const Problem p = drawProblem(draws, band);
      const geodesic::DirectSolution ours =
          geodesic::solveDirect(p.latitude_deg, p.longitude_deg, p.azimuth_deg, p.distance_m);
      const geodesic::DirectSolution reference =
          referenceDirect(p.latitude_deg, p.longitude_deg, p.azimuth_deg, p.distance_m);
      // The error is measured in metres on the ellipsoid because a degree of longitude shrinks
      // towards the poles. A failure stops the test at once, since one bad formula could otherwise
      // report thousands of problems.
      ASSERT_LT(separation_m(ours.latitude_deg, ours.longitude_deg, reference.latitude_deg,
                             reference.longitude_deg),
                kPositionTolerance_m)
          << p.describe();
      // Unrolled longitudes agree, not just positions.
      ASSERT_NEAR(ours.longitude_deg, reference.longitude_deg, 1e-9) << p.describe();
      ASSERT_LT(azimuthGap_deg(ours.azimuth_deg, reference.azimuth_deg), kAzimuthTolerance_deg)
          << p.describe();
      // The position alone is the same point, to the bit.
      const geodesic::Position position = geodesic::solveDirectPosition(
          p.latitude_deg, p.longitude_deg, p.azimuth_deg, p.distance_m);
      // Exact equality is intended: a caller may switch between the two functions without the
      // point moving at all.
      ASSERT_EQ(position.latitude_deg, ours.latitude_deg) << p.describe();
      ASSERT_EQ(position.longitude_deg, ours.longitude_deg) << p.describe();
    }
  }
}

// GeographicLib's own inverse forms the reduced latitudes of the two points separately and
// subtracts them, so its azimuths of lines under some hundred metres carry its round-off of
// about 1e-9 m across the line; there the comparison is of that offset across the line.
TEST(Wgs84GeodesicTest, InverseAgreesWithGeographicLibInEveryBand) {
  std::mt19937_64 draws(0x2545F4914F6CDD1DULL);
  for (const Band& band : kBands) {
    for (int i = 0; i < kProblemsPerBand; ++i) {
      const Problem p = drawProblem(draws, band);
      // The end point comes from GeographicLib and not from solveDirect, so an error in our direct
      // solution cannot cancel one in the inverse. Its longitude is unrolled and can lie beyond
      // 180, which solveInverse has to accept.
      const geodesic::DirectSolution end =
          referenceDirect(p.latitude_deg, p.longitude_deg, p.azimuth_deg, p.distance_m);
      const geodesic::InverseSolution ours = geodesic::solveInverse(
          p.latitude_deg, p.longitude_deg, end.latitude_deg, end.longitude_deg);
      const geodesic::InverseSolution reference =
          referenceInverse(p.latitude_deg, p.longitude_deg, end.latitude_deg, end.longitude_deg);
      ASSERT_NEAR(ours.distance_m, reference.distance_m, kPositionTolerance_m) << p.describe();
      // Metres across the line for each degree of azimuth, about 1.75 for a 100 m line. There a
      // gap of 5e-9 degrees fails the angular bound but is only 8.7e-9 m across, so it passes.
      // Below about 573 m this offset is the looser of the two bounds; above that the angle is.
      const double acrossPerDegree_m = Math::degree() * reference.distance_m;
      const double departureGap_deg = azimuthGap_deg(ours.departure_deg, reference.departure_deg);
      const double arrivalGap_deg = azimuthGap_deg(ours.arrival_deg, reference.arrival_deg);
      ASSERT_TRUE(departureGap_deg < kAzimuthTolerance_deg ||
                  departureGap_deg * acrossPerDegree_m < 1e-8)
          << p.describe() << ": departure off by " << departureGap_deg << " deg";
      ASSERT_TRUE(arrivalGap_deg < kAzimuthTolerance_deg ||
                  arrivalGap_deg * acrossPerDegree_m < 1e-8)
          << p.describe() << ": arrival off by " << arrivalGap_deg << " deg";
    }
  }
}

// Azimuths given in any turn (bearings in [0, 360), several turns either way) are the same
// direction.
TEST(Wgs84GeodesicTest, DirectTakesAzimuthsOfAnyTurn) {
  // Whole turns drop out: 1000.25 is the direction 280.25, and -1e6 is the direction 80. The large
  // value also shows whether the reduction loses precision.
  const double azimuths_deg[] = {0.0, 90.0, 180.0, 225.5, 270.0, 359.9, -359.9, 1000.25, -1e6};
  for (const double azimuth_deg : azimuths_deg) {
    const geodesic::DirectSolution ours = geodesic::solveDirect(35.0, 139.0, azimuth_deg, 25000.0);
    const geodesic::DirectSolution reference = referenceDirect(35.0, 139.0, azimuth_deg, 25000.0);
    EXPECT_LT(separation_m(ours.latitude_deg, ours.longitude_deg, reference.latitude_deg,
                           reference.longitude_deg),
              kPositionTolerance_m)
        << azimuth_deg;
    EXPECT_LT(azimuthGap_deg(ours.azimuth_deg, reference.azimuth_deg), kAzimuthTolerance_deg)
        << azimuth_deg;
  }
}

struct RoundTripRow {
  const char* name;
  double latitude_deg, longitude_deg, azimuth_deg, distance_m;
};

// Direct then inverse gives back the length and azimuth to the precision of the numbers, on
// lines too short for a comparison with GeographicLib's inverse to tell.
TEST(Wgs84GeodesicTest, ShortLinesRoundTripToTheirOwnPrecision) {
  const RoundTripRow rows[] = {
      {"a micrometre north-east", 40.0, 8.4, 45.0, 1e-6},
      {"a millimetre west-south-west, far south", -71.3, -58.4, 250.0, 1e-3},
      {"one metre across the antimeridian", 12.0, 179.999999995, 95.0, 1.0},
      {"twenty metres near the latitude limit", 89.4, 10.0, 33.0, 20.0},
      {"backwards along a line", 51.5, -0.1, 300.0, -700.0},
  };
  for (const RoundTripRow& row : rows) {
    const geodesic::DirectSolution end =
        geodesic::solveDirect(row.latitude_deg, row.longitude_deg, row.azimuth_deg, row.distance_m);
    // The line across the antimeridian ends at a longitude just over 180 when unrolled, and the
    // inverse must still see one metre and not most of a turn.
    const geodesic::InverseSolution back = geodesic::solveInverse(
        row.latitude_deg, row.longitude_deg, end.latitude_deg, end.longitude_deg);
    const double length_m = std::fabs(row.distance_m);
    // The end point is rounded to a double, some 1e-9 m; the azimuth keeps that across the line.
    EXPECT_NEAR(back.distance_m, length_m, 2e-9) << row.name;
    // A negative length runs against the azimuth, while the inverse reports a positive length and
    // the direction really travelled. The row with 300 degrees and -700 m must therefore come back
    // as 700 m at 480, which is 120 degrees.
    const double forward_deg = row.distance_m < 0.0 ? row.azimuth_deg + 180.0 : row.azimuth_deg;
    // Scaling the angle by the length gives one bound in metres for every row. It allows about
    // 0.11 degrees on the micrometre line but only about 6e-9 degrees on the one of twenty metres.
    EXPECT_LT(azimuthGap_deg(back.departure_deg, forward_deg) * Math::degree() * length_m, 2e-9)
        << row.name;
  }
}

struct ExactRow {
  const char* name;
  double latitude1_deg, longitude1_deg, latitude2_deg, longitude2_deg;
  double distance_m;  // NaN: only the azimuths are checked
  double departure_deg, arrival_deg;
};

TEST(Wgs84GeodesicTest, MeridiansAndTheEquatorKeepExactAzimuths) {
  // A minute of longitude on the equator is a * pi / 10800.
  const double equatorMinute_m = 6378137.0 * M_PI / 10800.0;
  // The westward row has raw longitudes 359.97 degrees apart, which must be taken as 0.03 degrees
  // west, hence the heading of -90. In the last row, metres divided by the length of a minute give
  // minutes, and dividing by 60 gives degrees, about 9e-12.
  const ExactRow rows[] = {
      {"north along a meridian", 40.0, 8.4, 40.3, 8.4, kNaN, 0.0, 0.0},
      {"south along a meridian", -10.0, -70.0, -10.5, -70.0, kNaN, 180.0, 180.0},
      {"east along the equator", 0.0, 10.0, 0.0, 10.0 + 1.0 / 60.0, equatorMinute_m, 90.0, 90.0},
      {"west along the equator over the antimeridian", 0.0, -179.99, 0.0, 179.98, kNaN, -90.0,
       -90.0},
      {"a micrometre east along the equator", 0.0, 0.0, 0.0, 1e-6 / equatorMinute_m / 60.0, 1e-6,
       90.0, 90.0},
  };
  for (const ExactRow& row : rows) {
    // The short-line function is called directly, so the exact azimuths have to come from it and
    // cannot be supplied by GeographicLib.
    const std::optional<geodesic::InverseSolution> ours = geodesic::solveShortInverse(
        row.latitude1_deg, row.longitude1_deg, row.latitude2_deg, row.longitude2_deg);
    ASSERT_TRUE(ours.has_value()) << row.name;
    // No tolerance here: along a meridian or the equator even the last bit of the azimuth must be
    // right.
    EXPECT_EQ(ours->departure_deg, row.departure_deg) << row.name;
    EXPECT_EQ(ours->arrival_deg, row.arrival_deg) << row.name;
    if (!std::isnan(row.distance_m)) {
      // The bound scales with the length, about 1.9e-6 m for the minute of longitude and 1e-15 m
      // for the micrometre.
      EXPECT_NEAR(ours->distance_m, row.distance_m, 1e-9 * row.distance_m) << row.name;
    }
  }
}

struct DirectSwitchRow {
  const char* name;
  double latitude_deg, longitude_deg, azimuth_deg, distance_m;
  // Whether the short-line function is expected to answer; false means that it returns nothing and
  // the full solver must match GeographicLib.
  bool shortLine;
};

void expectDirectSwitch(const DirectSwitchRow& row) {
  const auto shortLine = geodesic::solveShortDirect(row.latitude_deg, row.longitude_deg,
                                                    row.azimuth_deg, row.distance_m);
  EXPECT_EQ(shortLine.has_value(), row.shortLine) << row.name;
  // For rows that the short-line solution handles, only the fact that it answered is checked here;
  // its accuracy is the business of the sweeps and the round trips.
  if (row.shortLine) return;
  // Elsewhere the answer is GeographicLib's, to the bit.
  const geodesic::DirectSolution ours =
      geodesic::solveDirect(row.latitude_deg, row.longitude_deg, row.azimuth_deg, row.distance_m);
  const geodesic::DirectSolution reference =
      referenceDirect(row.latitude_deg, row.longitude_deg, row.azimuth_deg, row.distance_m);
  EXPECT_TRUE(sameOrBothNaN(ours.latitude_deg, reference.latitude_deg)) << row.name;
  EXPECT_TRUE(sameOrBothNaN(ours.longitude_deg, reference.longitude_deg)) << row.name;
  // The position-only function has to switch at the same place, so it is held to the same
  // reference.
  const geodesic::Position position = geodesic::solveDirectPosition(
      row.latitude_deg, row.longitude_deg, row.azimuth_deg, row.distance_m);
  EXPECT_TRUE(sameOrBothNaN(position.latitude_deg, reference.latitude_deg)) << row.name;
  EXPECT_TRUE(sameOrBothNaN(position.longitude_deg, reference.longitude_deg)) << row.name;
}

struct InverseSwitchRow {
  const char* name;
  double latitude1_deg, longitude1_deg, latitude2_deg, longitude2_deg;
  bool shortLine;
};

void expectInverseSwitch(const InverseSwitchRow& row) {
  const auto shortLine = geodesic::solveShortInverse(row.latitude1_deg, row.longitude1_deg,
                                                     row.latitude2_deg, row.longitude2_deg);
  EXPECT_EQ(shortLine.has_value(), row.shortLine) << row.name;
  if (row.shortLine) return;
  const geodesic::InverseSolution ours = geodesic::solveInverse(
      row.latitude1_deg, row.longitude1_deg, row.latitude2_deg, row.longitude2_deg);
  const geodesic::InverseSolution reference = referenceInverse(
      row.latitude1_deg, row.longitude1_deg, row.latitude2_deg, row.longitude2_deg);
  EXPECT_TRUE(sameOrBothNaN(ours.distance_m, reference.distance_m)) << row.name;
  EXPECT_TRUE(sameOrBothNaN(ours.departure_deg, reference.departure_deg)) << row.name;
}

TEST(Wgs84GeodesicTest, DirectSwitchesToGeographicLibBeyondTheShortLineRule) {
  // Both limits are inclusive: 100 km in either direction and 89.5 degrees of latitude still count
  // as short. From 89.4, going 20 km north ends near 89.58 and is out. The line passing the pole
  // starts and ends below 89.5, ending near 89.36, so it is the longitude change of about 97
  // degrees that rules it out. NaN in the latitude, azimuth or length must also give no short
  // answer.
  const DirectSwitchRow rows[] = {
      {"100 km, the reach itself", 45.0, 7.0, 30.0, 100000.0, true},
      {"100 km backwards", -45.0, 7.0, 30.0, -100000.0, true},
      {"just beyond the reach", 45.0, 7.0, 30.0, 100000.001, false},
      {"a long line", 45.0, 7.0, 30.0, 5.0e6, false},
      {"starting at the latitude limit, heading away", 89.5, 7.0, 150.0, 10.0, true},
      {"starting beyond the latitude limit", 89.51, 7.0, 30.0, 10.0, false},
      {"ending beyond the latitude limit", 89.4, 7.0, 0.0, 20000.0, false},
      {"passing a pole across 90 degrees of longitude", 89.45, 0.0, 45.0, 100000.0, false},
      {"from the pole", 90.0, 0.0, 180.0, 1000.0, false},
      {"zero length", 10.0, 20.0, 30.0, 0.0, true},
      {"unknown latitude", kNaN, 20.0, 30.0, 10.0, false},
      {"unknown azimuth", 10.0, 20.0, kNaN, 10.0, false},
      {"unknown length", 10.0, 20.0, 30.0, kNaN, false},
      {"latitude beyond the pole", 91.0, 20.0, 30.0, 10.0, false},
  };
  for (const DirectSwitchRow& row : rows) expectDirectSwitch(row);
}

TEST(Wgs84GeodesicTest, InverseSwitchesToGeographicLibBeyondTheShortLineRule) {
  // On the equator 0.8983 degrees is about 99998 m and 0.9 degrees about 100188 m, on either side
  // of the reach. Coincident points have no direction of their own, so they go to GeographicLib,
  // whereas a direct line of zero length still has its given azimuth and counts as short. The
  // points 95 degrees of longitude apart lie only some 95 km from each other, so the longitude
  // alone rules them out.
  const InverseSwitchRow rows[] = {
      {"across the antimeridian", 10.0, 179.9, 10.1, -179.9, true},
      {"chord just under the reach", 0.0, 0.0, 0.0, 0.8983, true},
      {"chord beyond the reach", 0.0, 0.0, 0.0, 0.9, false},
      {"nearly antipodal", 0.0, 0.0, 0.5, 179.7, false},
      {"coincident points", 30.0, 40.0, 30.0, 40.0, false},
      {"one end beyond the latitude limit", 89.4, 0.0, 89.6, 0.0, false},
      {"across more than 90 degrees of longitude", 89.4, 0.0, 89.45, 95.0, false},
      {"unknown longitude", 10.0, kNaN, 10.0, 10.0, false},
      {"latitude beyond the pole", 10.0, 0.0, 95.0, 0.0, false},
  };
  for (const InverseSwitchRow& row : rows) expectInverseSwitch(row);
}

TEST(Wgs84GeodesicTest, NotANumberInGivesNotANumberOut) {
  EXPECT_TRUE(std::isnan(geodesic::solveDirect(kNaN, 0.0, 0.0, 10.0).latitude_deg));
  // GeographicLib turns a latitude outside -90 to 90 into NaN, so 91 has to come out the same way
  // as an unknown latitude.
  EXPECT_TRUE(std::isnan(geodesic::solveDirect(91.0, 0.0, 0.0, 10.0).latitude_deg));
  EXPECT_TRUE(std::isnan(geodesic::solveInverse(0.0, 0.0, kNaN, 0.0).distance_m));
}

}  // namespace
