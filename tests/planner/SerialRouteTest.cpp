/*
 * Drives planSerialRoute, which turns a chain of vertices into waypoints and inserts a loop at a
 * corner too sharp for the vehicle. The tests read a route as a string of kinds: A is an action
 * point at a vertex, PPP are the three points of a loop, and R is the vertex crossed again after
 * it. The vehicle model comes from the plan held by the planner, while radius, entry offset and
 * angle limit are arguments. Each loop also writes a trace to std::cout, so the tests capture that
 * stream, both to check its text and to make planning fail midway.
 */
#include "ribbon_test/ErrorCapture.h"
#include "ribbon_test/ObservedPlanner.h"
#include "ribbon_test/PlanningScene.h"
#include "ribbon_test/RouteInspection.h"
#include "ribbon_test/StreamCapture.h"

#include <kv/wen/qel/GeoSpheroid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kv::wen::msn::Coordinate;
using kv::wen::msn::Waypoint;
using ribbon_test::kindsOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kRadius_m = 100.0;

class SerialRoute : public testing::Test {
 protected:
  // Replaces the whole plan, so the model of an earlier row does not linger. The angle stored here
  // does not decide about loops in these tests; the limit passed to plan() does.
  void useVehicle(const char* model, double minTurnAngle_deg = 60.0) {
    planner_.result() = ribbon_test::makePlan(
        {.model = model, .orbitRadius_m = kRadius_m, .minTurnAngle_deg = minTurnAngle_deg});
  }
  // This model starts with neither of the prefixes that rule out loops, so a test gets them unless
  // it chooses another vehicle.
  void SetUp() override { useVehicle("KvFixedWing"); }

  std::vector<Waypoint> plan(const std::vector<Coordinate>& vertices, double minTurnAngle_deg,
                             double entryOffset_m = 0.0) {
    return planner_.planSerialRoute(vertices, kRadius_m, entryOffset_m, minTurnAngle_deg);
  }

  // A chain in from the west, due east into V, and out of V at `outgoing_deg`.
  static std::vector<Coordinate> corner(double outgoing_deg, const Coordinate& vertex) {
    // The included angle at the vertex lies between the bearing back to the start, 270, and the
    // outgoing bearing. Outgoing 240 and 300 both give 30 degrees, on opposite sides of the
    // incoming line.
    return {ribbon_test::destination(vertex, 1000.0, 270.0), vertex,
            ribbon_test::destination(vertex, 1000.0, outgoing_deg)};
  }

  ribbon_test::ObservedPlanner planner_;
  // An independent measure for the tests: expected angles, distances and bearings come from here
  // and not from the planner.
  const kv::wen::qel::GeoSpheroid geodesy_{};
};

TEST_F(SerialRoute, EveryVertexBecomesAnActionPoint) {
  const Coordinate v = ribbon_test::origin();
  struct Row {
    const char* name;
    std::vector<Coordinate> vertices;
    const char* expectedKinds;
  };
  // The first and last vertices have no corner, so only the rows with three vertices compare an
  // angle with the limit of 60: 180 for the straight line and 90 for the right angle, both too
  // wide for a loop.
  const Row rows[] = {
      {"no vertex", {}, ""},
      {"one vertex", {v}, "A"},
      {"two vertices", {v, ribbon_test::destination(v, 500, 45)}, "AA"},
      {"a straight line (included angle 180)", ribbon_test::lineOfLegs(v, {{90, 500}, {90, 500}}),
       "AAA"},
      {"a right angle, wider than the limit", ribbon_test::lineOfLegs(v, {{90, 500}, {0, 500}}),
       "AAA"},
  };
  for (const Row& row : rows) {
    const ribbon_test::StreamCapture console(std::cout);
    const std::vector<Waypoint> route = plan(row.vertices, 60.0);
    EXPECT_EQ(kindsOf(route), row.expectedKinds) << row.name;
    // Without loops the route has one point per vertex, so the same index serves both lists.
    for (std::size_t i = 0; i < route.size(); ++i) {
      Waypoint point = route[i];
      EXPECT_EQ(point.motionType().getAsGInt32(), 128) << row.name;
      EXPECT_EQ(point.position().x, row.vertices[i].x) << row.name;
      EXPECT_EQ(point.position().y, row.vertices[i].y) << row.name;
    }
    // The trace belongs to loops, so a route without one prints nothing.
    EXPECT_EQ(console.text(), "") << row.name;
  }
}

