// ribbon-plan's SVG picture read back as XML: the legend names what is drawn in the colours it
// is drawn in, no label lies over the route, and no text runs off the picture.
#include "CliTestSupport.h"

#include <cpl_minixml.h>
#include <gtest/gtest.h>

#include <functional>

#include <regex>
#include <set>
#include <sstream>

namespace ribbon::cli::test {
namespace {

// Runs ribbon-plan and checks the SVG picture it writes as geometry and text. The tests share one
// path: a run in a scratch folder, a status check, then the file is read back. routeLines walks
// the parsed XML tree for polylines, which anyLineIn then samples against a label's box, while
// titleLines and the shared SVG helpers pick elements by their class. Coordinates are SVG user
// units, with y growing downwards.
struct Pixel {
  double x = 0.0;
  double y = 0.0;
};

// Splits on white space first and on the comma second, so each pair must be written without a
// space inside it: "10,20 30,40" gives two points. An empty string gives an empty line.
std::vector<Pixel> pointsOf(const std::string& points) {
  std::vector<Pixel> out;
  std::istringstream text(points);
  std::string pair;
  while (text >> pair) {
    const std::size_t comma = pair.find(',');
    out.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
  }
  return out;
}

// Every line drawn on the map: stripes, connections, the feeder leg and the target line (not
// the altitude profile's).
std::vector<std::vector<Pixel>> routeLines(const std::string& svg) {
  std::vector<std::vector<Pixel>> lines;
  // The caller owns the parsed tree, hence the destroy call once the lines are copied out. Text
  // that does not parse gives a null root, and the result is then an empty list.
  CPLXMLNode* root = CPLParseXMLString(svg.c_str());
  // A std::function rather than auto, because the lambda has to call itself by name. The loop
  // follows siblings and the recursion follows children.
  std::function<void(const CPLXMLNode*)> visit = [&](const CPLXMLNode* node) {
    for (; node != nullptr; node = node->psNext) {
      // Attributes and text are nodes of the same tree, so anything but an element is passed over.
      if (node->eType != CXT_Element) continue;
      // Leaving before the recursive call drops everything nested under the profile element, not
      // just the element.
      if (std::string(CPLGetXMLValue(node, "class", "")) == "profile") continue;
      if (std::string(node->pszValue) == "polyline") {
        lines.push_back(pointsOf(CPLGetXMLValue(node, "points", "")));
      }
      visit(node->psChild);
    }
  };
  visit(root);
  CPLDestroyXMLNode(root);
  return lines;
}

// Whether any line passes within the box, sampled every quarter pixel along each segment.
bool anyLineIn(const std::vector<std::vector<Pixel>>& lines, double left, double top, double right,
               double bottom) {
  for (const std::vector<Pixel>& line : lines) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const double length = std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
      // The added 1 keeps the spacing under a quarter pixel and avoids a division by zero for a
      // segment without length. A 10 px segment gets 41 steps of about 0.244 px.
      const int steps = 1 + static_cast<int>(length * 4.0);
      for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const double x = line[i].x + t * (line[i + 1].x - line[i].x);
        const double y = line[i].y + t * (line[i + 1].y - line[i].y);
        // The box's edges count as inside, so a line that just touches the label is a hit.
        if (x >= left && x <= right && y >= top && y <= bottom) return true;
      }
    }
  }
  return false;
}

TEST(RibbonPlanPicture, TheStartAndHomeLabelsLieClearOfTheRoute) {
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
  };
  const std::vector<Row> rows = {
      {"radar over the coast", coastArguments({"-o", "route.svg"})},
      {"drone along the road, home to the south-west",
       {example("drone-road.geojson").string(), "-s", example("small-drone.json").string(), "--set",
        "plan.homePosition=[8.6395, 39.9110]", "-o", "route.svg"}},
      {"drone with a feeder leg from the north",
       {example("drone-road.geojson").string(), "-s", example("small-drone.json").string(), "--set",
        "plan.homePosition=[8.6405, 39.9160]", "--feeder", "-o", "route.svg"}},
  };
  for (const Row& row : rows) {
    ScratchFolder folder;
    const ToolResult run = runRibbonPlan(row.arguments, folder.path());
    ASSERT_EQ(run.status, 0) << row.name << "\n" << run.err;
    const std::string svg = readText(folder / "route.svg");
    const std::vector<std::vector<Pixel>> lines = routeLines(svg);
    // Without this check a picture with no lines read from it would pass, as nothing could then
    // cross a label.
    ASSERT_GT(lines.size(), 3U) << row.name;
    int labels = 0;
    for (const char* label : {"start-label", "home-label"}) {
      for (const auto& text : svgElements(svg, label)) {
        ++labels;
        // The position is taken as the left end of the text's baseline. The box therefore reaches
        // 10 px up and 2 px down from y, and runs 35 px to the right for the start label or 28 px
        // for the home label.
        const double x = std::stod(text.at("x"));
        const double y = std::stod(text.at("y"));
        // The 13 px label: 7 px a character is the widest the sans-serif fonts draw it.
        const double width = (std::string(label) == "start-label" ? 5 : 4) * 7.0;
        EXPECT_FALSE(anyLineIn(lines, x, y - 10.0, x + width, y + 2.0))
            << row.name << ": " << label << " at " << x << ", " << y << " lies over the route";
      }
    }
    // One label is enough, since either class may be absent, but with none the loop above would
    // have checked nothing.
    EXPECT_GE(labels, 1) << row.name;
  }
}

