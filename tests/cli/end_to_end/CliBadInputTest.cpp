// ribbon-plan end to end: every kind of bad input ends with one clear line naming the file,
// feature or key and exit status 2, and every planning failure (through a misbehaving stand-in
// plug-in) with the plug-in's message and status 1; in both cases no output: no new file, no
// temporary file left behind, and an existing output file untouched.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>

namespace ribbon::cli::test {
namespace {

// One case of the table as plain data. The test creates the row's files in a folder of its own,
// turns the placeholder arguments into real paths, adds three outputs, runs the tool once and
// compares its exit status and error text with the last two fields. A new kind of bad input
// therefore needs a new row and no new code, unless it needs a placeholder or a file type that the
// loop does not yet handle.
struct BadInputRow {
  const char* name;
  // Pairs of file name and content. The content "FIFO", matched exactly, makes a named pipe
  // instead of a text file. The names keep.geojson, new.svg and new.plan belong to the test
  // itself: the first is written after these files, the other two must not exist before the run.
  std::vector<std::pair<std::string, std::string>> files;  // written into the run's folder first
  // Placeholders count only when they are the whole argument. FAKE and NOT_A_PLUGIN name the two
  // test libraries, and an entry starting with ENV: becomes an environment setting and never
  // reaches the command line.
  std::vector<std::string> arguments;  // COAST and RADAR stand for the bundled examples
  int status;
  std::string message;
};

// Wraps a geometry in a collection of one feature, the one that the expected messages call feature
// 0. The text is pasted in unchecked, so it must be a complete JSON object; points, multi-lines
// and polygons go through here as well as lines.
std::string lineFile(const std::string& geometry) {
  // The line break inside the raw string becomes part of the file. It falls between two JSON
  // tokens, where white space has no meaning.
  return R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {},
    "geometry": )" +
         geometry + "}]}";
}

// Settings that lack target.relativeHeight, the key the short.json row expects to be named. Keep
// the other keys in place: if a second required key were missing, the tool might name that one
// instead and the row would fail.
const std::string radarWithoutHeight = R"({
  "vehicle": {"model": "KvAir", "orbitRadius": 1500, "minTurnAngle": 100, "cruiseSpeed": 80},
  "target": {"stripeCount": 3, "routeSpacing": 2000}
})";

