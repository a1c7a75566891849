// ribbon-plan's HTML page loaded in headless Chromium without network: it runs without errors,
// draws the layers the route has with as many features as the route's GeoJSON says, opens a
// waypoint's attributes on a click, and paints a picture that is not blank. Skipped where
// Chromium is not installed or cannot start.
#include "CliTestSupport.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

namespace ribbon::cli::test {
namespace {

using nlohmann::json;

// Chromium, offline and with a fresh profile in `folder`, with `extra` arguments, stopped after
// two minutes.
ToolResult runChromium(const std::filesystem::path& folder, const std::vector<std::string>& extra) {
  std::vector<std::string> arguments = {
      "120",
      RIBBON_CHROMIUM,
      "--headless",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--hide-scrollbars",
      "--window-size=1400,900",
      "--virtual-time-budget=5000",
      "--user-data-dir=" + (folder / "chromium-profile").string()};
  if (geteuid() == 0) arguments.push_back("--no-sandbox");  // its sandbox refuses root
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return runTool("/usr/bin/timeout", arguments, folder);
}

std::string pageAddress(const std::filesystem::path& page, const std::string& fragment) {
  return "file://" + std::filesystem::absolute(page).string() + fragment;
}

// route.html in `folder` loaded with its self-test, the DOM on stdout.
ToolResult runPageSelfTest(const std::filesystem::path& folder) {
  return runChromium(folder, {"--dump-dom", pageAddress(folder / "route.html", "#selftest")});
}

// Why a test skips when Chromium did not run: its status and the start of what it said.
std::string cannotStart(const ToolResult& browser) {
  return "Chromium cannot start here (status " + std::to_string(browser.status) +
         "): " + browser.err.substr(0, 400);
}

std::string htmlUnescaped(std::string text) {
  const std::vector<std::pair<std::string, std::string>> entities = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

// The page's self-test report from its DOM, or null when there is none.
json selfTest(const std::string& dom) {
  const std::string open = "<pre id=\"selftest\">";
  const std::size_t from = dom.find(open);
  if (from == std::string::npos) return nullptr;
  const std::size_t to = dom.find("</pre>", from);
  return json::parse(htmlUnescaped(dom.substr(from + open.size(), to - from - open.size())));
}

// What the page should draw for `route` (its GeoJSON), counted independently of the page.
std::map<std::string, int> expectedCounts(const json& route, int stripes, int gaps) {
  std::map<std::string, int> counts = {{"target line", 1}, {"home and start", 2}};
  const std::vector<json> points = routePoints(route);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const json& properties = points[i]["properties"];
    const std::string kind = properties["kind"];
    const int stripe = properties["stripe"];
    if (kind == "preturn") {
      ++counts["pre-turn loop points"];
    } else if (stripe < 0 && kind != "feeder") {
      ++counts["corner-route points"];
    } else {
      ++counts["waypoints"];
    }
    if (properties.contains("targetPoint")) ++counts["aim lines"];
    if (i + 1 < points.size()) {
      const int next = points[i + 1]["properties"]["stripe"];
      if (kind == "feeder") {
        ++counts["feeder"];
      } else if (stripe < 0 || stripe != next) {
        ++counts["connections"];
      }
    }
  }
  for (const json& feature : route["features"]) {
    if (feature["properties"].value("role", "") == "swath") ++counts["swaths"];
  }
  if (gaps > 0) counts["coverage gaps"] = gaps;
  for (int stripe = 1; stripe <= stripes; ++stripe) counts["stripe " + std::to_string(stripe)];
  return counts;
}

// The number of coverage gaps the summary lists: 0 for "none".
int gapCount(const std::string& summary) {
  const std::size_t at = summary.find("\n  gaps:");
  if (at == std::string::npos) return 0;
  const std::string line = summary.substr(at + 9, summary.find('\n', at + 1) - at - 9);
  return line.find("none") != std::string::npos ? 0 : std::stoi(line);
}

TEST(RibbonPlanPage, RunsOfflineInChromiumWithTheRoutesLayersAndAttributes) {
  if (std::string(RIBBON_CHROMIUM).empty()) GTEST_SKIP() << "Chromium is not installed";
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    bool split;
    bool hillshade;
  };
  const std::vector<Row> rows = {
      {"radar over the coast, its mission split",
       coastArguments({"--split", "-o", "route.plan", "-o", "route.html", "-o", "route.geojson"}),
       true, false},
      {"drone following the terrain, from home by a feeder leg, triggering its camera",
       {example("drone-road.geojson").string(),
        "-s",
        example("small-drone.json").string(),
        "--set",
        "plan.elevationModel=dem.tif",
        "--set",
        "target.adaptiveAltitude=1",
        "--set",
        "target.adaptiveLine=0",
        "--set",
        "plan.homePosition=[8.6400, 39.9100]",
        "--feeder",
        "--set",
        "payload.trigger=distance",
        "--set",
        "payload.triggerDistance=20",
        "-o",
        "route.html",
        "-o",
        "route.geojson"},
       false,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder;
    writeElevationModel(folder / "dem.tif", tiltedGround);
    const ToolResult plan = runRibbonPlan(row.arguments, folder.path());
    ASSERT_EQ(plan.status, 0) << plan.err;
    const ToolResult browser = runPageSelfTest(folder.path());
    if (browser.status != 0 && browser.out.empty()) GTEST_SKIP() << cannotStart(browser);
    const json report = selfTest(browser.out);
    ASSERT_FALSE(report.is_null()) << "the page's script did not finish:\n"
                                   << browser.out.substr(0, 2000) << browser.err;
    EXPECT_EQ(report["errors"], json::array()) << "errors in the page";

    const json route = readJson(folder / "route.geojson");
    std::map<std::string, int> expected =
        expectedCounts(route, summaryNumber(plan.out, "stripes:"), gapCount(plan.out));
    std::map<std::string, int> drawn;
    for (const auto& [name, count] : report["counts"].items()) {
      if (count.get<int>() > 0 && name != "graticule") drawn[name] = count.get<int>();
    }
    for (auto& [name, count] : expected) {
      // A stripe is drawn as its runs: at least one line.
      if (name.rfind("stripe ", 0) == 0 && drawn.count(name) != 0) count = drawn[name];
    }
    // Each part of a split mission after the first starts at a marked boundary.
    int parts = 0;
    while (std::filesystem::exists(folder / ("route." + std::to_string(parts + 1) + ".plan"))) {
      ++parts;
    }
    if (row.split) {
      ASSERT_GE(parts, 2) << "the radar's mission needs more than 500 items";
      expected["split-part boundaries"] = parts - 1;
    }
    if (row.hillshade) {
      expected["hillshade"] = 1;
      // The payload is triggered along each stripe, from its first action point to its last.
      expected["trigger on"] = summaryNumber(plan.out, "stripes:");
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_GT(report["counts"].value("graticule", 0), 0);

    // The click on waypoint 0 opened its attributes.
    const json first = routePoints(route).front()["properties"];
    ASSERT_TRUE(report["popup"].is_string()) << "no popup opened";
    const std::string popup = report["popup"];
    EXPECT_NE(popup.find("seq0"), std::string::npos) << popup;
    EXPECT_NE(popup.find("kind" + first["kind"].get<std::string>()), std::string::npos) << popup;
    char altitude[64];
    std::snprintf(altitude, sizeof altitude, "altitude%.1f m (%s)", first["altitude"].get<double>(),
                  row.hillshade ? "terrain" : "relative");
    EXPECT_NE(popup.find(altitude), std::string::npos) << popup << " lacks " << altitude;
  }
}

TEST(RibbonPlanPage, DrawsARouteAcrossTheAntimeridianInOnePiece) {
  if (std::string(RIBBON_CHROMIUM).empty()) GTEST_SKIP() << "Chromium is not installed";
  ScratchFolder folder;
  writeText(folder / "line.geojson", R"({"type": "FeatureCollection", "features": [{"type":
    "Feature", "properties": {}, "geometry": {"type": "LineString",
    "coordinates": [[179.8, -20], [-179.8, -20.1]]}}]})");
  ASSERT_EQ(runRibbonPlan(
                {"line.geojson", "-s", example("radar-aircraft.json").string(), "-o", "route.html"},
                folder.path())
                .status,
            0);
  const ToolResult browser = runPageSelfTest(folder.path());
  if (browser.status != 0 && browser.out.empty()) GTEST_SKIP() << cannotStart(browser);
  const json report = selfTest(browser.out);
  ASSERT_FALSE(report.is_null()) << browser.out.substr(0, 2000) << browser.err;
  EXPECT_EQ(report["errors"], json::array());
  // The route spans some 40 km: drawn the long way round it would span the world.
  ASSERT_TRUE(report.contains("span")) << report;
  EXPECT_LT(report["span"][0].get<double>(), 2.0) << report["span"];
  EXPECT_LT(report["span"][1].get<double>(), 2.0) << report["span"];
}

