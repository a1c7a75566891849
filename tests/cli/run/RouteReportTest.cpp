// RouteReport: the texts a run prints for a feature: its failure with the plug-in's other failure
// lines, its warnings, what -v shows, and the summary's title.
#include "run/RouteReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

// The plug-in's lines share the class CE_Debug whatever their severity, which stands only in the
// text as [Debug], [Failure] or [Fatal]. The GDAL error is the reverse: its class is CE_Failure
// and its text has no such mark. Together they check that a failure is recognised either way.
const DiagnosticLine debugLine{CE_Debug, "2026/01/01 00:00:00 [Debug] -> lineCount = 3"};
const DiagnosticLine failureLine{CE_Debug, "2026/01/01 00:00:00 [Failure] -> planSerialRoute"};
const DiagnosticLine fatalLine{CE_Debug, "2026/01/01 00:00:00 [Fatal] -> planNormalRoute"};
const DiagnosticLine gdalError{CE_Failure, "cannot open dem.tif"};

// Just the first failure line is compared with the message. If the message contains it, that line
// is dropped; each later failure line is listed, even one the message repeats.
TEST(RouteReport, AFailureListsThePlugInsFailureLinesItDoesNotAlreadyHold) {
  struct Row {
    const char* name;
    std::string message;
    std::vector<DiagnosticLine> diagnostics;
    std::string where;
    std::string text;
  };
  // Built from failureLine's own text, so the message holds that line exactly. In the row that
  // puts fatalLine first, the first failure line is not in the message, so both lines are listed.
  const std::string quoted = "planning failed: " + failureLine.text;
  const Row rows[] = {
      {"no lines", "planning failed: boom", {}, "", "ribbon-plan: planning failed: boom\n"},
      {"the first failure line is the message's: not repeated",
       quoted,
       {debugLine, failureLine, fatalLine},
       "",
       "ribbon-plan: " + quoted + "\n  " + fatalLine.text + "\n"},
      {"a first failure line the message lacks is listed",
       "planning failed: an unknown exception left the planner",
       {failureLine, gdalError},
       "feature 7: ",
       "ribbon-plan: feature 7: planning failed: an unknown exception left the planner\n  " +
           failureLine.text + "\n  " + gdalError.text + "\n"},
      {"a later line the message holds is still listed",
       quoted,
       {fatalLine, failureLine},
       "",
       "ribbon-plan: " + quoted + "\n  " + fatalLine.text + "\n  " + failureLine.text + "\n"},
      {"debug lines are left out",
       "planning failed: x",
       {debugLine},
       "",
       "ribbon-plan: planning failed: x\n"},
  };
  for (const Row& row : rows) {
    FeatureResult result;
    result.status = ExitStatus::planningFailed;
    result.message = row.message;
    result.diagnostics = row.diagnostics;
    // The place, such as "feature 7: ", goes between the program's name and the message, and the
    // listed lines below are indented by two spaces without it.
    EXPECT_EQ(failureText(result, row.where), row.text) << row.name;
  }
}

// Unlike the failure text, this one keeps the debug lines. While consoleTrace is unset no line is
// added for it; once set, it comes last and gets the line break it lacks.
TEST(RouteReport, VerboseTextIsEveryDiagnosticLineThenTheConsoleTraceEachAfterThePrefix) {
  FeatureResult result;
  result.diagnostics = {debugLine, failureLine};
  EXPECT_EQ(diagnosticsText(result, "[feature 2] "),
            "[feature 2] " + debugLine.text + "\n[feature 2] " + failureLine.text + "\n");
  result.consoleTrace = "preTurnSide: 1";
  EXPECT_EQ(diagnosticsText(result, ""),
            debugLine.text + "\n" + failureLine.text + "\npreTurnSide: 1\n");
}

TEST(RouteReport, WarningsAreOneLineEachAfterWhere) {
  PlannedRoute route;
  // A route without warnings gives no text at all, not a bare prefix.
  EXPECT_EQ(warningText(route, "feature 3: "), "");
  route.warnings = {"home is 12.0 km from the route's start", "mission items: 600 (limit 500)"};
  EXPECT_EQ(warningText(route, "feature 3: "),
            "ribbon-plan: feature 3: warning: home is 12.0 km from the route's start\n"
            "ribbon-plan: feature 3: warning: mission items: 600 (limit 500)\n");
}

TEST(RouteReport, TheTitleNamesTheTargetFileAndWithAllTheFeature) {
  RunOptions options;
  options.target = "/data/lines/coast.geojson";
  PlannedRoute route;
  // The feature id is set before the first check, so the title leaves it out because `all` is off,
  // not because it is missing. The folder is dropped from the target's path and the extension
  // stays.
  route.featureId = 17;
  EXPECT_EQ(summaryTitle(options, route), "ribbon route over coast.geojson");
  options.all = true;
  EXPECT_EQ(summaryTitle(options, route), "ribbon route over coast.geojson, feature 17");
}

}  // namespace
}  // namespace ribbon::cli
