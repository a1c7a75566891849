// ribbon-plan end to end, as a failing machine and a careless user would run it: a full disk
// never replaces an existing output by a truncated one, an output never overwrites an input,
// symbolic links are written through, long names work, and temporaries left by killed runs are
// cleared by the next run.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ribbon::cli::test {
namespace {

const char* const kEveryFormat[] = {"route.geojson", "route.kml",       "route.gpx", "route.gpkg",
                                    "route.plan",    "route.waypoints", "route.svg"};

// GeoPackages are written by SQLite, which gives its own reasons for a failed write.
bool isGeoPackage(const std::string& output) { return output.ends_with(".gpkg"); }

// Text that is no route, large enough that the disk has less room left than any route needs.
std::string earlierContent(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "an earlier file, to be kept as it is\n";
  return text;
}

// Runs ribbon-plan into `output` (relative to the folder) over an earlier file there, through
// `wrapper` (a shell command line that ends by running the program), and checks the outcome.
void expectEarlierFileKept(const ScratchFolder& folder, const std::string& output,
                           const std::string& wrapper, std::size_t earlierBytes,
                           const std::string& expectedReason) {
  const std::filesystem::path outputFolder = (folder / output).parent_path();
  const std::string earlier = earlierContent(earlierBytes);
  writeText(folder / output, earlier);
  const std::vector<std::string> before = folderEntries(outputFolder);
  std::vector<std::string> arguments = {"-c", wrapper, RIBBON_PLAN_EXE};
  for (const std::string& argument : coastArguments()) arguments.push_back(argument);
  arguments.insert(arguments.end(), {"-o", output});
  const ToolResult run = runTool("/bin/sh", arguments, folder.path());
  EXPECT_EQ(run.status, 1) << output << "\n" << run.err;
  // The reason ends the message; GeoPackage's comes from SQLite, after the statement it stopped.
  const std::size_t message = run.err.find(output + ": cannot write the file: ");
  const std::string line = message == std::string::npos
                               ? ""
                               : run.err.substr(message, run.err.find('\n', message) - message);
  EXPECT_TRUE(
      line.size() >= expectedReason.size() &&
      line.compare(line.size() - expectedReason.size(), std::string::npos, expectedReason) == 0)
      << output << ": " << run.err;
  EXPECT_TRUE(readText(folder / output) == earlier) << output << ": the earlier file was changed";
  EXPECT_EQ(folderEntries(outputFolder), before) << output << ": files were left behind";
}

TEST(RibbonPlanFullDisk, EveryFormatFailsAndKeepsTheEarlierFile) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root; not tested here";
  ScratchFolder folder;
  const MountedTmpfs disk(folder / "disk", "size=256k");
  if (!disk.mounted()) GTEST_SKIP() << "this machine does not allow mounting: " << disk.reason();
  for (const char* format : kEveryFormat) {
    // 220 KB of the 256 KiB disk taken: less room than the smallest route needs.
    expectEarlierFileKept(
        folder, std::string("disk/") + format, "exec \"$0\" \"$@\"", 220000,
        isGeoPackage(format) ? "database or disk is full" : "No space left on device");
    std::filesystem::remove(folder / "disk" / format);
  }
}

TEST(RibbonPlanFullDisk, AFileSizeLimitFailsEveryFormatAndKeepsTheEarlierFile) {
  // 40 blocks (20 or 40 KiB, as the shell counts them) is below every route; the signal is
  // ignored so that the write fails instead of killing the program.
  ScratchFolder folder;
  for (const char* format : kEveryFormat) {
    expectEarlierFileKept(folder, format, "ulimit -f 40; trap '' XFSZ; exec \"$0\" \"$@\"", 1000,
                          isGeoPackage(format) ? "disk I/O error" : "File too large");
  }
}

