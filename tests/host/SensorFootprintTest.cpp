/*
 * Checks the strip of ground that a tilted sensor beam covers to the sides of the flight path. One
 * table compares the band's edges with computed distances, and a second feeds the constructor
 * beams it must reject and looks for the property names in the message. The last test takes the
 * same route from a Sensor's properties through SensorFootprint::of. A NaN range stands for one
 * that is not set.
 */
#include "kv/wen/msn/SensorFootprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kv::wen::msn::CrossTrackBand;
using kv::wen::msn::Sensor;
using kv::wen::msn::SensorFootprint;

constexpr double noRange = std::numeric_limits<double>::quiet_NaN();

double cotangent(double degrees) { return 1.0 / std::tan(degrees * M_PI / 180.0); }

struct BandCase {
  const char* name;
  double frameXRotation_deg;
  double frameYRotation_deg;
  double fov_deg;
  // Caps the distance along the ground, not the slant range: 5000 at a height of 3000 puts the
  // edge at 5000, where a slant range would end at 4000.
  double maxRange_m;
  double height_m;
  double expectedStart_m;  // positive to the right of the flight direction
  double expectedEnd_m;
};

// Hand-computed: an edge d degrees below the horizon meets the ground h cot(d) to the look side.
TEST(SensorFootprintTest, BandsMatchHandComputedGroundRanges) {
  // A beam pitched at -30 with a width of 20 has edges 20 and 40 degrees below the horizon, so
  // from 3000 m it covers 3000 cot(40) = 3575.3 to 3000 cot(20) = 8242.4. A negative X rotation
  // mirrors this to the left, and 0 counts as right. Past 90 degrees the cotangent turns negative,
  // which moves the edge to the other side.
  const std::vector<BandCase> cases = {
      {"nadir camera at 100 m, 60 degree beam", 0, -90, 60, noRange, 100, -57.735, 57.735},
      {"side-looking radar at 3000 m, 30 degrees down, 20 degree beam", 30, -30, 20, noRange, 3000,
       3575.3, 8242.4},
      {"the same radar looking left", -15, -30, 20, noRange, 3000, -8242.4, -3575.3},
      {"a squint does not turn the beam: only the side counts", 170, -30, 20, noRange, 3000, 3575.3,
       8242.4},
      {"a radar cut short by maxRange", 30, -30, 20, 5000, 3000, 3575.3, 5000},
      {"a beam reaching above the horizon, cut at maxRange", 0, 0, 20, 20000, 3000,
       3000 * cotangent(10), 20000},
      {"a nadir beam of 180 degrees sees out to maxRange both ways", 0, -90, 180, 500, 100, -500,
       500},
      {"a beam past the nadir images the other side", 0, -120, 20, noRange, 1000,
       1000 * cotangent(130), 1000 * cotangent(110)},
      {"a left-looking nadir camera is symmetric", -1, -90, 60, noRange, 100, -57.735, 57.735},
      {"on the ground nothing is imaged", 0, -45, 30, noRange, 0, 0, 0},
      {"below the ground counts as on it", 0, -45, 30, noRange, -20, 0, 0},
  };
  for (const BandCase& row : cases) {
    const SensorFootprint footprint(row.frameXRotation_deg, row.frameYRotation_deg, row.fov_deg,
                                    row.maxRange_m);
    const CrossTrackBand band = footprint.band(row.height_m);
    EXPECT_NEAR(band.start_m, row.expectedStart_m, 0.05) << row.name;
    EXPECT_NEAR(band.end_m, row.expectedEnd_m, 0.05) << row.name;
    // Mirroring to the left swaps the near and far edges, so the order needs its own check.
    EXPECT_LE(band.start_m, band.end_m) << row.name;
  }
}

struct RefusalCase {
  const char* name;
  double frameYRotation_deg;
  double fov_deg;
  double maxRange_m;
  std::vector<std::string> named;  // what the message must name
};

TEST(SensorFootprintTest, BeamsWithoutAFarEdgeOrOutOfRangeAreRefused) {
  // The upper edge lies at the pitch plus half the width: 0 + 10 is above the horizon and -10 + 10
  // exactly on it, where the cotangent has no finite value. Pitched at -200, the beam spans 190 to
  // 210 degrees down, wholly past the horizon behind.
  const std::vector<RefusalCase> cases = {
      {"an edge above the horizon without maxRange",
       0,
       20,
       noRange,
       {"frameYRotation", "fov", "maxRange", "horizon"}},
      {"an edge exactly on the horizon without maxRange",
       -10,
       20,
       noRange,
       {"frameYRotation", "fov", "maxRange"}},
      {"a nadir beam of 180 degrees without maxRange", -90, 180, noRange, {"maxRange"}},
      {"a beam wholly above the horizon", 30, 20, 5000, {"frameYRotation", "fov", "no ground"}},
      {"a beam wholly beyond the horizon behind", -200, 20, 5000, {"frameYRotation", "fov"}},
      {"no beam width", -30, 0, noRange, {"fov"}},
      {"a beam wider than a half circle", -90, 181, noRange, {"fov"}},
      {"a range of 0", -30, 20, 0, {"maxRange"}},
      {"an endless range", -30, 20, std::numeric_limits<double>::infinity(), {"maxRange"}},
      {"a NaN angle", noRange, 20, 5000, {"frameYRotation"}},
  };
  for (const RefusalCase& row : cases) {
    try {
      // The refusal has to come from construction itself, before any height is known.
      SensorFootprint(0.0, row.frameYRotation_deg, row.fov_deg, row.maxRange_m);
      ADD_FAILURE() << row.name << ": accepted";
    } catch (const std::invalid_argument& error) {
      for (const std::string& word : row.named) {
        EXPECT_NE(std::string(error.what()).find(word), std::string::npos)
            << row.name << ": " << error.what();
      }
    }
  }
}

TEST(SensorFootprintTest, ReadsThePayloadsProperties) {
  Sensor radar;
  radar.frameXRotation() = -30.0;
  radar.frameYRotation() = -30.0;
  radar.fov() = 20.0;
  const CrossTrackBand band = SensorFootprint::of(radar).band(3000.0);
  EXPECT_NEAR(band.start_m, -8242.4, 0.05);
  EXPECT_NEAR(band.end_m, -3575.3, 0.05);

  Sensor horizon;
  horizon.fov() = 20.0;  // frameYRotation empty: looking at the horizon
  EXPECT_THROW(SensorFootprint::of(horizon), std::invalid_argument);
  // With a range the same beam is accepted. Its lower edge would meet the ground only at about
  // 17014 m, beyond the range, and the band still ends at 12000.
  horizon.maxRange() = 12000.0;
  EXPECT_NEAR(SensorFootprint::of(horizon).band(3000.0).end_m, 12000.0, 1e-9);

  Sensor noBeam;
  EXPECT_THROW(SensorFootprint::of(noBeam), std::invalid_argument);
}

}  // namespace
