/*
 * Runs bodies that throw or return inside trapFailures while an ErrorCapture records what is
 * reported. A body that throws must give an empty result and one debug line naming the operation;
 * a body that returns must give its own result and no line. The capture has to exist before the
 * trapped call, and a fresh one per row keeps the counts apart.
 */
#include "ribbon/diagnostics/FailureTrap.h"

#include "ribbon_test/ErrorCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ribbon::diagnostics::trapFailures;

// To the trap this is plain text, printed after "in" at the end of the line.
constexpr const char* kOperation = "kv::wen::msn::RibbonPlanner::computerSignOffsetList";

// Has no base class, so a handler for std::exception does not catch it.
struct NotAStandardException {};

TEST(FailureTrap, TurnsEachKindOfExceptionIntoOneLineAndAnEmptyResult) {
  struct Row {
    const char* name;
    std::function<void()> fail;
    const char* expectedBody;
  };
  const Row rows[] = {
      {"invalid argument", [] { throw std::invalid_argument("stripeCount must greater than 0."); },
       " [Failure] -> stripeCount must greater than 0. in "
       "kv::wen::msn::RibbonPlanner::computerSignOffsetList"},
      {"out of range", [] { throw std::out_of_range("invalid vector subscript"); },
       " [Failure] -> invalid vector subscript in "
       "kv::wen::msn::RibbonPlanner::computerSignOffsetList"},
      {"format directives in the text are printed as they stand",
       [] { throw std::runtime_error("bad %d and %s"); },
       " [Failure] -> bad %d and %s in kv::wen::msn::RibbonPlanner::computerSignOffsetList"},
      {"an exception outside the standard hierarchy", [] { throw NotAStandardException{}; },
       " [Fatal] -> Unknown exception in kv::wen::msn::RibbonPlanner::computerSignOffsetList"},
      {"an integer", [] { throw 42; },
       " [Fatal] -> Unknown exception in kv::wen::msn::RibbonPlanner::computerSignOffsetList"},
  };
  for (const Row& row : rows) {
    ribbon_test::ErrorCapture capture;
    const std::vector<double> result = trapFailures(kOperation, [&] {
      // These two values are there to be lost: a result that still held them would show that
      // partial work gets out.
      std::vector<double> partial{1.0, 2.0};
      row.fail();
      return partial;
    });
    EXPECT_TRUE(result.empty()) << row.name;
    ASSERT_EQ(capture.errors().size(), 1u) << row.name;
    // Both the [Failure] and the [Fatal] lines are sent at the debug class; the label alone tells
    // them apart.
    EXPECT_EQ(capture.errors()[0].errorClass, CE_Debug) << row.name;
    EXPECT_EQ(capture.errors()[0].number, CPLE_None) << row.name;
    EXPECT_EQ(capture.bodies()[0], row.expectedBody) << row.name;
  }
}

TEST(FailureTrap, PassesTheBodysResultThroughSilently) {
  ribbon_test::ErrorCapture capture;
  const std::vector<double> result =
      trapFailures(kOperation, [] { return std::vector<double>{3.0}; });
  EXPECT_EQ(result, std::vector<double>{3.0});
  EXPECT_TRUE(capture.errors().empty());
}

TEST(FailureTrap, ANestedFailureIsReportedOnceUnderTheInnerName) {
  ribbon_test::ErrorCapture capture;
  const std::vector<int> outer = trapFailures("outer", [] {
    // The return type is written out because a lambda that only throws would be deduced to return
    // void.
    const std::vector<int> inner = trapFailures(
        "inner", []() -> std::vector<int> { throw std::length_error("vector too long"); });
    // The inner failure arrives as an empty vector, not as an exception, so the outer body runs on
    // and returns {0, 5}.
    return std::vector<int>{static_cast<int>(inner.size()), 5};
  });
  EXPECT_EQ(outer, (std::vector<int>{0, 5}));
  EXPECT_EQ(capture.bodies(), std::vector<std::string>{" [Failure] -> vector too long in inner"});
}

}  // namespace