TEST(RibbonPlanFullDisk, AnOutputThatFailsAmongSeveralLeavesEveryEarlierFileAsItWas) {
  // 800 blocks (400 or 800 KiB): the coast's SVG and GeoJSON fit, its KML does not. The writers
  // work side by side; the one that fails keeps the others' files from being put in place.
  ScratchFolder folder;
  const std::vector<std::string> outputs = {"route.svg", "route.kml", "route.geojson"};
  const std::string earlier = earlierContent(1000);
  std::vector<std::string> arguments = {"-c", "ulimit -f 800; trap '' XFSZ; exec \"$0\" \"$@\"",
                                        RIBBON_PLAN_EXE};
  for (const std::string& argument : coastArguments()) arguments.push_back(argument);
  for (const std::string& output : outputs) {
    writeText(folder / output, earlier);
    arguments.insert(arguments.end(), {"-o", output});
  }
  const std::vector<std::string> before = folderEntries(folder.path());
  const ToolResult run = runTool("/bin/sh", arguments, folder.path());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("route.kml: cannot write the file: File too large"), std::string::npos)
      << run.err;
  for (const std::string& output : outputs) {
    EXPECT_TRUE(readText(folder / output) == earlier) << output << ": the earlier file was changed";
  }
  EXPECT_EQ(folderEntries(folder.path()), before) << "files were left behind";
}

struct OverwriteRow {
  const char* name;
  std::vector<std::string> arguments;  // TARGET, SETTINGS: copies of the examples in the folder
  std::vector<std::pair<std::string, std::string>> links;  // link -> file, made before the run
  bool hardLinks;
  std::string message;
};

TEST(RibbonPlanOverwrite, AnOutputThatIsAnInputIsRefusedAndNothingIsWritten) {
  const std::vector<OverwriteRow> rows = {
      {"onto the target",
       {"TARGET", "-s", "SETTINGS", "-o", "coast.geojson"},
       {},
       false,
       "coast.geojson: is the target file"},
      {"onto the settings",
       {"TARGET", "-s", "SETTINGS", "-o", "radar.json"},
       {},
       false,
       "radar.json: is the settings file"},
      {"onto a symbolic link to the target",
       {"TARGET", "-s", "SETTINGS", "-o", "route.geojson"},
       {{"route.geojson", "coast.geojson"}},
       false,
       "route.geojson: is the target file"},
      {"onto a hard link to the settings",
       {"TARGET", "-s", "SETTINGS", "-o", "route.json"},
       {{"route.json", "radar.json"}},
       true,
       "route.json: is the settings file"},
      {"onto the target through its folder's other name",
       {"TARGET", "-s", "SETTINGS", "-o", "../same/coast.geojson"},
       {},
       false,
       "../same/coast.geojson: is the target file"},
      {"--all onto the target by feature id",
       {"coast.0.geojson", "-s", "SETTINGS", "--all", "-o", "coast.geojson"},
       {{"coast.0.geojson", "coast.geojson"}},
       false,
       "coast.0.geojson: is the target file"},
  };
  for (const OverwriteRow& row : rows) {
    ScratchFolder scratch;
    const std::filesystem::path folder = scratch / "same";
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(example("sardinia-west-coast.geojson"), folder / "coast.geojson");
    std::filesystem::copy_file(example("radar-aircraft.json"), folder / "radar.json");
    for (const auto& [link, file] : row.links) {
      if (row.hardLinks) {
        std::filesystem::create_hard_link(folder / file, folder / link);
      } else {
        std::filesystem::create_symlink(file, folder / link);
      }
    }
    const std::string target = readText(folder / "coast.geojson");
    const std::string settings = readText(folder / "radar.json");
    const std::vector<std::string> before = folderEntries(folder);
    std::vector<std::string> arguments;
    for (const std::string& argument : row.arguments) {
      arguments.push_back(argument == "TARGET"     ? "coast.geojson"
                          : argument == "SETTINGS" ? "radar.json"
                                                   : argument);
    }
    const ToolResult run = runRibbonPlan(arguments, folder);
    EXPECT_EQ(run.status, 2) << row.name << "\n" << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << row.name << ": " << run.err;
    EXPECT_TRUE(readText(folder / "coast.geojson") == target) << row.name << ": target changed";
    EXPECT_TRUE(readText(folder / "radar.json") == settings) << row.name << ": settings changed";
    EXPECT_EQ(folderEntries(folder), before) << row.name;
  }
}

// --all refuses only the files of features it plans: a link to the target named for a feature
// the layer does not have is not a route's file, and stays as it is.
TEST(RibbonPlanOverwrite, AllLeavesAFileNamedForNoPlannedFeatureAlone) {
  ScratchFolder folder;
  std::filesystem::copy_file(example("drone-road.geojson"), folder / "road.geojson");
  std::filesystem::create_symlink("road.geojson", folder / "road.7.geojson");
  const std::string target = readText(folder / "road.geojson");
  const ToolResult run = runRibbonPlan(
      {"road.geojson", "-s", example("small-drone.json").string(), "--all", "-o", "road.geojson"},
      folder.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "road.7.geojson"));
  EXPECT_TRUE(readText(folder / "road.geojson") == target) << "target changed";
  EXPECT_NE(run.out.find("planned 1 of 1 line features"), std::string::npos) << run.out;
}