// The comparison is strict: a corner gets a loop when its included angle is below the limit, not
// when it equals it. The vehicle's model can rule the loop out whatever the angle.
TEST_F(SerialRoute, LoopsOnlyBelowTheMinimumTurnAngle) {
  const std::vector<Coordinate> sharp = corner(240.0, ribbon_test::origin());
  // The limit in the first row is this measured value and not a literal 30, which rounding on the
  // spheroid could put on either side of the angle.
  const double included_deg = geodesy_.getIncludedAngle(sharp[1], sharp[0], sharp[2]);
  ASSERT_NEAR(included_deg, 30.0, 1e-6);
  struct Row {
    const char* name;
    const char* vehicleModel;
    double minTurnAngle_deg;
    const char* expectedKinds;
  };
  // The next double above the angle is the smallest limit that still asks for a loop.
  const double justAbove = std::nextafter(included_deg, kInf);
  // From the third row on the limit is 170, far above the 30 degree corner, so the model alone
  // decides. The prefix must be complete and at the start of the name, in any letter case; a
  // shorter or empty model must not match.
  const Row rows[] = {
      {"angle equal to the limit", "KvFixedWing", included_deg, "AAA"},
      {"angle just below the limit", "KvFixedWing", justAbove, "AAPPPRA"},
      {"PH prefix", "PHX-2", 170.0, "AAA"},
      {"ph prefix in small letters", "phantom", 170.0, "AAA"},
      {"DJI prefix", "DJI Matrice", 170.0, "AAA"},
      {"dJi prefix in mixed letters", "dJi-m30", 170.0, "AAA"},
      {"a prefix inside the name does not count", "XPH-1", 170.0, "AAPPPRA"},
      {"one letter of a prefix", "P", 170.0, "AAPPPRA"},
      {"two letters of DJI", "DJ", 170.0, "AAPPPRA"},
      {"an empty model", "", 170.0, "AAPPPRA"},
  };
  for (const Row& row : rows) {
    useVehicle(row.vehicleModel);
    const ribbon_test::StreamCapture console(std::cout);
    EXPECT_EQ(kindsOf(plan(sharp, row.minTurnAngle_deg)), row.expectedKinds) << row.name;
  }
}