// Several rows probe a limit one step past its edge, so a check loosened by one makes them fail:
// stripe counts 0 and 10001 against 1 to 10000, 9 mission items against a least of 10, an offset
// of 500001 against 500000, and a 17th opening bracket against 16 levels. The expected 150000000 m
// for the outermost stripe is half of 300 stripes times 1000000 m, while a single stripe lies the
// whole spacing away, so -600000 gives 600000 m.
const std::vector<BadInputRow>& badInputs() {
  // Built once, on the first call from the test body, when radarWithoutHeight already exists.
  // Callers get a reference, which stays valid until the program ends and spares a copy of the
  // rows, two of which hold strings of 100000 brackets or more.
  static const std::vector<BadInputRow> rows = {
      {"missing target file",
       {},
       {"nothere.geojson", "-s", "RADAR"},
       2,
       "nothere.geojson: no such file"},
      {"unreadable target file",
       {{"junk.geojson", "this is not GeoJSON"}},
       {"junk.geojson", "-s", "RADAR"},
       2,
       "junk.geojson: cannot read it as vector data"},
      {"no line feature",
       {{"points.geojson", lineFile(R"({"type": "Point", "coordinates": [8, 39]})")}},
       {"points.geojson", "-s", "RADAR"},
       2,
       "points.geojson: no line feature"},
      {"one distinct vertex",
       {{"one.geojson",
         lineFile(R"({"type": "LineString", "coordinates": [[8, 39], [8, 39], [8, 39]]})")}},
       {"one.geojson", "-s", "RADAR"},
       2,
       "feature 0: the line has fewer than two distinct vertices"},
      {"latitude out of range",
       {{"far.geojson", lineFile(R"({"type": "LineString", "coordinates": [[8, 39], [8, 95]]})")}},
       {"far.geojson", "-s", "RADAR"},
       2,
       "vertex 1 has latitude 95, outside [-90, 90]"},
      {"longitude out of range",
       {{"far.geojson",
         lineFile(R"({"type": "LineString", "coordinates": [[8, 39], [200, 39]]})")}},
       {"far.geojson", "-s", "RADAR"},
       2,
       "vertex 1 has longitude 200, outside [-180, 180]"},
      {"multi-line of two parts",
       {{"multi.geojson", lineFile(R"({"type": "MultiLineString", "coordinates":
           [[[8, 39], [8.1, 39]], [[8, 39.1], [8.1, 39.1]]]})")}},
       {"multi.geojson", "-s", "RADAR"},
       2,
       "a multi-line of 2 parts"},
      {"polygon with a hole",
       {{"holed.geojson", lineFile(R"({"type": "Polygon", "coordinates": [
           [[8, 39], [8.2, 39], [8.2, 39.2], [8, 39.2], [8, 39]],
           [[8.05, 39.05], [8.1, 39.05], [8.1, 39.1], [8.05, 39.05]]]})")}},
       {"holed.geojson", "-s", "RADAR"},
       2,
       "a polygon with 1 inner ring(s)"},
      {"summary and GeoJSON both on stdout",
       {},
       {"COAST", "-s", "RADAR", "-o", "-", "--summary-json", "-"},
       2,
       "--summary-json -: stdout already carries the GeoJSON of -o -"},
      {"summary into a missing folder",
       {},
       {"COAST", "-s", "RADAR", "--summary-json", "nowhere/summary.json"},
       2,
       "--summary-json nowhere/summary.json: the folder nowhere does not exist"},
      {"trigger without its distance",
       {},
       {"COAST", "-s", "RADAR", "--set", "payload.trigger=distance"},
       2,
       "payload.trigger: needs payload.triggerDistance"},
      {"unknown trigger",
       {},
       {"COAST", "-s", "RADAR", "--set", "payload.trigger=video"},
       2,
       "payload.trigger: must be \"none\" or \"distance\" or \"capture\", got \"video\""},
      {"mission item limit below a part's least",
       {},
       {"COAST", "-s", "RADAR", "--set", "vehicle.maxMissionItems=9"},
       2,
       "vehicle.maxMissionItems: must be a whole number from 10 to 100000, got 9"},
      {"feeder without a home position",
       {},
       {"COAST", "-s", "RADAR", "--feeder"},
       2,
       "--feeder: needs plan.homePosition"},
      {"nearest start without a home position",
       {},
       {"COAST", "-s", "RADAR", "--start", "nearest"},
       2,
       "--start nearest: needs plan.homePosition"},
      {"unknown start", {}, {"COAST", "-s", "RADAR", "--start", "middle"}, 2, "--start"},
      {"feature not in the layer",
       {},
       {"COAST", "-s", "RADAR", "--feature", "99"},
       2,
       "has no feature 99"},
      {"unknown layer",
       {},
       {"COAST", "-s", "RADAR", "--layer", "coast"},
       2,
       "no layer \"coast\" (layers: sardinia-west-coast)"},
      {"missing settings file",
       {},
       {"COAST", "-s", "nothere.json"},
       2,
       "nothere.json: no such settings file"},
      {"malformed settings",
       {{"bad.json", "{\n  \"vehicle\": {\n    \"model\": \"x\",,\n"}},
       {"COAST", "-s", "bad.json"},
       2,
       "bad.json:3:18: malformed JSON"},
      {"unknown section",
       {{"typo.json", R"({"vehicles": {}})"}},
       {"COAST", "-s", "typo.json"},
       2,
       "typo.json: unknown section \"vehicles\""},
      {"unknown key",
       {},
       {"COAST", "-s", "RADAR", "--set", "target.stripecount=3"},
       2,
       "unknown key target.stripecount (did you mean target.stripeCount?)"},
      {"missing required key",
       {{"short.json", radarWithoutHeight}},
       {"COAST", "-s", "short.json"},
       2,
       "short.json: missing key target.relativeHeight"},
      {"stripe count below 1",
       {},
       {"COAST", "-s", "RADAR", "--set", "target.stripeCount=0"},
       2,
       "--set target.stripeCount=0: target.stripeCount: must be a whole number from 1 to 10000, "
       "got 0"},
      {"stripe count above 10000",
       {},
       {"COAST", "-s", "RADAR", "--set", "target.stripeCount=10001"},
       2,
       "target.stripeCount: must be a whole number from 1 to 10000, got 10001"},
      {"stripe count not whole",
       {},
       {"COAST", "-s", "RADAR", "--set", "target.stripeCount=2.5"},
       2,
       "target.stripeCount: must be a whole number from 1 to 10000, got 2.5"},
      {"stripe count of the wrong type",
       {},
       {"COAST", "-s", "RADAR", "--set", "target.stripeCount=three"},
       2,
       "target.stripeCount: must be a whole number from 1 to 10000, got \"three\""},
      {"zero spacing",
       {},
       {"COAST", "-s", "RADAR", "--set", "target.routeSpacing=0"},
       2,
       "target.routeSpacing: must be a non-zero number, got 0"},
      {"non-finite spacing",
       {},
       {"COAST", "-s", "RADAR", "--set", "target.routeSpacing=1e999"},
       2,
       "target.routeSpacing: must be a non-zero number"},
      {"non-positive orbit radius",
       {},
       {"COAST", "-s", "RADAR", "--set", "vehicle.orbitRadius=-5"},
       2,
       "vehicle.orbitRadius: must be a number above 0"},
      {"home position out of range",
       {},
       {"COAST", "-s", "RADAR", "--set", "plan.homePosition=[8, 91]"},
       2,
       "plan.homePosition: longitude must be within [-180, 180] and latitude within [-90, 90]"},
      {"bad override",
       {},
       {"COAST", "-s", "RADAR", "--set", "stripeCount"},
       2,
       "--set stripeCount: expected section.key=value"},
      {"missing elevation model",
       {},
       {"COAST", "-s", "RADAR", "--set", "plan.elevationModel=dem.tif"},
       2,
       "plan.elevationModel: no elevation model at"},
      {"elevation model not a raster",
       {{"dem.tif", "not a raster"}},
       {"COAST", "-s", "RADAR", "--set", "plan.elevationModel=dem.tif"},
       2,
       "dem.tif is not a raster GDAL can open"},
      {"settings nested too deeply",
       {{"deep.json", std::string(100000, '[') + std::string(100000, ']')}},
       {"COAST", "-s", "deep.json"},
       2,
       "deep.json:1:17: malformed JSON: nested deeper than 16 levels"},
      {"override nested too deeply",
       {},
       {"COAST", "-s", "RADAR", "--set", "planner.signOffsetList=" + std::string(100000, '[')},
       2,
       "--set planner.signOffsetList:1:17: malformed JSON: nested deeper than 16 levels"},
      {"number beyond a double in the settings",
       {{"huge.json",
         "{\n  \"vehicle\": {\"orbitRadius\": 1500,\n    \"cruiseSpeed\": 1e400},\n"
         "  \"target\": {\"stripeCount\": 3, \"routeSpacing\": 2000, "
         "\"relativeHeight\": 100}}"}},
       {"COAST", "-s", "huge.json"},
       2,
       "huge.json:3:24: vehicle.cruiseSpeed: number overflow parsing '1e400'"},
      {"number beyond a double in an override",
       {},
       {"COAST", "-s", "RADAR", "--set", "vehicle.cruiseSpeed=1e400"},
       2,
       "--set vehicle.cruiseSpeed=1e400: vehicle.cruiseSpeed: must be a number above 0 up to 1000"},
      {"override that is not UTF-8",
       {},
       {"COAST", "-s", "RADAR", "--set", "vehicle.model=KvAir\xff"},
       2,
       "--set vehicle.model: vehicle.model: the value is not valid UTF-8 text"},
      {"override in overlong UTF-8",
       {},
       {"COAST", "-s", "RADAR", "--set", "vehicle.model=\"\xc0\xaf\""},
       2,
       "--set vehicle.model: vehicle.model: the value is not valid UTF-8 text"},
      {"override key that is not UTF-8",
       {},
       {"COAST", "-s", "RADAR", "--set", "vehicle.mod\xe9l=x"},
       2,
       "--set: the key is not valid UTF-8 text"},
      {"target that is a pipe",
       {{"pipe.geojson", "FIFO"}},
       {"pipe.geojson", "-s", "RADAR"},
       2,
       "pipe.geojson: not a regular file"},
      {"target that is a device",
       {},
       {"/dev/zero", "-s", "RADAR"},
       2,
       "/dev/zero: not a regular file"},
      {"settings without end",
       {},
       {"COAST", "-s", "/dev/zero"},
       2,
       "/dev/zero: the settings are larger than 16 MiB"},
      {"outermost stripe beyond the builder's range",
       {},
       {"COAST", "-s", "RADAR", "--set", "target.stripeCount=300", "--set",
        "target.routeSpacing=1000000"},
       2,
       "--set target.routeSpacing=1000000: target.stripeCount and target.routeSpacing: the "
       "outermost stripe would lie 150000000 m from the target line, beyond the 500000 m"},
      {"single stripe beyond the builder's range",
       {},
       {"COAST", "-s", "RADAR", "--set", "target.stripeCount=1", "--set",
        "target.routeSpacing=-600000"},
       2,
       "the outermost stripe would lie 600000 m from the target line"},
      {"offset list entry beyond the builder's range",
       {},
       {"COAST", "-s", "RADAR", "--set", "planner.signOffsetList=[0, 500001]"},
       2,
       "planner.signOffsetList: every entry must be a number from -500000 to 500000, got 500001"},
      {"terrain following without an elevation model",
       {},
       {"COAST", "-s", "RADAR", "--set", "target.adaptiveAltitude=1"},
       2,
       "--set target.adaptiveAltitude=1: target.adaptiveAltitude: terrain following needs "
       "plan.elevationModel"},
      {"elevation model without a spatial reference",
       {{"dem.asc", "ncols 2\nnrows 2\nxllcorner 8\nyllcorner 39\ncellsize 0.5\n1 2\n3 4\n"}},
       {"COAST", "-s", "RADAR", "--set", "plan.elevationModel=dem.asc"},
       2,
       "dem.asc has no spatial reference"},
      {"elevation model without a geotransform",
       {{"dem.vrt", R"(<VRTDataset rasterXSize="2" rasterYSize="2">
           <VRTRasterBand dataType="Float32" band="1"/></VRTDataset>)"}},
       {"COAST", "-s", "RADAR", "--set", "plan.elevationModel=dem.vrt"},
       2,
       "dem.vrt has no geotransform"},
      {"elevation model that is a pipe",
       {{"dem.tif", "FIFO"}},
       {"COAST", "-s", "RADAR", "--set", "plan.elevationModel=dem.tif"},
       2,
       "dem.tif is not a regular file"},
      {"cruise speed too small for a flight time",
       {},
       {"COAST", "-s", "RADAR", "--set", "vehicle.cruiseSpeed=1e-300"},
       2,
       "vehicle.cruiseSpeed: at 1e-300 m/s the route of"},
      {"target height beyond any flight",
       {{"high.geojson",
         lineFile(R"({"type": "LineString", "coordinates": [[8, 39, 1e308], [8.1, 39, 0]]})")}},
       {"high.geojson", "-s", "RADAR", "--set", "target.adaptiveLine=1"},
       2,
       "feature 0: vertex 0 has height 1e+308 m, outside [-100000, 100000] m"},
      {"target depth beyond any flight",
       {{"deep.geojson",
         lineFile(R"({"type": "LineString", "coordinates": [[8, 39, 0], [8.1, 39, -1e308]]})")}},
       {"deep.geojson", "-s", "RADAR", "--set", "target.adaptiveLine=1"},
       2,
       "feature 0: vertex 1 has height -1e+308 m, outside [-100000, 100000] m"},
      {"unknown output format",
       {},
       {"COAST", "-s", "RADAR", "-o", "route.xyz"},
       2,
       "route.xyz: unknown output format \".xyz\""},
      {"output folder missing",
       {},
       {"COAST", "-s", "RADAR", "-o", "nowhere/route.geojson"},
       2,
       "nowhere/route.geojson: the folder nowhere does not exist"},
      {"stdout with --all",
       {},
       {"COAST", "-s", "RADAR", "--all", "-o", "-"},
       2,
       "--all writes one route per feature and needs file names"},
      {"missing plug-in",
       {},
       {"COAST", "-s", "RADAR", "--plugin", "nothere/libribbon.so"},
       2,
       "nothere/libribbon.so: no plug-in library at this path"},
      {"missing plug-in from the environment",
       {},
       {"COAST", "-s", "RADAR", "ENV:RIBBON_PLUGIN=gone.so"},
       2,
       "gone.so: no plug-in library at this path"},
      {"unknown option", {}, {"COAST", "-s", "RADAR", "--bogus"}, 2, "--bogus"},
      {"library without the entry",
       {},
       {"COAST", "-s", "RADAR", "--plugin", "NOT_A_PLUGIN"},
       2,
       "the plug-in has no entry Register_Ribbon"},
      {"plug-in failure line after a route",
       {},
       {"COAST", "-s", "RADAR", "--plugin", "FAKE", "ENV:RIBBON_FAKE_PLANNER=failure"},
       1,
       "planning failed: 2026/01/01 00:00:00 [Failure] -> no stripes in "
       "kv::wen::msn::RibbonPlanner::planNormalRoute"},
      {"plug-in fatal line",
       {},
       {"COAST", "-s", "RADAR", "--plugin", "FAKE", "ENV:RIBBON_FAKE_PLANNER=fatal"},
       1,
       "[Fatal] -> Unknown exception in kv::wen::msn::RibbonPlanner::planSerialRoute"},
      {"empty route",
       {},
       {"COAST", "-s", "RADAR", "--plugin", "FAKE", "ENV:RIBBON_FAKE_PLANNER=empty"},
       1,
       "the planner returned an empty route"},
      {"exception from the replan entry",
       {},
       {"COAST", "-s", "RADAR", "--plugin", "FAKE", "ENV:RIBBON_FAKE_PLANNER=throw"},
       1,
       "planning failed: the fake planner raised this"},
  };
  return rows;
}

// All rows share this one test. The checks after each run are EXPECTs, so a failing row is
// reported by its name and the rows after it still run.
TEST(RibbonPlanBadInput, EachEndsWithOneClearLineAndNoOutput) {
  for (const BadInputRow& row : badInputs()) {
    // Declared inside the loop because rows reuse names: dem.tif is plain text in one row, a pipe
    // in another, and has to be absent in the row that expects no elevation model.
    ScratchFolder folder;
    for (const auto& [name, content] : row.files) {
      if (content == "FIFO") {
        // Without the pipe the row would test a missing file instead, so a failure here ends the
        // whole test. Nothing ever writes to the pipe: a tool that opened it for reading before
        // checking the file type would block instead of reporting an error. Mode 0600 lets the
        // owner read it, so permissions are not what stops the run.
        ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0) << row.name;
      } else {
        writeText(folder / name, content);
      }
    }
    // Any known text will do, since it is only compared with itself after the run.
    const std::string original = "an earlier route, to be kept";
    writeText(folder / "keep.geojson", original);
    // Taken once the row's own files and keep.geojson exist and before the tool starts, so that
    // whatever differs afterwards is the tool's doing.
    const std::vector<std::string> before = folderEntries(folder.path());

    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    for (const std::string& argument : row.arguments) {
      if (argument == "COAST") {
        arguments.push_back(example("sardinia-west-coast.geojson").string());
      } else if (argument == "RADAR") {
        arguments.push_back(example("radar-aircraft.json").string());
      } else if (argument == "FAKE") {
        arguments.push_back(RIBBON_FAKE_PLANNER);
      } else if (argument == "NOT_A_PLUGIN") {
        // A library that is there but lacks Register_Ribbon, so the run gets past the check for a
        // missing file and fails on the entry.
        arguments.push_back(RIBBON_NOT_A_PLUGIN);
      } else if (argument.rfind("ENV:", 0) == 0) {
        // Cuts off the four characters of the prefix: "ENV:RIBBON_PLUGIN=gone.so" becomes
        // "RIBBON_PLUGIN=gone.so".
        environment.push_back(argument.substr(4));
      } else {
        arguments.push_back(argument);
      }
    }
    // Every row asks for one output that already exists and two that do not, so a single run shows
    // both that an old file is kept and that no new one appears. They come after the row's own
    // arguments, which may hold an -o of their own.
    for (const char* output : {"keep.geojson", "new.svg", "new.plan"}) {
      arguments.push_back("-o");
      arguments.push_back(output);
    }
    // The scratch folder is passed as the run's folder because the row's files and the three
    // outputs are given by relative names. If they resolved elsewhere, the comparison of folder
    // entries below would prove nothing.
    const ToolResult run = runRibbonPlan(arguments, folder.path(), environment);

    EXPECT_EQ(run.status, row.status) << row.name << "\n" << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos)
        << row.name << ": expected \"" << row.message << "\" in:\n"
        << run.err;
    // The content needs a check of its own: a file overwritten under its old name is still there
    // when the folder is listed.
    EXPECT_EQ(readText(folder / "keep.geojson"), original) << row.name;
    // Equality works in both directions, so an input file or pipe that the tool removed fails here
    // too, although the message speaks only of files left behind.
    EXPECT_EQ(folderEntries(folder.path()), before) << row.name << ": files were left behind";
  }
}

}  // namespace
}  // namespace ribbon::cli::test
