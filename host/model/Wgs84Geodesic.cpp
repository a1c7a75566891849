// The switch between the short-line solutions and GeographicLib's general ones.
#include "kv/wen/qel/Wgs84Geodesic.h"

#include <GeographicLib/Geodesic.hpp>

namespace kv::wen::qel::geodesic {
namespace {

// GeographicLib's direct solution, its longitude unrolled as the short-line one's is.
DirectSolution generalDirect(double latitude_deg, double longitude_deg, double azimuth_deg,
                             double distance_m) {
  using GeographicLib::Geodesic;
  DirectSolution solution;
  // Takes the place of all five outputs that the mask below leaves out; GenDirect does not write
  // those, so one variable is enough.
  double unused = 0.0;
  // The false says that distance_m is a length in metres, not an arc in degrees. LONG_UNROLL keeps
  // the end longitude continuous with the start: going east from 179 across the date line gives
  // 181, not -179.
  Geodesic::WGS84().GenDirect(
      latitude_deg, longitude_deg, azimuth_deg, false, distance_m,
      Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::AZIMUTH | Geodesic::LONG_UNROLL,
      solution.latitude_deg, solution.longitude_deg, solution.azimuth_deg, unused, unused, unused,
      unused, unused);
  return solution;
}

}  // namespace

DirectSolution solveDirect(double latitude_deg, double longitude_deg, double azimuth_deg,
                           double distance_m) {
  // An empty result means the short-line solution does not take this case, and the general one
  // answers instead.
  if (const auto shortLine = solveShortDirect(latitude_deg, longitude_deg, azimuth_deg, distance_m))
    return *shortLine;
  return generalDirect(latitude_deg, longitude_deg, azimuth_deg, distance_m);
}

Position solveDirectPosition(double latitude_deg, double longitude_deg, double azimuth_deg,
                             double distance_m) {
  if (const auto shortLine =
          solveShortDirectPosition(latitude_deg, longitude_deg, azimuth_deg, distance_m))
    return *shortLine;
  // The general path has no position-only form here, so the full solution is computed and its
  // azimuth dropped.
  const DirectSolution general =
      generalDirect(latitude_deg, longitude_deg, azimuth_deg, distance_m);
  return {general.latitude_deg, general.longitude_deg};
}

InverseSolution solveInverse(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                             double longitude2_deg) {
  if (const auto shortLine =
          solveShortInverse(latitude1_deg, longitude1_deg, latitude2_deg, longitude2_deg))
    return *shortLine;
  InverseSolution solution;
  // Both azimuths point forward along the line from point 1 to point 2: due north along a meridian
  // gives 0 for departure and arrival, not 180 for the latter.
  GeographicLib::Geodesic::WGS84().Inverse(latitude1_deg, longitude1_deg, latitude2_deg,
                                           longitude2_deg, solution.distance_m,
                                           solution.departure_deg, solution.arrival_deg);
  return solution;
}

}  // namespace kv::wen::qel::geodesic
