// ribbon-plan --timings: the phases of a run with their wall-clock and CPU seconds on stderr,
// a line per writer, the whole run last; the summary on stdout stays as it is.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ribbon::cli::test {
namespace {

struct PhaseLine {
  std::string name;
  double wall_s = -1.0;
  double cpu_s = -1.0;
};

// The phase lines of the table that follows `title` on stderr.
std::vector<PhaseLine> phaseLines(const std::string& err, const std::string& title) {
  std::vector<PhaseLine> phases;
  // The newline after the title makes the match exact: "timings:" is not found in the longer title
  // used for --all.
  const std::size_t at = err.find(title + "\n");
  if (at == std::string::npos) return phases;
  std::istringstream lines(err.substr(at + title.size() + 1));
  std::string line;
  std::getline(lines, line);  // the column heads
  // Rows are indented by two spaces; the first line that is not ends the table.
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
    // Cut from the right, because names can hold spaces, as in "write route.geojson". For "  read
    // 0.01  0.02" cpuAt is 13, wallEnd 11, wallAt 7 and nameEnd 5.
    const std::size_t cpuAt = line.find_last_of(' ');
    const std::size_t wallEnd = line.find_last_not_of(' ', cpuAt);
    const std::size_t wallAt = line.find_last_of(' ', wallEnd);
    const std::size_t nameEnd = line.find_last_not_of(' ', wallAt);
    PhaseLine phase;
    // The name runs from index 2 through nameEnd, which is nameEnd - 1 characters: 4 for "read"
    // above.
    phase.name = line.substr(2, nameEnd - 1);
    phase.wall_s = std::stod(line.substr(wallAt + 1, wallEnd - wallAt));
    phase.cpu_s = std::stod(line.substr(cpuAt + 1));
    phases.push_back(phase);
  }
  return phases;
}

// Runs the tool once per row with --timings and compares the phase names, in order, with the row's
// list, so a missing, extra or repeated line fails. For a single route the wall-clock times are
// also checked against the total.
TEST(RibbonPlanTimings, EveryPhaseAndEachWriterAreTimedOnStderr) {
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    const char* title;
    std::vector<std::string> phases;  // in order, the whole run's "total" last
  };
  const std::vector<std::string> planning = {"read",     "plan",    "route",  "stripes",
                                             "coverage", "mission", "summary"};
  const auto with = [&](const std::vector<std::string>& more) {
    std::vector<std::string> phases = planning;
    phases.insert(phases.end(), more.begin(), more.end());
    phases.push_back("total");
    return phases;
  };
  // Two features, so that the --all row shows their times merged into one line per phase instead
  // of a line each.
  const std::string roads = R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "id": 3, "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[8.641, 39.9125], [8.6476, 39.9179], [8.6569, 39.9207]]}},
    {"type": "Feature", "id": 7, "properties": {}, "geometry": {"type": "LineString",
      "coordinates": [[8.70, 39.90], [8.71, 39.905], [8.72, 39.907]]}}]})";
  // A writer is named by its file name without the folder, so out/route.svg is expected as "write
  // route.svg".
  const Row rows[] = {
      {"a dry run writes nothing", coastArguments({"--dry-run"}), "timings:", with({})},
      {"each output is a writer of its own",
       coastArguments({"-o", "route.geojson", "-o", "route.plan", "-o", "out/route.svg"}),
       "timings:", with({"write route.geojson", "write route.plan", "write route.svg"})},
      {"every feature of --all adds to the same phases",
       {"roads.geojson", "-s", example("small-drone.json").string(), "--all", "-o", "route.geojson",
        "-j", "2"},
       "timings, each phase summed over the features:",
       {"read", "plan", "route", "stripes", "coverage", "mission", "summary", "write route.geojson",
        "total"}},
  };
  for (const Row& row : rows) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "out");
    writeText(folder / "roads.geojson", roads);
    std::vector<std::string> arguments = row.arguments;
    arguments.push_back("--timings");
    const ToolResult run = runRibbonPlan(arguments, folder.path());
    ASSERT_EQ(run.status, 0) << row.name << "\n" << run.err;
    EXPECT_EQ(run.out.find("timings"), std::string::npos) << row.name << ": not on stdout";
    const std::vector<PhaseLine> phases = phaseLines(run.err, row.title);
    std::vector<std::string> names;
    for (const PhaseLine& phase : phases) names.push_back(phase.name);
    EXPECT_EQ(names, row.phases) << row.name << "\n" << run.err;
    for (const PhaseLine& phase : phases) {
      EXPECT_GE(phase.wall_s, 0.0) << row.name << ": " << phase.name;
      EXPECT_GE(phase.cpu_s, 0.0) << row.name << ": " << phase.name;
    }
    // Sums over several features can exceed the elapsed time when features overlap, so only a
    // single route is checked. An empty list has no back() to read.
    if (std::string(row.title) != "timings:" || phases.empty()) continue;
    // One route: the phases before the writers run one after another, within the whole run,
    // but for the coverage, measured beside the mission and the summary.
    double sequential_s = 0.0;
    double coverage_s = 0.0;
    double besideCoverage_s = 0.0;
    for (const PhaseLine& phase : phases) {
      if (phase.name == "coverage") {
        coverage_s = phase.wall_s;
      } else if (phase.name == "mission" || phase.name == "summary") {
        besideCoverage_s += phase.wall_s;
      } else if (phase.name != "total" && phase.name.rfind("write ", 0) != 0) {
        sequential_s += phase.wall_s;
      }
    }
    // Only the longer of the two parallel strands counts towards elapsed time: with coverage 0.5
    // s, mission 0.2 s and summary 0.1 s this adds 0.5 s, not 0.8 s.
    sequential_s += std::max(coverage_s, besideCoverage_s);
    // The last line is the total, as the names check expects. Writers are left out of the sum, so
    // it is a lower bound on the total; 2 ms are allowed for small differences between the
    // figures.
    EXPECT_LE(sequential_s, phases.back().wall_s + 0.002) << row.name << "\n" << run.err;
  }
}

TEST(RibbonPlanTimings, WithoutTheOptionNothingIsTimed) {
  ScratchFolder folder;
  const ToolResult run = runRibbonPlan(coastArguments({"--dry-run"}), folder.path());
  // A failed run could lack the word for another reason, so success is required first.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("timings"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace ribbon::cli::test