// The title's lines as drawn in the legend.
std::vector<std::string> titleLines(const std::string& svg) {
  std::vector<std::string> lines;
  // Matches only when class is the first attribute, and captures the text up to the next tag.
  const std::regex title("<text class=\"title\"[^>]*>([^<]*)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), title); it != std::sregex_iterator();
       ++it) {
    lines.push_back((*it)[1].str());
  }
  return lines;
}

// Plans a copy of an example target under a long file name, as the title shows that name. The
// panel must lie within the background and each title line within the panel, which together keep
// the title inside the picture's right edge.
TEST(RibbonPlanPicture, ALongTargetNameIsWrappedInsideTheLegend) {
  ScratchFolder folder;
  const std::string name =
      "sardinia-west-coast-radar-survey-of-the-whole-western-shoreline-2026-12-25.geojson";
  writeText(folder / name, readText(example("sardinia-west-coast.geojson")));
  const ToolResult run = runRibbonPlan(
      {name, "-s", example("radar-aircraft.json").string(), "-o", "route.svg"}, folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = readText(folder / "route.svg");
  const auto panels = svgElements(svg, "panel");
  ASSERT_EQ(panels.size(), 1U);
  const double panelRight = std::stod(panels[0].at("x")) + std::stod(panels[0].at("width"));
  const auto backgrounds = svgElements(svg, "background");
  ASSERT_EQ(backgrounds.size(), 1U);
  ASSERT_LE(panelRight, std::stod(backgrounds[0].at("width")));
  const auto titles = svgElements(svg, "title");
  const std::vector<std::string> lines = titleLines(svg);
  // The two lists are read from the same text in different ways, one for positions and one for
  // words. Equal sizes let the loop pair them by index.
  ASSERT_EQ(titles.size(), lines.size());
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // 14 px bold text: at most 8.5 px a character.
    EXPECT_LE(std::stod(titles[i].at("x")) + 8.5 * lines[i].size(), panelRight)
        << "title line \"" << lines[i] << "\" runs off the legend";
    // Joined with nothing in between, so the search after the loop finds the name only if wrapping
    // neither lost nor added a character.
    joined += lines[i];
    // The name's lines (after "ribbon route over") break where the name has a separator.
    if (i > 0 && i + 1 < lines.size()) {
      EXPECT_NE(std::string("-_./").find(lines[i].back()), std::string::npos)
          << "title line \"" << lines[i] << "\" breaks inside a word";
    }
  }
  EXPECT_NE(joined.find(name), std::string::npos) << "the whole name is shown: " << joined;
}

TEST(RibbonPlanPicture, TheFeederLegIsDrawnAndListedAsItselfNotAsAConnection) {
  const std::vector<std::string> drone = {example("drone-road.geojson").string(),
                                          "-s",
                                          example("small-drone.json").string(),
                                          "--set",
                                          "plan.homePosition=[8.6300, 39.9000]",
                                          "-o",
                                          "route.svg",
                                          "-o",
                                          "route.geojson"};
  // Both runs write the same file names, so each needs its own folder for the pictures to be
  // compared.
  ScratchFolder without;
  ASSERT_EQ(runRibbonPlan(drone, without.path()).status, 0);
  std::vector<std::string> feeder = drone;
  feeder.push_back("--feeder");
  ScratchFolder with;
  const ToolResult run = runRibbonPlan(feeder, with.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::map<std::string, int> kinds = kindCounts(readJson(with / "route.geojson"));
  // A missing kind counts as 0 and fails here, which also makes the later at() call sure to find
  // its key.
  ASSERT_GT(kinds.count("feeder") ? kinds.at("feeder") : 0, 0);
  const std::string svg = readText(with / "route.svg");
  EXPECT_EQ(countSvgClass(svg, "transition"),
            countSvgClass(readText(without / "route.svg"), "transition"))
      << "the feeder leg is not a connection between stripes";
  // A segment from each feeder point, and the legend's.
  EXPECT_EQ(countSvgClass(svg, "feeder"), kinds.at("feeder") + 1);
  EXPECT_NE(svg.find(">feeder leg from home<"), std::string::npos);
}

}  // namespace
}  // namespace ribbon::cli::test
