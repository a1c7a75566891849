#include "TargetWalk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ribbon::planner::isOddStripe;
using ribbon::planner::nextTargetIndex;

TEST(TargetWalk, StripesTakeTargetPointsInTurnAndStopAtTheEnds) {
  struct Row {
    const char* name;
    int tgtAll;
    std::vector<int> aimedPerStripe;
    std::vector<std::vector<int>> expectedIndices;
  };
  const Row rows[] = {
      {"more points than target vertices", 3, {5, 4}, {{0, 1, 2, 2, 2}, {2, 1, 0, 0}}},
      {"as many points as target vertices", 3, {3, 3, 3}, {{0, 1, 2}, {2, 1, 0}, {0, 1, 2}}},
      {"a single target vertex", 1, {3, 2}, {{0, 0, 0}, {0, 0}}},
      {"fewer points than target vertices", 5, {2, 3}, {{0, 1}, {2, 1, 0}}},
  };
  for (const Row& row : rows) {
    int tgtJ = 0;
    for (std::size_t stripe = 0; stripe < row.aimedPerStripe.size(); ++stripe) {
      const int isOdd = isOddStripe(static_cast<int>(stripe));
      std::vector<int> indices;
      for (int point = 0; point < row.aimedPerStripe[stripe]; ++point) {
        indices.push_back(tgtJ);
        tgtJ = nextTargetIndex(tgtJ, isOdd, row.tgtAll);
      }
      EXPECT_EQ(indices, row.expectedIndices[stripe]) << row.name << ", stripe " << stripe;
    }
  }
}

TEST(TargetWalk, TheFirstThirdAndFifthStripesWalkForward) {
  EXPECT_EQ((std::vector<int>{isOddStripe(0), isOddStripe(1), isOddStripe(2), isOddStripe(3),
                              isOddStripe(4)}),
            (std::vector<int>{1, 0, 1, 0, 1}));
}

}  // namespace
