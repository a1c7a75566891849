// check_geodesy: the host's geodesic solutions (Wgs84Geodesic.h) against GeographicLib on many
// random problems per band of line length (0-1, 1-10, 10-50, 50-100 km): latitudes to 89
// degrees either side, every azimuth, a quarter of the lines starting within a degree of the
// antimeridian. Per band it reports the largest position and azimuth errors of the direct
// solution and the largest length and azimuth errors of the inverse.
//
// GeographicLib's inverse carries its own round-off of about 1e-9 m across a line, which shows
// in the azimuths of lines under some hundred metres. Where our inverse azimuth and
// GeographicLib's differ by more than 1e-9 degrees, both are judged against a 113-bit reference
// (QuadReference.h), and the report gives each one's largest error from it.
//
//   check_geodesy [--cases N] [--seed S]
#include "QuadReference.h"

#include <kv/wen/qel/Wgs84Geodesic.h>
#include <CLI/CLI.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Math.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

namespace geodesic = kv::wen::qel::geodesic;
using GeographicLib::Geodesic;
using GeographicLib::Math;

constexpr double kAzimuthBound_deg = 1e-9;
constexpr double kPositionBound_m = 1e-6;

// Uniform in [low, high) from the engine's raw output, the same on every standard library.
double uniform(std::mt19937_64& draws, double low, double high) {
  return low + (high - low) * static_cast<double>(draws() >> 11) * 0x1.0p-53;
}

// Distance between two points of the ellipsoid, in metres.
double separation_m(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                    double longitude2_deg) {
  double distance_m = 0.0;
  Geodesic::WGS84().Inverse(latitude1_deg, longitude1_deg, latitude2_deg, longitude2_deg,
                            distance_m);
  return distance_m;
}

double gap_deg(double a_deg, double b_deg) { return std::fabs(Math::AngDiff(a_deg, b_deg)); }

struct BandReport {
  long cases = 0;
  long crossingAntimeridian = 0;
  long directByGeographicLib = 0;  // outside the short-line rule
  long inverseByGeographicLib = 0;
  double directPosition_m = 0.0;
  double directAzimuth_deg = 0.0;
  double inverseLength_m = 0.0;
  double inverseAzimuth_deg = 0.0;  // against GeographicLib
  long judged = 0;                  // inverse azimuths judged against the 113-bit reference
  double oursFromReference_deg = 0.0;
  double geographicLibFromReference_deg = 0.0;
};

void checkProblem(BandReport& report, double latitude_deg, double longitude_deg, double azimuth_deg,
                  double distance_m) {
  const Geodesic& wgs84 = Geodesic::WGS84();
  ++report.cases;
  double latitude2_deg = 0.0, longitude2_deg = 0.0, azimuth2_deg = 0.0, unused = 0.0;
  wgs84.GenDirect(
      latitude_deg, longitude_deg, azimuth_deg, false, distance_m,
      Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::AZIMUTH | Geodesic::LONG_UNROLL,
      latitude2_deg, longitude2_deg, azimuth2_deg, unused, unused, unused, unused, unused);
  if (std::fabs(longitude2_deg) > 180.0) ++report.crossingAntimeridian;

  if (!geodesic::solveShortDirect(latitude_deg, longitude_deg, azimuth_deg, distance_m))
    ++report.directByGeographicLib;
  const geodesic::DirectSolution direct =
      geodesic::solveDirect(latitude_deg, longitude_deg, azimuth_deg, distance_m);
  report.directPosition_m = std::max(
      report.directPosition_m,
      separation_m(direct.latitude_deg, direct.longitude_deg, latitude2_deg, longitude2_deg));
  report.directAzimuth_deg =
      std::max(report.directAzimuth_deg, gap_deg(direct.azimuth_deg, azimuth2_deg));

  if (!geodesic::solveShortInverse(latitude_deg, longitude_deg, latitude2_deg, longitude2_deg))
    ++report.inverseByGeographicLib;
  const geodesic::InverseSolution ours =
      geodesic::solveInverse(latitude_deg, longitude_deg, latitude2_deg, longitude2_deg);
  geodesic::InverseSolution theirs;
  wgs84.Inverse(latitude_deg, longitude_deg, latitude2_deg, longitude2_deg, theirs.distance_m,
                theirs.departure_deg, theirs.arrival_deg);
  report.inverseLength_m =
      std::max(report.inverseLength_m, std::fabs(ours.distance_m - theirs.distance_m));
  const double azimuthGap_deg = std::max(gap_deg(ours.departure_deg, theirs.departure_deg),
                                         gap_deg(ours.arrival_deg, theirs.arrival_deg));
  report.inverseAzimuth_deg = std::max(report.inverseAzimuth_deg, azimuthGap_deg);
  if (azimuthGap_deg <= kAzimuthBound_deg) return;
  ++report.judged;
  const geodesy_check::QuadInverse reference =
      geodesy_check::quadInverse(latitude_deg, longitude_deg, latitude2_deg, longitude2_deg);
  report.oursFromReference_deg =
      std::max({report.oursFromReference_deg, gap_deg(ours.departure_deg, reference.departure_deg),
                gap_deg(ours.arrival_deg, reference.arrival_deg)});
  report.geographicLibFromReference_deg =
      std::max({report.geographicLibFromReference_deg,
                gap_deg(theirs.departure_deg, reference.departure_deg),
                gap_deg(theirs.arrival_deg, reference.arrival_deg)});
}

