/*
 * Forwards each measure to one of two solvers and keeps no state. Arguments go latitude first
 * throughout; only the Coordinate overload has to reorder them.
 */
#include "base/Geodesy.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geodesic.hpp>

namespace ribbon::cli::geodesy {

namespace host = kv::wen::qel::geodesic;

double equatorialRadius_m() { return GeographicLib::Constants::WGS84_a(); }

double flattening() { return GeographicLib::Constants::WGS84_f(); }

double exactDistance_m(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                       double longitude2_deg) {
  double distance_m = 0.0;
  // Inverse writes the length in metres through its last argument; what it returns is the arc
  // length in degrees, which is not wanted here.
  GeographicLib::Geodesic::WGS84().Inverse(latitude1_deg, longitude1_deg, latitude2_deg,
                                           longitude2_deg, distance_m);
  return distance_m;
}

double exactDistance_m(const kv::wen::qel::Coordinate& from, const kv::wen::qel::Coordinate& to) {
  // A Coordinate with x = 10 and y = 50 goes in as latitude 50, longitude 10.
  return exactDistance_m(from.y, from.x, to.y, to.x);
}

Leg shortLineLeg(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                 double longitude2_deg) {
  return host::solveInverse(latitude1_deg, longitude1_deg, latitude2_deg, longitude2_deg);
}

double shortLineDistance_m(double latitude1_deg, double longitude1_deg, double latitude2_deg,
                           double longitude2_deg) {
  // Solves the whole leg and drops the azimuths, so a caller needing both should call shortLineLeg
  // once.
  return shortLineLeg(latitude1_deg, longitude1_deg, latitude2_deg, longitude2_deg).distance_m;
}

Destination shortLineDestination(double latitude_deg, double longitude_deg, double azimuth_deg,
                                 double distance_m) {
  return host::solveDirect(latitude_deg, longitude_deg, azimuth_deg, distance_m);
}

}  // namespace ribbon::cli::geodesy
