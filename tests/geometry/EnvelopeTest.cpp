/*
 * Checks how an Envelope, a box of minimum and maximum bounds on X, Y, Z and M, is stored, queried
 * and combined. One table pairs a subject with another box and lists by hand the expected answer
 * of each query and the bounds left by Merge and Intersect. A single loop runs each row through
 * both kinds of call, giving the mutating ones their own copies. Results are compared bound by
 * bound, because NaN and infinite bounds are part of the behaviour under test. A second test fixes
 * the order of the bounds in the constructor and in resetExtents.
 */
#include "ribbon/Envelope.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <type_traits>

namespace {

// Envelope has to stay eight doubles that can be copied as raw bytes: a virtual method or an extra
// field stops the build here.
static_assert(std::is_trivially_copyable_v<Envelope>);
static_assert(std::is_standard_layout_v<Envelope> && sizeof(Envelope) == 8 * sizeof(double));

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The order is minimum before maximum, axis by axis, so index 5 in a failure message means MaxZ.
std::array<double, 8> boundsOf(const Envelope& e) {
  return {e.MinX, e.MaxX, e.MinY, e.MaxY, e.MinZ, e.MaxZ, e.MinM, e.MaxM};
}

// Equal bound by bound, a NaN matching a NaN.
testing::AssertionResult sameBounds(const Envelope& actual, const Envelope& expected) {
  const std::array<double, 8> a = boundsOf(actual);
  const std::array<double, 8> b = boundsOf(expected);
  for (std::size_t i = 0; i < a.size(); ++i) {
    // NaN never equals itself, so a pair of NaNs needs its own test; infinities compare correctly
    // with ==.
    const bool same = (std::isnan(a[i]) && std::isnan(b[i])) || a[i] == b[i];
    if (!same) {
      return testing::AssertionFailure()
             << "bound " << i << " is " << a[i] << ", expected " << b[i];
    }
  }
  return testing::AssertionSuccess();
}

// Merging one point into an empty envelope gives minimum equal to maximum on each axis: (1, 2, 3,
// 4) becomes 1, 1, 2, 2, 3, 3, 4, 4.
Envelope pointEnvelope(double x, double y, double z, double m) {
  Envelope e;
  e.Merge(x, y, z, m);
  return e;
}

Envelope box(double lo, double hi) { return Envelope(lo, hi, lo, hi, lo, hi, lo, hi); }
Envelope flat(double lo, double hi) { return Envelope(lo, hi, lo, hi); }  // Z and M empty

TEST(Envelope, EdgeCases) {
  // An axis counts as set only when both its bounds differ from the empty ones, so X from 0 to
  // -infinity is unset while Y from -infinity to +infinity is set. In these rows isInit is true as
  // soon as one axis is set.
  struct Row {
    const char* name;
    Envelope subject;
    Envelope other;
    bool isInit;
    std::array<bool, 4> axisInit;  // X, Y, Z, M
    bool intersects;
    bool contains;
    Envelope merged;       // subject.Merge(other)
    Envelope intersected;  // subject.Intersect(other)
  };
  // Empty Z and M are enough to make two flat boxes not intersect, yet an empty box is contained
  // by any subject paired with it here. Merge depends on the order with NaN: the other box's bound
  // wins, whichever side holds the NaN.
  const Envelope empty;
  // clang-format off
  const Row rows[] = {
      {"default is empty", empty, empty, false, {false, false, false, false}, false, true, empty,
       empty},
      {"point merged into empty, then merged with empty", pointEnvelope(1, 2, 3, 4), empty, true,
       {true, true, true, true}, false, true, Envelope(1, 1, 2, 2, 3, 3, 4, 4), empty},
      {"empty merged with a set one", empty, box(0, 1), false, {false, false, false, false}, false,
       false, box(0, 1), empty},
      {"X and Y set, Z and M empty", flat(0, 10), flat(2, 3), true, {true, true, false, false},
       false, true, flat(0, 10), empty},
      {"Z and M empty does not contain a set Z and M", flat(0, 10), box(2, 3), true,
       {true, true, false, false}, false, false, Envelope(0, 10, 0, 10, 2, 3, 2, 3), empty},
      {"all set: contains and intersects itself", box(0, 1), box(0, 1), true,
       {true, true, true, true}, true, true, box(0, 1), box(0, 1)},
      {"inner box", box(0, 10), box(2, 3), true, {true, true, true, true}, true, true, box(0, 10),
       box(2, 3)},
      {"overlapping boxes", box(0, 2), box(1, 3), true, {true, true, true, true}, true, false,
       box(0, 3), box(1, 2)},
      {"touching on X only", Envelope(0, 1, 0, 5, 0, 5, 0, 5), Envelope(1, 2, 0, 5, 0, 5, 0, 5),
       true, {true, true, true, true}, true, false, Envelope(0, 2, 0, 5, 0, 5, 0, 5),
       Envelope(1, 1, 0, 5, 0, 5, 0, 5)},
      {"disjoint", box(0, 1), box(2, 3), true, {true, true, true, true}, false, false, box(0, 3),
       empty},
      {"one finite bound leaves the axis unset", Envelope(0, -kInf, -kInf, kInf), empty, true,
       {false, true, false, false}, false, true, Envelope(0, -kInf, -kInf, kInf), empty},
      {"empty intersecting the whole space takes its bounds", empty, box(-kInf, kInf), false,
       {false, false, false, false}, true, false, box(-kInf, kInf), box(-kInf, kInf)},
      {"a NaN bound of this one is replaced in a merge", Envelope(kNaN, 1, 0, 1, 0, 1, 0, 1),
       box(0, 1), true, {true, true, true, true}, false, false, box(0, 1), empty},
      {"a NaN bound of the other one replaces this one's", box(0, 1),
       Envelope(kNaN, 1, 0, 1, 0, 1, 0, 1), true, {true, true, true, true}, false, false,
       Envelope(kNaN, 1, 0, 1, 0, 1, 0, 1), empty},
      {"minimum above maximum is kept as given", Envelope(5, 1, 5, 1, 5, 1, 5, 1), box(0, 10),
       true, {true, true, true, true}, true, false, box(0, 10), Envelope(5, 1, 5, 1, 5, 1, 5, 1)},
  };
  for (const Row& row : rows) {
    const Envelope subject = row.subject;
    EXPECT_EQ(subject.IsInit(), row.isInit) << row.name;
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::array<bool, 4>{subject.isXInit(), subject.isYInit(), subject.isZInit(),
                                   subject.isMInit()}),
              row.axisInit)
        << row.name;
    EXPECT_EQ(subject.Intersects(row.other), row.intersects) << row.name;
    EXPECT_EQ(subject.Contains(row.other), row.contains) << row.name;
    EXPECT_TRUE(sameBounds(subject, row.subject)) << row.name << ": the tests changed it";

    Envelope merged = row.subject;
    merged.Merge(row.other);
    EXPECT_TRUE(sameBounds(merged, row.merged)) << row.name << ": Merge";
    // Intersect starts again from the row's subject, since Merge has already changed the other
    // copy.
    Envelope intersected = row.subject;
    intersected.Intersect(row.other);
    EXPECT_TRUE(sameBounds(intersected, row.intersected)) << row.name << ": Intersect";
  }
}

TEST(Envelope, StoresTheEightBoundsInFieldOrder) {
  const Envelope built(1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(boundsOf(built), (std::array<double, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  Envelope reset;
  // Falling values put each minimum above its maximum, which shows that nothing is sorted or
  // swapped on the way in.
  reset.resetExtents(8, 7, 6, 5, 4, 3, 2, 1);
  EXPECT_EQ(boundsOf(reset), (std::array<double, 8>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(boundsOf(Envelope()), (std::array<double, 8>{kInf, -kInf, kInf, -kInf, kInf, -kInf,
                                                         kInf, -kInf}));
}

}  // namespace
