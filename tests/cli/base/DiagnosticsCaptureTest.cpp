// DiagnosticsCapture: a quiet capture keeps what a failure report needs and drops the rest.
#include "base/DiagnosticsCapture.h"

#include <cpl_error.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

// Sends the same four messages on each call, so two results can be compared by index. The texts
// are copied out because the capture ends with the function.
std::vector<std::string> captured(bool keepDebugLines) {
  DiagnosticsCapture capture(keepDebugLines);
  CPLError(CE_Debug, CPLE_None, "2026/01/01 00:00:00 [Debug] -> dot %d", 1);
  // Raised with the same class and number as the dot line, so only the text tells a failure from a
  // line that a quiet capture drops.
  CPLError(CE_Debug, CPLE_None, "2026/01/01 00:00:00 [Failure] -> no stripe in planSerialRoute");
  CPLError(CE_Warning, CPLE_AppDefined, "a driver's warning");
  CPLError(CE_Debug, CPLE_None, "2026/01/01 00:00:00 [Fatal] -> Unknown exception in replan");
  std::vector<std::string> texts;
  for (const DiagnosticLine& line : capture.lines()) texts.push_back(line.text);
  return texts;
}

TEST(DiagnosticsCapture, AQuietCaptureKeepsFailuresAndWarningsOnly) {
  const std::vector<std::string> all = captured(true);
  // Stops the test on a wrong count, before all[0] to all[3] are read.
  ASSERT_EQ(all.size(), 4U);
  EXPECT_EQ(all[0], "2026/01/01 00:00:00 [Debug] -> dot 1");
  const std::vector<std::string> quiet = captured(false);
  EXPECT_EQ(quiet, (std::vector<std::string>{all[1], all[2], all[3]}));
}

}  // namespace
}  // namespace ribbon::cli