TEST_F(SerialRoute, LoopPointsFollowTheWorkedExampleOnTheSpheroid) {
  // The worked example is flat. On the spheroid the loop's bearings are those of the legs at
  // their far ends, 1 km from the vertex, where at 40 N the meridians are turned by up to
  // 0.0075 degrees against the vertex's: over the loop's 450 m that moves a point by up to
  // 6 cm (measured: 5.7 cm). 0.1 m, a thousandth of the radius, bounds it.
  constexpr double kTolerance_m = 0.1;
  struct Row {
    const char* name;
    double outgoing_deg;
    double sideOfLoop;  // +1: P1 and P2 north of the incoming line, -1: south
  };
  // Heading 90 to 240 is a clockwise turn of 150 degrees, yet the loop bulges north, to the left:
  // the vehicle flies past the vertex, turns left three times and comes back over it on the new
  // heading. Outgoing 300 mirrors this to the south.
  const Row rows[] = {{"clockwise turn, outgoing 240", 240.0, +1.0},
                      {"counter-clockwise turn, outgoing 300", 300.0, -1.0}};
  Coordinate vertex = ribbon_test::origin();
  // Nonzero z and w make it visible that the loop points take both from the vertex.
  vertex.z = 123.0;
  vertex.w = 42.0;
  for (const Row& row : rows) {
    const ribbon_test::StreamCapture console(std::cout);
    const std::vector<Waypoint> route = plan(corner(row.outgoing_deg, vertex), 60.0);
    ASSERT_EQ(kindsOf(route), "AAPPPRA") << row.name;

    // East and north of the vertex, in loop radii.
    const auto offsetOf = [&](const Waypoint& point) {
      const Coordinate position = point.position();
      const double distance_m = geodesy_.getDistance(vertex, position);
      const double bearing_rad = geodesy_.getBearing(vertex, position) / 180.0 * M_PI;
      // A bearing runs clockwise from north, so the sine gives the east part and the cosine the
      // north part: bearing 90 is all east.
      return std::pair{distance_m * std::sin(bearing_rad), distance_m * std::cos(bearing_rad)};
    };
    const double r = kRadius_m;
    // P1 lies on the outgoing line extended backward through the vertex, where it is two radii
    // from the incoming line. At 30 degrees that is 2r / sin 30 = 4r from the vertex, or 4r * cos
    // 30 along the incoming line: 346.4 m for a radius of 100 m.
    const double backOff = 4.0 * std::cos(30.0 / 180.0 * M_PI);  // 3.464 radii
    struct Expected {
      const char* point;
      std::size_t index;
      double east_m;
      double north_m;
    };
    // The route visits the points in the order P3, P2, P1: on past the vertex to 446.4 m, 200 m to
    // the side, then back to 346.4 m, from where the outgoing line leads through the vertex.
    const Expected expected[] = {{"P3", 2, (backOff + 1.0) * r, 0.0},
                                 {"P2", 3, (backOff + 1.0) * r, row.sideOfLoop * 2.0 * r},
                                 {"P1", 4, backOff * r, row.sideOfLoop * 2.0 * r}};
    for (const Expected& point : expected) {
      const auto [east_m, north_m] = offsetOf(route[point.index]);
      EXPECT_NEAR(east_m, point.east_m, kTolerance_m) << row.name << ", " << point.point;
      EXPECT_NEAR(north_m, point.north_m, kTolerance_m) << row.name << ", " << point.point;
      EXPECT_EQ(route[point.index].position().z, vertex.z) << row.name << ", " << point.point;
      EXPECT_EQ(route[point.index].position().w, vertex.w) << row.name << ", " << point.point;
      EXPECT_EQ(route[point.index].entityType(), "ENT_Waypoint") << row.name;
    }
    // The vertex is crossed twice, at index 1 on the incoming line and at index 5 on the outgoing
    // one. Both crossings are action points and must match the vertex exactly, without the
    // tolerance given to the loop points.
    for (const std::size_t crossing : {std::size_t{1}, std::size_t{5}}) {
      const Coordinate position = route[crossing].position();
      EXPECT_EQ(position.x, vertex.x) << row.name;
      EXPECT_EQ(position.y, vertex.y) << row.name;
      EXPECT_EQ(position.z, vertex.z) << row.name;
      EXPECT_EQ(route[crossing].entityType(), "ENT_Actpoint") << row.name;
    }
    for (const Waypoint& point : route) {
      EXPECT_EQ(Waypoint(point).motionType().getAsGInt32(), 128) << row.name;
    }
  }
}

// An angle of 0 is below the limit of 90, but the outgoing leg runs straight back along the
// incoming one. The two lines never get two radii apart, so the loop has no finite position and
// the vertex stays a plain action point.
TEST_F(SerialRoute, AnIncludedAngleOfZeroBuildsNoLoop) {
  const Coordinate v = ribbon_test::origin();
  const Coordinate back = ribbon_test::destination(v, 1000.0, 270.0);
  const ribbon_test::StreamCapture console(std::cout);
  const std::vector<Waypoint> route = plan({back, v, back}, 90.0);
  EXPECT_EQ(kindsOf(route), "AAA");
  EXPECT_EQ(console.text(), "");
  for (const Waypoint& point : route) {
    EXPECT_TRUE(std::isfinite(point.position().x) && std::isfinite(point.position().y));
  }
}

