/*
 * Sends two formatted lines through reportDebug and checks the class, number and text that reach
 * the captured GDAL errors.
 */
#include "ribbon/diagnostics/DebugLine.h"

#include "ribbon_test/ErrorCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(DebugLine, SendsTimestampLabelAndBodyAtTheDebugClass) {
  ribbon_test::ErrorCapture capture;
  ribbon::diagnostics::reportDebug("lineCount = %d", 7);
  ribbon::diagnostics::reportDebug("isOdd = %d, tgtJ = %d", 1, -2);

  ASSERT_EQ(capture.errors().size(), 2u);
  for (const ribbon_test::CapturedError& error : capture.errors()) {
    EXPECT_EQ(error.errorClass, CE_Debug);
    EXPECT_EQ(error.number, CPLE_None);
  }
  // Only the length is compared, as the time differs from run to run: 19 characters is a timestamp
  // like 2024/03/05 07:08:09.
  EXPECT_EQ(capture.errors()[0].message.size(),
            19u + std::string(" [Debug] -> lineCount = 7").size());
  EXPECT_EQ(capture.bodies(), (std::vector<std::string>{" [Debug] -> lineCount = 7",
                                                        " [Debug] -> isOdd = 1, tgtJ = -2"}));
}

}  // namespace