const char* verdict(bool met) { return met ? "ok" : "EXCEEDED"; }

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Checks the host's geodesic solutions against GeographicLib, per band of length."};
  long casesPerBand = 1000000;
  std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
  app.add_option("--cases", casesPerBand, "random problems per band")->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "seed of the random problems");
  CLI11_PARSE(app, argc, argv);

  struct Band {
    const char* name;
    double shortest_m, longest_m;
  };
  const Band bands[] = {
      {"0-1 km", 0.0, 1e3}, {"1-10 km", 1e3, 1e4}, {"10-50 km", 1e4, 5e4}, {"50-100 km", 5e4, 1e5}};
  std::mt19937_64 draws(seed);
  bool allMet = true;
  for (const Band& band : bands) {
    BandReport report;
    for (long i = 0; i < casesPerBand; ++i) {
      const double latitude_deg = uniform(draws, -89.0, 89.0);
      double longitude_deg = uniform(draws, 0.0, 1.0) < 0.25 ? uniform(draws, 179.0, 181.0)
                                                             : uniform(draws, -180.0, 180.0);
      if (longitude_deg >= 180.0) longitude_deg -= 360.0;
      const double azimuth_deg = uniform(draws, -180.0, 180.0);
      checkProblem(report, latitude_deg, longitude_deg, azimuth_deg,
                   uniform(draws, band.shortest_m, band.longest_m));
    }
    // An inverse azimuth beyond the bound against GeographicLib is met when the reference
    // shows ours within it.
    const bool directMet = report.directPosition_m <= kPositionBound_m &&
                           report.directAzimuth_deg <= kAzimuthBound_deg;
    const bool inverseMet = report.inverseLength_m <= kPositionBound_m &&
                            report.oursFromReference_deg <= kAzimuthBound_deg;
    allMet = allMet && directMet && inverseMet;
    std::printf("%s: %ld cases, %ld across the antimeridian\n", band.name, report.cases,
                report.crossingAntimeridian);
    std::printf("  direct:  position %.3g m, azimuth %.3g deg (%ld by GeographicLib)  %s\n",
                report.directPosition_m, report.directAzimuth_deg, report.directByGeographicLib,
                verdict(directMet));
    std::printf(
        "  inverse: length %.3g m, azimuth %.3g deg against GeographicLib (%ld by "
        "GeographicLib)\n",
        report.inverseLength_m, report.inverseAzimuth_deg, report.inverseByGeographicLib);
    std::printf(
        "           %ld azimuths over %.0e deg judged by the 113-bit reference: ours off "
        "by %.3g deg, GeographicLib's by %.3g deg  %s\n",
        report.judged, kAzimuthBound_deg, report.oursFromReference_deg,
        report.geographicLibFromReference_deg, verdict(inverseMet));
  }
  return allMet ? 0 : 1;
}
