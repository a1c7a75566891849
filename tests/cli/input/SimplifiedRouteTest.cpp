// --simplify judged by the routes it flies: planned through the plug-in as ribbon-plan plans
// them (FlownRoute.h: 4 stripes 500 m apart, orbit 200 m, minimum turn angle 60 degrees), over
// tolerances from 0 to 5 km, on the bundled coast and on generated ones, against the classic
// Douglas-Peucker, which keeps the sharpest vertices and drops the gentle ones around them.
#include "CoastLine.h"
#include "DouglasPeucker.h"
#include "FlownRoute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::wen::qel::Coordinate;

TEST(SimplifiedRoute,
     FliesNoMoreLoopsThanDouglasPeuckerAndNeitherMoreLoopsNorFartherAsTheToleranceGrows) {
  struct Line {
    const char* name;
    std::vector<Coordinate> vertices;
  };
  const std::vector<Line> lines = {
      {"the bundled coast", ribbon::reference::bundledCoast()},
      {"a generated coast", ribbon::reference::coastLine(3000, 3)},
      {"another generated coast", ribbon::reference::coastLine(3000, 8)}};
  const double tolerances_m[] = {0,   50,  100,  150,  200,  250,  300,  400, 500,
                                 600, 800, 1000, 1500, 2000, 3000, 4000, 5000};
  const std::string settings = ribbon::reference::comparisonSettings();
  int loops = 0;
  int referenceLoops = 0;
  for (const Line& line : lines) {
    int previousLoops = 0;
    double previousLength_m = 0.0;
    for (const double tolerance_m : tolerances_m) {
      SCOPED_TRACE(std::string(line.name) + " within " + std::to_string(tolerance_m) + " m");
      const ribbon::reference::FlownRoute flown =
          ribbon::reference::flyLine(RIBBON_PLUGIN_LIBRARY, settings, line.vertices, tolerance_m);
      const ribbon::reference::FlownRoute reference = ribbon::reference::flyLine(
          RIBBON_PLUGIN_LIBRARY, settings,
          ribbon::reference::douglasPeucker(line.vertices, tolerance_m), 0.0);
      EXPECT_LE(flown.preturnLoops, reference.preturnLoops);
      if (tolerance_m > 0.0) {
        EXPECT_LE(flown.preturnLoops, previousLoops);
        EXPECT_LE(flown.length_m, previousLength_m + 1.0);
      }
      previousLoops = flown.preturnLoops;
      previousLength_m = flown.length_m;
      loops += flown.preturnLoops;
      referenceLoops += reference.preturnLoops;
    }
  }
  EXPECT_LT(loops, referenceLoops);
}

}  // namespace
