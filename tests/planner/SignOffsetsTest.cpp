/*
 * Checks how computerSignOffsetList lays stripes out on both sides of the target line and when it
 * sets the flag passed by reference. Stripe count, spacing and turning side come from the target,
 * and the offsets are returned in order from one outer side to the other. A count below one is
 * reported as a failure and leaves the flag as it was. The last test ties the list to
 * outermostStripeMultiplier, so the two must change together.
 */
#include "ribbon_test/ErrorCapture.h"
#include "ribbon_test/ObservedPlanner.h"
#include "ribbon_test/PlanningScene.h"

#include "ribbon/StripeOffsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal entry by entry, the sign of a zero included; a NaN matches a NaN.
testing::AssertionResult sameOffsets(const std::vector<double>& actual,
                                     const std::vector<double>& expected) {
  std::ostringstream shown;
  for (const double offset : actual) shown << offset << ' ';
  // Comparing the sizes first keeps the index in the loop below valid for both lists.
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure() << "got [ " << shown.str() << "]";
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // Plain == is true for 0.0 against -0.0 and false for NaN against NaN, so both cases need a
    // check of their own.
    const bool same =
        (std::isnan(actual[i]) && std::isnan(expected[i])) ||
        (actual[i] == expected[i] && std::signbit(actual[i]) == std::signbit(expected[i]));
    if (!same)
      return testing::AssertionFailure() << "entry " << i << " of [ " << shown.str() << "]";
  }
  return testing::AssertionSuccess();
}

TEST(SignOffsets, FromStripeCountSpacingAndTurningSide) {
  struct Row {
    const char* name;
    int stripeCount;
    double spacing_m;
    bool turningRight;
    bool flagBefore;
    std::vector<double> expectedOffsets;
    bool expectedFlag;
  };
  // An odd count runs through 0: n = 5 gives multipliers 2, 1, 0, -1, -2. An even count leaves 0
  // out, so n = 4 gives 2, 1, -1, -2 and the middle gap is two spacings. A single stripe has
  // multiplier 1. The flag becomes true when a positive spacing meets a right turn or a negative
  // one a left turn, and false for the other two pairs; zero and NaN leave it alone. A negative
  // zero comes from 0 * -200 or -1 * 0.
  const Row rows[] = {
      {"n = 1 lies at one spacing, not 0", 1, 300, true, false, {300}, true},
      {"n = 2", 2, 300, true, false, {300, -300}, true},
      {"n = 3", 3, 300, true, false, {300, 0, -300}, true},
      {"n = 4", 4, 250, true, false, {500, 250, -250, -500}, true},
      {"n = 5", 5, 100, true, false, {200, 100, 0, -100, -200}, true},
      {"n = 6", 6, 100, true, false, {300, 200, 100, -100, -200, -300}, true},
      {"n = 7", 7, 100, true, false, {300, 200, 100, 0, -100, -200, -300}, true},
      {"negative spacing gives a negative zero", 3, -200, true, true, {-200, -0.0, 200}, false},
      {"positive spacing, left turn", 2, 300, false, true, {300, -300}, false},
      {"negative spacing, left turn", 2, -300, false, false, {-300, 300}, true},
      {"zero spacing keeps the flag", 4, 0, true, false, {0, 0, -0.0, -0.0}, false},
      {"zero spacing keeps a true flag", 3, 0, false, true, {0, 0, -0.0}, true},
      {"NaN spacing keeps the flag", 3, kNaN, true, false, {kNaN, kNaN, kNaN}, false},
      {"NaN spacing, single stripe", 1, kNaN, false, true, {kNaN}, true},
  };
  for (const Row& row : rows) {
    ribbon_test::ObservedPlanner planner;
    kv::wen::msn::Target target = ribbon_test::makeTarget({}, {.stripeCount = row.stripeCount,
                                                               .routeSpacing_m = row.spacing_m,
                                                               .turningRight = row.turningRight});
    // Where the flag is to be set, it starts with the opposite value, so a missing assignment
    // fails the row.
    bool flag = row.flagBefore;
    ribbon_test::ErrorCapture capture;
    EXPECT_TRUE(sameOffsets(planner.computerSignOffsetList(target, flag), row.expectedOffsets))
        << row.name;
    EXPECT_EQ(flag, row.expectedFlag) << row.name;
    EXPECT_TRUE(capture.errors().empty()) << row.name;
  }
}

TEST(SignOffsets, AStripeCountBelowOneIsOneFailureLineAndAnEmptyList) {
  for (const int stripeCount : {0, -3}) {
    for (const bool flagBefore : {true, false}) {
      ribbon_test::ObservedPlanner planner;
      // With a positive spacing the flag would take the turning side. That side is the opposite of
      // flagBefore here, so setting the flag despite the failure would be noticed.
      kv::wen::msn::Target target = ribbon_test::makeTarget(
          {}, {.stripeCount = stripeCount, .routeSpacing_m = 300, .turningRight = !flagBefore});
      bool flag = flagBefore;
      ribbon_test::ErrorCapture capture;
      EXPECT_TRUE(planner.computerSignOffsetList(target, flag).empty()) << stripeCount;
      EXPECT_EQ(flag, flagBefore) << stripeCount;
      EXPECT_EQ(capture.bodies(),
                std::vector<std::string>{" [Failure] -> stripeCount must greater than 0. in "
                                         "kv::wen::msn::RibbonPlanner::computerSignOffsetList"})
          << stripeCount;
    }
  }
}

// ribbon-plan refuses settings by the outermost stripe's multiplier before it plans: it must be
// the largest offset the plug-in lays out, in spacings, for every count.
TEST(SignOffsets, TheOutermostMultiplierIsTheFarthestStripeThePluginLaysOut) {
  std::vector<int> stripeCounts;
  // Small counts are covered without gaps and the large ones come in odd and even pairs, because
  // the two parities are laid out differently.
  for (int count = 1; count <= 40; ++count) stripeCounts.push_back(count);
  for (const int count : {255, 256, 9999, 10000}) stripeCounts.push_back(count);
  for (const int stripeCount : stripeCounts) {
    ribbon_test::ObservedPlanner planner;
    // With a spacing of -1 each offset is its multiplier with the sign turned, so the absolute
    // values below are whole numbers and can be compared exactly.
    kv::wen::msn::Target target = ribbon_test::makeTarget(
        {}, {.stripeCount = stripeCount, .routeSpacing_m = -1.0, .turningRight = true});
    bool flag = true;
    const std::vector<double> offsets_m = planner.computerSignOffsetList(target, flag);
    ASSERT_EQ(offsets_m.size(), static_cast<std::size_t>(stripeCount)) << stripeCount;
    double farthest_m = 0.0;
    for (const double offset_m : offsets_m) farthest_m = std::max(farthest_m, std::abs(offset_m));
    // Counts 4 and 5, for instance, both reach a multiplier of 2, while a count of 1 gives 1 and
    // not 0.
    EXPECT_EQ(farthest_m, ribbon::outermostStripeMultiplier(stripeCount)) << stripeCount;
  }
}

}  // namespace
