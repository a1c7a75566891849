// WaypointsWriter: the "QGC WPL 110" text as its readers take it: the header, home as line 0,
// then a line per item of twelve tab-separated columns: index, current, frame, command,
// param1..param4, latitude, longitude, altitude, autocontinue.
#include "writers/WaypointsWriter.h"

#include "WrittenText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

// The arguments go longitude first, as x and y do, while the file has latitude first; the rows
// below rely on that difference to show a swap.
PlannedRoute routeFrom(double homeLongitude_deg, double homeLatitude_deg, double homeHeight_m) {
  PlannedRoute route;
  route.home.x = homeLongitude_deg;
  route.home.y = homeLatitude_deg;
  route.home.z = homeHeight_m;
  return route;
}

// The altitude mode and the shown altitude are left unset, as none of the twelve columns holds
// them.
MissionItem item(int command, int frame, const std::array<double, 7>& params,
                 bool autoContinue = true) {
  MissionItem made;
  made.command = command;
  made.frame = frame;
  made.params = params;
  made.autoContinue = autoContinue;
  return made;
}

// getline drops the line breaks and gives no empty line after a final one, so a missing break at
// the very end would pass here; the home test compares the whole text.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(WaypointsWriter, HomeIsLineZeroLatitudeFirstAboveSeaLevel) {
  struct Row {
    const char* name;
    double longitude_deg;
    double latitude_deg;
    double height_m;
    const char* expected;
  };
  // Home is written as a command 16 in frame 0 with four zero params, and it alone has 1 in the
  // second column. With no items, the file still has its header and this line.
  const Row rows[] = {
      {"north-east of Greenwich", 8.25, 39.5, 41.5, "0\t1\t0\t16\t0\t0\t0\t0\t39.5\t8.25\t41.5\t1"},
      {"south-west of Greenwich", -70.125, -33.25, 520.0,
       "0\t1\t0\t16\t0\t0\t0\t0\t-33.25\t-70.125\t520\t1"},
      {"a height nothing gives is 0", 8.25, 39.5, 0.0, "0\t1\t0\t16\t0\t0\t0\t0\t39.5\t8.25\t0\t1"},
  };
  for (const Row& row : rows) {
    const PlannedRoute route = routeFrom(row.longitude_deg, row.latitude_deg, row.height_m);
    const std::string text =
        test::writtenText([&](TextSink& sink) { writeWaypoints(route, {}, sink); });
    EXPECT_EQ(text, std::string("QGC WPL 110\n") + row.expected + "\n") << row.name;
  }
}

TEST(WaypointsWriter, EachItemIsALineOfTwelveColumnsNumberedFromOne) {
  const double nan = std::nan("");
  struct Row {
    const char* name;
    MissionItem item;
    const char* expected;  // the item's line without its index
  };
  // A NaN param is spelled NaN here, where the JSON plan has null. Whole numbers carry no point
  // (90, not 90.0), and other values get as many digits as they need to read back exactly, as 1.0
  // / 3.0 shows.
  const Row rows[] = {
      {"a waypoint above home, its yaw left to the autopilot",
       item(16, 3, {0, 0, 0, nan, 40.0125, 8.0625, 120.5}),
       "0\t3\t16\t0\t0\t0\tNaN\t40.0125\t8.0625\t120.5\t1"},
      {"the speed, a command without a position", item(178, 2, {1, 23.5, -1, 0, 0, 0, 0}),
       "0\t2\t178\t1\t23.5\t-1\t0\t0\t0\t0\t1"},
      {"a region of interest above sea level", item(195, 0, {0, 0, 0, 0, 40.25, 8.125, -3.75}),
       "0\t0\t195\t0\t0\t0\t0\t40.25\t8.125\t-3.75\t1"},
      {"a loiter above the terrain that does not continue",
       item(17, 10, {0, 0, 150, nan, 40.5, 8.5, 90}, false),
       "0\t10\t17\t0\t0\t150\tNaN\t40.5\t8.5\t90\t0"},
      {"coordinates at full precision", item(16, 0, {0, 0, 0, 0, 0.1 + 0.2, 1.0 / 3.0, 1e-7}),
       "0\t0\t16\t0\t0\t0\t0\t0.30000000000000004\t0.3333333333333333\t1e-07\t1"},
  };
  std::vector<MissionItem> items;
  for (const Row& row : rows) items.push_back(row.item);
  const PlannedRoute route = routeFrom(8.25, 39.5, 41.5);
  const std::vector<std::string> lines =
      linesOf(test::writtenText([&](TextSink& sink) { writeWaypoints(route, items, sink); }));
  // Stops the test on a wrong count, since the loop reads lines[k + 2] without checking.
  ASSERT_EQ(lines.size(), items.size() + 2) << "the header, home, then one line per item";
  EXPECT_EQ(lines[0], "QGC WPL 110");
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    // Skips the header and home, so item k is found at k + 2 but carries the index k + 1.
    const std::string& line = lines[k + 2];
    EXPECT_EQ(line, std::to_string(k + 1) + "\t" + rows[k].expected) << rows[k].name;
    // Eleven tabs separate twelve columns.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 11) << rows[k].name;
  }
}

}  // namespace
}  // namespace ribbon::cli