struct LinkRow {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // link -> what it points to
  std::string output;                                      // the -o path
  std::string written;  // the regular file that must hold the route afterwards
};

TEST(RibbonPlanLinks, AnOutputLinkStaysAndItsFileIsReplaced) {
  const std::vector<LinkRow> rows = {
      {"link to a file in another folder",
       {{"route.geojson", "store/kept.geojson"}},
       "route.geojson",
       "store/kept.geojson"},
      {"link with an absolute path",
       {{"route.geojson", "ABS:store/kept.geojson"}},
       "route.geojson",
       "store/kept.geojson"},
      {"chain of two links",
       {{"route.geojson", "store/middle.geojson"}, {"store/middle.geojson", "kept.geojson"}},
       "route.geojson",
       "store/kept.geojson"},
      {"dangling link",
       {{"route.geojson", "store/new.geojson"}},
       "route.geojson",
       "store/new.geojson"},
  };
  for (const LinkRow& row : rows) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "store");
    writeText(folder / "store/kept.geojson", "an earlier route");
    for (const auto& [link, pointee] : row.links) {
      const bool absolute = pointee.rfind("ABS:", 0) == 0;
      std::filesystem::create_symlink(
          absolute ? folder / pointee.substr(4) : std::filesystem::path(pointee), folder / link);
    }
    std::vector<std::string> arguments = coastArguments();
    arguments.insert(arguments.end(), {"-o", row.output});
    const ToolResult run = runRibbonPlan(arguments, folder.path());
    ASSERT_EQ(run.status, 0) << row.name << "\n" << run.err;
    for (const auto& [link, pointee] : row.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(folder / link)) << row.name << ": " << link;
    }
    const std::filesystem::path written = folder / row.written;
    EXPECT_FALSE(std::filesystem::is_symlink(written)) << row.name;
    EXPECT_GT(pointCount(readJson(written)), 0) << row.name;
    for (const std::string& name : folderEntries(folder / "store")) {
      EXPECT_EQ(name.find(".ribbon-tmp-"), std::string::npos) << row.name << ": " << name;
    }
  }
}

TEST(RibbonPlanOutputNames, TheLongestNamesTheSystemAllowsAreWritten) {
  ScratchFolder folder;
  const long longest = pathconf(folder.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 20);
  for (const char* extension : {".geojson", ".kml", ".gpkg", ".waypoints"}) {
    const std::string name =
        std::string(static_cast<std::size_t>(longest) - std::string(extension).size(), 'r') +
        extension;
    std::vector<std::string> arguments = coastArguments();
    arguments.insert(arguments.end(), {"-o", name});
    const ToolResult run = runRibbonPlan(arguments, folder.path());
    EXPECT_EQ(run.status, 0) << extension << "\n" << run.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << extension;
  }
  EXPECT_EQ(folderEntries(folder.path()).size(), 4U);
}

TEST(RibbonPlanTemporaries, ARunRemovesThoseOfProcessesThatNoLongerRun) {
  ScratchFolder folder;
  // Pid 99999999 is beyond any system's process ids; this test's own process runs.
  const std::string abandoned = ".ribbon-tmp-99999999-0123456789.kml";
  const std::string abandonedWithoutExtension = ".ribbon-tmp-99999999-abcdefghij";
  const std::string running = ".ribbon-tmp-" + std::to_string(getpid()) + "-0123456789.gpx";
  const std::vector<std::string> unrelated = {".ribbon-tmp-notes.txt", "ribbon-tmp-99999999-x",
                                              ".ribbon-tmp-99999999-short.kml"};
  for (const std::string& name : {abandoned, abandonedWithoutExtension, running}) {
    writeText(folder / name, "part of a route");
  }
  for (const std::string& name : unrelated) writeText(folder / name, "someone else's file");
  std::vector<std::string> arguments = coastArguments();
  arguments.insert(arguments.end(), {"-o", "route.svg"});
  const ToolResult run = runRibbonPlan(arguments, folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> expected = unrelated;
  expected.push_back(running);
  expected.push_back("route.svg");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderEntries(folder.path()), expected);
}

}  // namespace
}  // namespace ribbon::cli::test