// An inner vertex is dropped when it equals the one before it, unless needTarget is set. The first
// and last vertices stay in any case, so {a, a, c, c} loses only its second a and gives three
// points.
TEST_F(SerialRoute, RepeatedVertices) {
  const Coordinate a = ribbon_test::origin();
  const Coordinate b = ribbon_test::destination(a, 500, 90);
  const Coordinate c = ribbon_test::destination(b, 500, 90);
  const Coordinate sharp = ribbon_test::destination(c, 500, 250);
  const auto shifted = [](Coordinate point, double dx, double dz, double dw) {
    point.x += dx;
    point.z += dz;
    point.w += dw;
    return point;
  };
  const auto withZW = [](Coordinate point, double z, double w) {
    point.z = z;
    point.w = w;
    return point;
  };
  struct Row {
    const char* name;
    std::vector<Coordinate> vertices;
    const char* needTarget;  // "absent", "false" or "true"
    const char* expectedKinds;
  };
  // Equality allows 1e-12 per coordinate: shifts of 5e-13 still count as a repeat, one of 2e-12
  // does not. NaN in z or w equals NaN in the same place, whereas NaN in x never matches. In the
  // last two rows the corner at c has an included angle of 20 degrees, below the limit of 60, so a
  // loop would be due if the copies did not stand in between.
  const Row rows[] = {
      {"an exact repeat is dropped", {a, b, b, c}, "absent", "AAA"},
      {"an exact repeat is dropped when needTarget is false", {a, b, b, c}, "false", "AAA"},
      {"an exact repeat is an action point when needTarget is set", {a, b, b, c}, "true", "AAAA"},
      {"within 1e-12 is a repeat", {a, b, shifted(b, 5e-13, 5e-13, -5e-13), c}, "absent", "AAA"},
      {"2e-12 apart is new", {a, b, shifted(b, 2e-12, 0, 0), c}, "absent", "AAAA"},
      {"z 2e-12 apart is new", {a, b, shifted(b, 0, 2e-12, 0), c}, "absent", "AAAA"},
      {"NaN z and w on both sides are equal",
       {a, withZW(b, kNaN, kNaN), withZW(b, kNaN, kNaN), c},
       "absent",
       "AAA"},
      {"NaN z on one side only is new",
       {a, withZW(b, 0, 1), withZW(b, kNaN, 1), c},
       "absent",
       "AAAA"},
      {"NaN x makes the vertex new",
       {a, Coordinate{kNaN, b.y, b.z, b.w}, Coordinate{kNaN, b.y, b.z, b.w}, c},
       "absent",
       "AAAA"},
      {"the first and last vertices are always kept", {a, a, c, c}, "absent", "AAA"},
      {"two equal vertices", {a, a}, "absent", "AA"},
      {"a vertex that repeats the next one is kept", {a, b, b}, "absent", "AAA"},
      // A stripe's collapsed part: copies of one point at a corner sharper than the vehicle
      // turns. The first copy meets a zero-length leg and the others repeat it: no loop.
      {"copies at a sharp corner get no loop", {a, b, c, c, c, sharp}, "absent", "AAAA"},
      {"copies at a sharp corner are aimed", {a, b, c, c, c, sharp}, "true", "AAAAAA"},
  };
  for (const Row& row : rows) {
    // All rows share one planner, so a setting left by the row before would decide how this one
    // treats repeats.
    planner_.properties().erase("needTarget");
    if (std::string(row.needTarget) != "absent") {
      planner_.properties()["needTarget"] = std::string(row.needTarget) == "true" ? 1 : 0;
    }
    const ribbon_test::StreamCapture console(std::cout);
    EXPECT_EQ(kindsOf(plan(row.vertices, 60.0)), row.expectedKinds) << row.name;
  }
}

