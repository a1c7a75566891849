// Target lines that cannot be flown are refused by preProgress (and rebuild) with a message
// saying what is wrong and at which vertex.
#include "StripeTestSupport.h"

#include <kv/wen/msn/Progress.h>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace stripe_test {
namespace {

using kv::wen::msn::ProgressFunc;

// Sets x and y only, in degrees; the "heights and times missing" row below relies on the rest
// being left at their defaults.
Coordinate at(double lon, double lat) {
  Coordinate c;
  c.x = lon;
  c.y = lat;
  return c;
}

TEST(TargetValidation, LinesThatCannotBeFlownAreRefusedSayingWhereAndWhy) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    std::vector<Coordinate> line;
    const char* message;
  };
  // Vertex numbers in the messages count from 0, so a NaN in the fourth vertex is reported as
  // vertex 3. In the millimetre row, 0.000000005 degrees of latitude is about 0.56 mm.
  const Row rows[] = {
      {"no vertices", {}, "target line has no vertices"},
      {"one vertex", {at(7.0, 45.0)}, "target line has only vertex 0"},
      {"all at one point",
       {at(7.0, 45.0), at(7.0, 45.0), at(7.0, 45.0)},
       "target line vertices 0 to 2 all lie at one point"},
      {"within a millimetre",
       {at(7.0, 45.0), at(7.0, 45.000000005)},
       "target line vertices 0 to 1 all lie at one point"},
      {"longitude not a number",
       {at(7.0, 45.0), at(7.01, 45.0), at(7.02, 45.0), at(nan, 45.0)},
       "target line vertex 3 has a non-finite longitude"},
      {"infinite latitude",
       {at(7.0, 45.0), at(7.01, infinity)},
       "target line vertex 1 has a non-finite latitude"},
      {"beyond the north pole",
       {at(7.0, 45.0), at(7.01, 45.0), at(7.02, 91.5)},
       "target line vertex 2 has latitude 91.5, beyond the poles"},
      {"beyond the south pole",
       {at(7.0, -90.25), at(7.01, 45.0)},
       "target line vertex 0 has latitude -90.25, beyond the poles"},
  };
  for (const Row& row : rows) {
    RibbonTracker tracker;
    tracker.signOffset() = 100.0;
    Target target = targetOf(row.line);
    // rebuild gets the target without a successful preProgress before it, so it has to refuse the
    // line by itself.
    for (const char* call : {"preProgress", "rebuild"}) {
      try {
        if (std::string(call) == "preProgress") {
          tracker.preProgress(target, ProgressFunc());
        } else {
          tracker.rebuild(target, ProgressFunc());
        }
        // Reached only when the call returned normally; the failure is non-fatal, so the remaining
        // calls and rows still run.
        ADD_FAILURE() << row.name << ", " << call << ": no exception";
      } catch (const std::invalid_argument& error) {
        // Matches a substring, so the message may carry more text around the expected part.
        EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos)
            << row.name << ", " << call << ": " << error.what();
      }
    }
    // Neither refused call may leave features behind in the result.
    EXPECT_TRUE(tracker.result().features().empty()) << row.name;
  }
}

TEST(TargetValidation, UnusualButFlyableLinesAreAccepted) {
  struct Row {
    const char* name;
    std::vector<Coordinate> line;
  };
  // Less 360, longitudes 539.99 and 540.01 are 179.99 and 180.01, so that line crosses the
  // antimeridian. At latitude 90 every longitude names the same point. The repeated vertex is
  // accepted because the third one differs, unlike the all-at-one-point row above.
  const Row rows[] = {
      {"longitudes past 180", {at(539.99, 10.0), at(540.01, 10.0)}},
      {"starting at the north pole", {at(0.0, 90.0), at(20.0, 89.99)}},
      {"a repeat between distinct vertices", {at(7.0, 45.0), at(7.0, 45.0), at(7.01, 45.0)}},
      {"heights and times missing", {at(7.0, 45.0), at(7.01, 45.01)}},
  };
  for (const Row& row : rows) {
    RibbonTracker tracker;
    tracker.signOffset() = 100.0;
    Target target = targetOf(row.line);
    // The assignment inside the macro carries the prepared target on to rebuild.
    EXPECT_NO_THROW(target = tracker.preProgress(target, ProgressFunc())) << row.name;
    EXPECT_NO_THROW(tracker.rebuild(target, ProgressFunc())) << row.name;
  }
}

}  // namespace
}  // namespace stripe_test
