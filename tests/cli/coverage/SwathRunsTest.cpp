// Where the swaths' straight runs begin: a new stripe, a leg that does not begin where the one
// before ended, or a turn of more than 30 degrees from the run's first leg.
#include "coverage/Swaths.h"

#include <gtest/gtest.h>
#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

struct Leg {
  int stripe;
  double azimuth_deg;
  bool joined;  // begins where the leg before ends
};

// Legs of 100 m from (longitude_deg, 40 N), each at its azimuth.
std::vector<Swath> swathsOf(const std::vector<Leg>& legs, double longitude_deg) {
  std::vector<Swath> swaths;
  Coordinate at;
  at.x = longitude_deg;
  at.y = 40.0;
  for (const Leg& leg : legs) {
    if (!leg.joined) at.y += 0.01;
    Swath swath;
    swath.stripe = leg.stripe;
    swath.legStart = at;
    double latitude = 0.0, longitude = 0.0;
    GeographicLib::Geodesic::WGS84().Direct(at.y, at.x, leg.azimuth_deg, 100.0, latitude,
                                            longitude);
    at.x = std::remainder(longitude, 360.0);
    at.y = latitude;
    swath.legEnd = at;
    swaths.push_back(swath);
  }
  return swaths;
}

TEST(SwathRuns, BeginWhereTheStripeChangesTheLegsPartOrTheyTurnMoreThan30Degrees) {
  struct Row {
    std::string name;
    std::vector<Leg> legs;
    std::vector<std::size_t> firstLegs;  // of each run
    double longitude_deg = 8.0;
  };
  const std::vector<Row> rows = {
      {"straight", {{0, 90, true}, {0, 90, true}, {0, 90, true}}, {0}},
      {"a wiggle within 30 degrees either way",
       {{0, 90, true}, {0, 115, true}, {0, 65, true}, {0, 119, true}},
       {0}},
      {"a bend of 40 degrees", {{0, 90, true}, {0, 90, true}, {0, 130, true}}, {0, 2}},
      {"a slow turn, 10 degrees a leg, measured from the run's first leg",
       {{0, 0, true}, {0, 10, true}, {0, 20, true}, {0, 30, true}, {0, 40, true}, {0, 50, true}},
       {0, 4}},
      {"across north", {{0, 350, true}, {0, 10, true}, {0, 15, true}}, {0}},
      {"the next stripe", {{0, 90, true}, {0, 90, true}, {1, 90, true}, {1, 90, true}}, {0, 2}},
      {"a loop between", {{0, 90, true}, {0, 90, false}, {0, 90, true}}, {0, 1}},
      {"across the antimeridian", {{0, 90, true}, {0, 90, true}, {0, 90, true}}, {0}, 179.9985},
  };
  for (const Row& row : rows) {
    const std::vector<Swath> swaths = swathsOf(row.legs, row.longitude_deg);
    const std::vector<SwathRun> runs = swathRuns(swaths);
    std::vector<std::size_t> firstLegs;
    std::size_t next = 0;
    for (const SwathRun& run : runs) {
      firstLegs.push_back(run.first);
      EXPECT_EQ(run.first, next) << row.name << ": runs follow each other";
      EXPECT_LT(run.first, run.last) << row.name;
      for (std::size_t k = run.first; k < run.last; ++k) {
        EXPECT_EQ(swaths[k].stripe, run.stripe) << row.name;
      }
      next = run.last;
    }
    EXPECT_EQ(next, swaths.size()) << row.name << ": every leg in a run";
    EXPECT_EQ(firstLegs, row.firstLegs) << row.name;
  }
}

}  // namespace
}  // namespace ribbon::cli
