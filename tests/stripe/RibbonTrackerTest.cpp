// The tracker as the planner drives it: its settings, the passes, the layout of its result and
// what it does with settings it cannot use.
#include "GeodesicReference.h"
#include "StripeInvariants.h"
#include "StripeTestSupport.h"

#include <kv/wen/msn/Progress.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace stripe_test {
namespace {

using kv::wen::msn::Feature;
using kv::wen::msn::Geometry;
using kv::wen::msn::ProgressFunc;

// Five vertices, the start and one per move. The first turn is 0, so the course runs at about 60,
// 30, 75 and 85 degrees, with one left bend and two right ones: both sides of the line have inner
// and outer corners.
std::vector<Coordinate> bentLine() {
  return drawLine(45.0, 7.0, 60.0, {{0, 1000}, {-30, 1000}, {45, 1000}, {10, 1000}});
}

// The two settings that change from pass to pass: a signed offset, positive to the left of the
// line, and a sweep of 0 along the line or 1 reversed.
struct Pass {
  double offset_m;
  int sweep;
};

// Both settings are written before either call, since the tracker reads them from its own
// properties, not from arguments. `target` is replaced by what preProgress returns, so the next
// pass and the caller go on with the prepared target. The last pass's settings stay on the
// tracker, and needCheck is left as the caller set it.
void runPasses(RibbonTracker& tracker, Target& target, const std::vector<Pass>& passes) {
  for (const Pass& pass : passes) {
    tracker.signOffset() = pass.offset_m;
    tracker.sweepDirction() = pass.sweep;
    target = tracker.preProgress(target, ProgressFunc());
    tracker.rebuild(target, ProgressFunc());
  }
}

// Compares x and y bit for bit, with no tolerance, so it suits only points that come from the same
// computation. Differences in z or w go unnoticed.
bool samePoints(const std::vector<Coordinate>& a, const std::vector<Coordinate>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

TEST(Builder, TheBaseBuilderCopiesTheTargetAndAddsNoFeatures) {
  kv::wen::msn::Builder builder;
  Target target = targetOf(bentLine());
  target.routeSpacing() = 250.0;
  // Preparing hands back the same shared state, while the result of rebuild below must have a
  // state of its own: equal vertices and spacing, but nothing shared.
  EXPECT_TRUE(builder.preProgress(target, ProgressFunc()).sharesStateWith(target));
  builder.rebuild(target, ProgressFunc());
  Target built = builder.result();
  EXPECT_TRUE(samePoints(built.shape().vertices(), target.shape().vertices()));
  EXPECT_EQ(built.routeSpacing().getAsDouble(), 250.0);
  EXPECT_TRUE(built.features().empty());
  EXPECT_FALSE(built.sharesStateWith(target));
}

TEST(RibbonTracker, ResultHasNoFeaturesBeforeTheFirstPass) {
  const RibbonTracker tracker;
  EXPECT_TRUE(tracker.result().features().empty());
  // Index 2 is where the stripes sit once a pass has run; before that, asking for it throws and
  // yields no empty feature.
  EXPECT_THROW(tracker.result().getFeatureAt(2), std::out_of_range);
}

TEST(RibbonTracker, SettingsAreEntriesOfItsPropertyMap) {
  RibbonTracker tracker;
  tracker.needCheck() = 1;
  tracker.signOffset() = -250.0;
  tracker.sweepDirction() = 1;
  // The accessors write through to the map under keys spelled exactly like the methods,
  // "sweepDirction" included, so changing the spelling on one side only would fail here.
  EXPECT_EQ(tracker.props().at("needCheck").getAsGInt32(), 1);
  EXPECT_EQ(tracker.props().at("signOffset").getAsDouble(), -250.0);
  EXPECT_EQ(tracker.props().at("sweepDirction").getAsGInt32(), 1);
}

TEST(RibbonTracker, EachPassAddsItsStripeInPassOrder) {
  const std::vector<Coordinate> line = bentLine();
  const std::vector<Pass> passes = {{500.0, 0}, {0.0, 1}, {-500.0, 0}};
  RibbonTracker tracker;
  Target target = targetOf(line);
  runPasses(tracker, target, passes);

  const Target built = tracker.result();
  // Three is the fixed layout, not the number of passes: the target line, then the outline, then
  // one feature holding every stripe as a subset. Two passes give three features as well.
  ASSERT_EQ(built.features().size(), 3u);
  EXPECT_TRUE(samePoints(built.getFeatureAt(0).shape().vertices(), line));
  const std::vector<std::vector<Coordinate>> stripes = stripesOf(tracker);
  ASSERT_EQ(stripes.size(), passes.size());
  for (std::size_t i = 0; i < passes.size(); ++i) {
    EXPECT_TRUE(samePoints(stripes[i], buildStripe(line, passes[i].offset_m, passes[i].sweep)))
        << "pass " << i;
  }
  // The two lists run parallel to the stripes: entry i holds the offset and sweep that made stripe
  // i.
  const Feature stripeFeature = built.getFeatureAt(2);
  EXPECT_EQ(stripeFeature.properties().at("stripeOffsets").getAsDoubles(),
            (std::vector<double>{500.0, 0.0, -500.0}));
  EXPECT_EQ(stripeFeature.properties().at("stripeSweeps").getAsIntegers(),
            (std::vector<int>{0, 1, 0}));
}

TEST(RibbonTracker, OutlineRunsRoundTheOutermostStripes) {
  const std::vector<Coordinate> line = bentLine();
  RibbonTracker tracker;
  Target target = targetOf(line);
  // The outermost offsets come second and last, so the outline has to pick them by value and not
  // by pass order.
  runPasses(tracker, target, {{250.0, 0}, {750.0, 1}, {-250.0, 0}, {-750.0, 1}});

  const std::vector<Coordinate> ring = tracker.result().getFeatureAt(1).shape().vertices();
  // The ring goes out along the left stripe, back along the right one, and ends on its first
  // vertex again: 5 + 5 + 1 = 11 vertices.
  std::vector<Coordinate> expected = buildStripe(line, 750.0);
  const std::vector<Coordinate> right = buildStripe(line, -750.0);
  expected.insert(expected.end(), right.rbegin(), right.rend());
  expected.push_back(expected.front());
  EXPECT_TRUE(samePoints(ring, expected));
}

TEST(RibbonTracker, OutlineOfStripesOnOneSideClosesOverTheLine) {
  const std::vector<Coordinate> line = bentLine();
  RibbonTracker tracker;
  Target target = targetOf(line);
  runPasses(tracker, target, {{300.0, 0}, {600.0, 1}});

  const std::vector<Coordinate> ring = tracker.result().getFeatureAt(1).shape().vertices();
  std::vector<Coordinate> expected = buildStripe(line, 600.0);
  // With no stripe on the right, the target line itself serves as the other edge, walked
  // backwards; the inner stripe at 300 m plays no part.
  expected.insert(expected.end(), line.rbegin(), line.rend());
  expected.push_back(expected.front());
  EXPECT_TRUE(samePoints(ring, expected));
}

TEST(RibbonTracker, PreparingReturnsTheTargetItselfAndCanBeRepeated) {
  const std::vector<Coordinate> line = bentLine();
  RibbonTracker tracker;
  Target target = targetOf(line);
  target.stripeCount() = 3;
  const Target prepared = tracker.preProgress(target, ProgressFunc());
  EXPECT_TRUE(prepared.sharesStateWith(target));
  Target again = prepared;
  const Target preparedAgain = tracker.preProgress(again, ProgressFunc());
  // Compared with the first target, not with `prepared`, so the shared state must survive both
  // calls.
  EXPECT_TRUE(preparedAgain.sharesStateWith(target));
  EXPECT_TRUE(samePoints(preparedAgain.shape().vertices(), line));
  EXPECT_EQ(Target(preparedAgain).stripeCount().getAsGInt32(), 3);
}

TEST(RibbonTracker, OtherSettingsAreCarriedIntoEveryFeature) {
  RibbonTracker tracker;
  tracker.props()["sensorModel"] = "KvSAR-X";
  tracker.props()["viewBearing"] = 30.0;
  tracker.props()["antennaAngle"] = 2.5;
  tracker.props()["fov"] = 20.0;
  tracker.props()["relativeHeight"] = 3000.0;
  // Set to 1 so that its absence from the features below shows it was held back, not merely unset;
  // runPasses sets the other two pass settings.
  tracker.needCheck() = 1;
  Target target = targetOf(bentLine());
  runPasses(tracker, target, {{400.0, 0}});

  for (const Feature& feature : tracker.result().features()) {
    const auto& properties = feature.properties();
    EXPECT_EQ(properties.at("sensorModel").getAsString(), "KvSAR-X");
    EXPECT_EQ(properties.at("viewBearing").getAsDouble(), 30.0);
    EXPECT_EQ(properties.at("antennaAngle").getAsDouble(), 2.5);
    EXPECT_EQ(properties.at("fov").getAsDouble(), 20.0);
    EXPECT_EQ(properties.at("relativeHeight").getAsDouble(), 3000.0);
    EXPECT_EQ(properties.count("needCheck"), 0u);
    EXPECT_EQ(properties.count("signOffset"), 0u);
    EXPECT_EQ(properties.count("sweepDirction"), 0u);
  }
}

TEST(RibbonTracker, CopiesShareOneResult) {
  RibbonTracker tracker;
  // Copied before any pass has run, so the stripe found through the original can only have come by
  // way of a result the two share.
  RibbonTracker copy = tracker;
  Target target = targetOf(bentLine());
  runPasses(copy, target, {{200.0, 0}});
  EXPECT_EQ(stripesOf(tracker).size(), 1u);
}

// The host reads what a planner's builder made from the target, after the builder is gone: the
// last builder's result, every pass in it; a target no builder rebuilt over has none.
TEST(RibbonTracker, TheLastResultStaysOnTheTargetItWasBuiltOver) {
  Target target = targetOf(bentLine());
  EXPECT_TRUE(RibbonTracker::lastResultOver(target).features().empty());
  {
    // Both trackers end with this block, so the reads after it depend on the target alone keeping
    // the result.
    RibbonTracker first;
    runPasses(first, target, {{300.0, 0}});
    RibbonTracker tracker;
    runPasses(tracker, target, {{200.0, 0}, {-200.0, 1}});
    EXPECT_TRUE(RibbonTracker::lastResultOver(target).sharesStateWith(tracker.result()));
  }
  const Target built = RibbonTracker::lastResultOver(target);
  ASSERT_EQ(built.features().size(), 3u);
  const std::vector<Geometry>& stripes = built.features()[2].shape().subsets();
  // Two stripes, not three: the second tracker's result replaced the first one's, and the 300 m
  // stripe went with it.
  ASSERT_EQ(stripes.size(), 2u);
  EXPECT_EQ(stripes[1].vertices().size(), bentLine().size());
  // Same coordinates but a separate target: results belong to the target's state, not to its
  // geometry.
  const Target untouched = targetOf(bentLine());
  EXPECT_TRUE(kv::wen::msn::Builder::lastResultOver(untouched).features().empty());
}

TEST(RibbonTracker, RepeatedVerticesKeepOneStripeVertexEach) {
  const std::vector<Coordinate> line = bentLine();
  std::vector<Coordinate> repeating;
  for (std::size_t i = 0; i < line.size(); ++i) {
    repeating.push_back(line[i]);
    // Vertices 0, 2 and 4 are doubled, which covers a repeat at the start, inside and at the end,
    // and makes 8 vertices out of 5.
    if (i == 0 || i == 2 || i + 1 == line.size()) {
      Coordinate again = line[i];
      again.y += 1e-9;  // 0.1 mm: a repeat
      // A different height tells whether a repeat keeps its own z while sharing the x and y of the
      // vertex it repeats.
      again.z = line[i].z + 0.5;
      repeating.push_back(again);
    }
  }
  const std::vector<Coordinate> plain = buildStripe(line, 300.0);
  const std::vector<Coordinate> stripe = buildStripe(repeating, 300.0);
  ASSERT_EQ(plain.size(), line.size());
  ASSERT_EQ(stripe.size(), repeating.size());
  // Counts the distinct vertices met so far, so plain[next - 1] is the one the current vertex
  // stands for. Indices 0 and 1 both map to plain[0], index 2 to plain[1], and indices 3 and 4 to
  // plain[2].
  std::size_t next = 0;
  for (std::size_t i = 0; i < repeating.size(); ++i) {
    const bool isRepeat = i > 0 && distance_m(repeating[i], repeating[i - 1]) < 1e-3;
    if (!isRepeat) ++next;
    EXPECT_EQ(stripe[i].x, plain[next - 1].x) << "vertex " << i;
    EXPECT_EQ(stripe[i].y, plain[next - 1].y) << "vertex " << i;
    EXPECT_EQ(stripe[i].z, repeating[i].z) << "vertex " << i;
  }
}

TEST(RibbonTracker, SettingsItCannotUseAreRejectedAndLeaveTheResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    double offset_m;
    int sweep;
    const char* message;
  };
  const Row rows[] = {
      {"offset not a number", nan, 0, "signOffset must be a finite number of metres"},
      {"infinite offset", infinity, 0, "signOffset must be a finite number of metres"},
      {"sweep 2", 100.0, 2, "sweepDirction must be 0 (along the line) or 1 (reversed), got 2"},
      {"sweep -1", 100.0, -1, "sweepDirction must be 0 (along the line) or 1 (reversed), got -1"},
  };
  for (const Row& row : rows) {
    RibbonTracker tracker;
    Target target = targetOf(bentLine());
    // A good pass comes first, so that there is a result for the rejected one to leave alone.
    runPasses(tracker, target, {{100.0, 0}});
    tracker.signOffset() = row.offset_m;
    tracker.sweepDirction() = row.sweep;
    try {
      tracker.rebuild(target, ProgressFunc());
      // Records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << row.name << ": no exception";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos)
          << row.name << ": " << error.what();
    }
    EXPECT_EQ(stripesOf(tracker).size(), 1u) << row.name;
  }
}

TEST(RibbonTracker, ProgressIsAskedBeforeAndToldAfter) {
  RibbonTracker tracker;
  Target target = targetOf(bentLine());
  std::vector<double> fractions;
  tracker.rebuild(target, [&fractions](double done, const char*, void*) {
    fractions.push_back(done);
    return 1;
  });
  // Exactly two calls, 0.0 before the work and 1.0 after it; a return of 1 lets the pass go on.
  EXPECT_EQ(fractions, (std::vector<double>{0.0, 1.0}));

  const ProgressFunc stop = [](double, const char*, void*) { return 0; };
  // A return of 0 stops the pass with an exception, and the single stripe counted next is the one
  // from the first rebuild.
  EXPECT_THROW(tracker.rebuild(target, stop), std::runtime_error);
  EXPECT_EQ(stripesOf(tracker).size(), 1u);
}

TEST(RibbonTracker, NeedCheckMeasuresEveryCornerPoint) {
  // Within the promised range the check finds nothing.
  RibbonTracker tracker;
  tracker.needCheck() = 1;
  Target target = targetOf(bentLine());
  EXPECT_NO_THROW(runPasses(tracker, target, {{5000.0, 0}, {-5000.0, 1}}));

  // 1000 km round a 100 degree bend the corner formula is some metres off, and the check says
  // where.
  const std::vector<Coordinate> wide = drawLine(0.0, 10.0, 20.0, {{0, 3e6}, {100, 3e6}});
  RibbonTracker checking;
  checking.needCheck() = 1;
  checking.signOffset() = 1e6;
  Target far = targetOf(wide);
  try {
    checking.rebuild(far, ProgressFunc());
    FAIL() << "expected std::runtime_error";
  } catch (const std::runtime_error& error) {
    // Vertex 1 is the bend between the two 3000 km legs, the only corner this line has.
    EXPECT_NE(std::string(error.what()).find("target vertex 1"), std::string::npos) << error.what();
  }
  // A stripe that fails the check never reaches the result, which stays as empty as before the
  // first pass.
  EXPECT_TRUE(checking.result().features().empty());

  // The same line and offset pass when needCheck is not set, so the exception above comes from the
  // check and not from building the stripe.
  RibbonTracker unchecked;
  unchecked.signOffset() = 1e6;
  EXPECT_NO_THROW(unchecked.rebuild(far, ProgressFunc()));
}

}  // namespace
}  // namespace stripe_test