TEST_F(SerialRoute, TracesThePreTurnSideOfEachLoopOnOneLine) {
  const Coordinate start = ribbon_test::origin();
  // Both bends have an included angle of about 30 degrees: back bearing 270 against 240 at the
  // first, 60 against 90 at the second.
  const std::vector<Coordinate> twoSharpBends =
      ribbon_test::lineOfLegs(start, {{90, 1000}, {240, 1000}, {90, 1000}});
  constexpr double kEntryOffset_m = 7.5;
  std::ostringstream expected;
  for (std::size_t i = 1; i <= 2; ++i) {
    const double included_deg =
        geodesy_.getIncludedAngle(twoSharpBends[i], twoSharpBends[i - 1], twoSharpBends[i + 1]);
    const double tangent_m = kv::wen::msn::Planner::AcutePreTurnTangent(included_deg, kRadius_m);
    // The traced side is the tangent plus the radius plus the entry offset. Each entry ends in a
    // space and not a line break, so the entries of several loops run on in one line.
    expected << "preTurnSide: " << (tangent_m + kRadius_m) + kEntryOffset_m << " ";
  }
  const ribbon_test::StreamCapture console(std::cout);
  // Each bend contributes APPPR, the vertex, its loop and the vertex again, between the single
  // points for the two ends.
  EXPECT_EQ(kindsOf(plan(twoSharpBends, 60.0, kEntryOffset_m)), "AAPPPRAPPPRA");
  EXPECT_EQ(console.text(), expected.str());
  EXPECT_EQ(console.text().find('\n'), std::string::npos);
}

// One NaN or infinite argument empties the whole route, action points included, and neither the
// console nor the error handler hears of it. The corner is sharp enough for a loop at the ordinary
// limit of 60, so planning that went ahead would show up in the trace.
TEST_F(SerialRoute, NonFiniteParametersGiveAnEmptyRouteSilently) {
  const std::vector<Coordinate> sharp = corner(240.0, ribbon_test::origin());
  struct Row {
    const char* name;
    double radius_m;
    double entryOffset_m;
    double minTurnAngle_deg;
  };
  const Row rows[] = {
      {"NaN radius", kNaN, 0, 60},         {"infinite radius", kInf, 0, 60},
      {"NaN entry offset", 100, kNaN, 60}, {"infinite entry offset", 100, -kInf, 60},
      {"NaN angle limit", 100, 0, kNaN},   {"infinite angle limit", 100, 0, kInf},
  };
  for (const Row& row : rows) {
    const ribbon_test::StreamCapture console(std::cout);
    const ribbon_test::ErrorCapture capture;
    EXPECT_TRUE(
        planner_.planSerialRoute(sharp, row.radius_m, row.entryOffset_m, row.minTurnAngle_deg)
            .empty())
        << row.name;
    EXPECT_EQ(console.text(), "") << row.name;
    EXPECT_TRUE(capture.errors().empty()) << row.name;
  }
}

// Not derived from std::exception, so a handler for standard exceptions does not catch it.
struct NotAStandardException {};

// Planning is made to fail through the stream that takes the loop trace. That needs a sharp
// corner: a route without loops writes nothing and would never touch the failing stream.
TEST_F(SerialRoute, AFailureOnTheWayIsOneLineAndAnEmptyRoute) {
  const std::vector<Coordinate> sharp = corner(240.0, ribbon_test::origin());
  {
    const ribbon_test::FailingStream<NotAStandardException> console(std::cout);
    const ribbon_test::ErrorCapture capture;
    EXPECT_TRUE(plan(sharp, 60.0).empty());
    EXPECT_EQ(capture.bodies(),
              std::vector<std::string>{" [Fatal] -> Unknown exception in "
                                       "kv::wen::msn::RibbonPlanner::planSerialRoute"});
    // The message text says Fatal, but the error is raised with the debug class.
    EXPECT_EQ(capture.errors().at(0).errorClass, CE_Debug);
  }
  {
    const ribbon_test::FailingStream<void> console(std::cout);
    const ribbon_test::ErrorCapture capture;
    EXPECT_TRUE(plan(sharp, 60.0).empty());
    ASSERT_EQ(capture.errors().size(), 1u);
    const std::string body = capture.bodies()[0];
    // Only the two ends of the line are compared; the part between them is left open. This failure
    // is labelled Failure, where the unknown exception above is Fatal.
    EXPECT_EQ(body.rfind(" [Failure] -> ", 0), 0u) << body;
    EXPECT_TRUE(body.ends_with(" in kv::wen::msn::RibbonPlanner::planSerialRoute")) << body;
  }
}

}  // namespace
