/*
 * Checks that elementAt returns the element at an index inside the list, and throws
 * std::out_of_range with one fixed text for an index on either side of it.
 */
#include "CheckedAccess.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(CheckedAccess, OutsideTheListFailsWithTheSameTextEverywhere) {
  const std::vector<int> list{4, 5};
  EXPECT_EQ(ribbon::planner::elementAt(list, 0), 4);
  EXPECT_EQ(ribbon::planner::elementAt(list, 1), 5);
  // Two elements make 0 and 1 the valid indexes, so 2 is the first one past the end.
  for (const std::ptrdiff_t outside : {std::ptrdiff_t{-2}, std::ptrdiff_t{-1}, std::ptrdiff_t{2}}) {
    try {
      ribbon::planner::elementAt(list, outside);
      ADD_FAILURE() << outside << " was accepted";
    } catch (const std::out_of_range& failure) {
      EXPECT_EQ(std::string(failure.what()), "invalid vector subscript") << outside;
    }
  }
  // An empty list has no valid index, so even 0 throws.
  EXPECT_THROW(ribbon::planner::elementAt(std::vector<int>{}, 0), std::out_of_range);
}

}  // namespace