TEST(RibbonPlanPage, PaintsTheRouteInItsColours) {
  if (std::string(RIBBON_CHROMIUM).empty()) GTEST_SKIP() << "Chromium is not installed";
  ScratchFolder folder;
  ASSERT_EQ(runRibbonPlan(coastArguments({"-o", "route.html"}), folder.path()).status, 0);
  const ToolResult browser = runChromium(
      folder.path(),
      {"--screenshot=" + (folder / "page.png").string(), pageAddress(folder / "route.html", "")});
  if (!std::filesystem::exists(folder / "page.png")) GTEST_SKIP() << cannotStart(browser);
  GDALAllRegister();
  const GDALDatasetUniquePtr shot(
      GDALDataset::Open((folder / "page.png").c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
  ASSERT_NE(shot, nullptr);
  const int width = shot->GetRasterXSize();
  const int height = shot->GetRasterYSize();
  ASSERT_GE(shot->GetRasterCount(), 3);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  int bands[] = {1, 2, 3};
  ASSERT_EQ(shot->RasterIO(GF_Read, 0, 0, width, height, rgb.data(), width, height, GDT_Byte, 3,
                           bands, 3, static_cast<GSpacing>(width) * 3, 1, nullptr),
            CE_None);
  // Stripe 1's blue and the target line's orange (drawn translucent, so near them) are painted.
  const auto near = [&](std::size_t pixel, int r, int g, int b) {
    return std::abs(rgb[pixel * 3] - r) + std::abs(rgb[pixel * 3 + 1] - g) +
               std::abs(rgb[pixel * 3 + 2] - b) <
           40;
  };
  int blue = 0;
  int orange = 0;
  std::set<int> colours;
  for (std::size_t pixel = 0; pixel < static_cast<std::size_t>(width) * height; ++pixel) {
    if (near(pixel, 0x1f, 0x77, 0xb4)) ++blue;
    if (near(pixel, 0xe8, 0xae, 0x6a)) ++orange;
    colours.insert(rgb[pixel * 3] << 16 | rgb[pixel * 3 + 1] << 8 | rgb[pixel * 3 + 2]);
  }
  EXPECT_GT(blue, 200) << "stripe 1 is not painted";
  EXPECT_GT(orange, 200) << "the target line is not painted";
  EXPECT_GT(colours.size(), 100U) << "a nearly blank page";
}

}  // namespace
}  // namespace ribbon::cli::test
