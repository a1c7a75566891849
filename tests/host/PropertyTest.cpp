/*
 * Checks a value holder that can be empty or contain an integer, a boolean, a real, a text or a
 * list, and that can be read as any of these whatever it holds. Values are put in by assignment,
 * which also sets the reported type and subtype, and are read through named readers or casts that
 * must agree. Readers never fail: what does not fit is truncated, clamped or read as zero. The
 * remaining tests cover exact round trips, independent copies, moves that leave the source empty,
 * and an order across all kinds of value.
 */
#include "kv/wen/qel/Property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using kv::wen::qel::Property;

// Starts from an empty value and assigns to it, so each table entry takes its kind from the
// assignment operator chosen for the argument's type.
template <typename Value>
Property holding(const Value& value) {
  Property property;
  property = value;
  return property;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// NaN is unequal to itself, so two NaNs are accepted as the same here. 0.0 and -0.0 also count as
// the same; a test that cares about the sign has to check it separately.
bool sameReal(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// The vector's own comparison would reject lists that hold NaN, so the elements go through
// sameReal after the lengths have been matched.
bool sameReals(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!sameReal(a[i], b[i])) return false;
  }
  return true;
}

// One held value with the result expected from each reader. The columns after the value are type,
// subtype, boolean, 32-bit integer, 64-bit integer, real, text and list of reals.
struct ReadingRow {
  const char* name;
  Property value;
  OGRFieldType type;
  OGRFieldSubType subType;
  bool asBoolean;
  int asInt32;
  std::int64_t asInt64;
  double asDouble;
  const char* asString;
  std::vector<double> asDoubles;
};

// Integer readers cut toward zero (-2.75 gives -2), clamp to their range (1e300 gives the maximum)
// and turn NaN into 0. A text is read by its leading number, so " 12.9abc" gives 12.9 and, as an
// integer, 12. A list answers single-value readers with its first element, and an empty list gives
// zero.
TEST(PropertyTest, EveryKindReadsThroughEveryReader) {
  // 2^40 does not fit 32 bits, so the int reader clamps it, but it is exact both as a 64-bit
  // integer and as a real.
  const std::int64_t twoTo40 = std::int64_t{1} << 40;
  // For texts the boolean reader looks for words, not numbers: "1", "YES" and "True" are true,
  // while "42" and "1e3" are false although they read as nonzero. For reals it tests the unrounded
  // value, so 0.1 is true even though it reads as integer 0. The text 9007199254740993 is 2^53 +
  // 1, which no double can hold; the 64-bit reader must therefore parse it directly, while the
  // real reader gives 9007199254740992.
  const ReadingRow rows[] = {
      {"empty", Property(), OFTString, OFSTNone, false, 0, 0, 0.0, "", {}},
      {"int 1", holding(1), OFTInteger, OFSTNone, true, 1, 1, 1.0, "1", {1.0}},
      {"int 0", holding(0), OFTInteger, OFSTNone, false, 0, 0, 0.0, "0", {0.0}},
      {"int -7", holding(-7), OFTInteger, OFSTNone, true, -7, -7, -7.0, "-7", {-7.0}},
      {"bool true", holding(true), OFTInteger, OFSTBoolean, true, 1, 1, 1.0, "1", {1.0}},
      {"bool false", holding(false), OFTInteger, OFSTBoolean, false, 0, 0, 0.0, "0", {0.0}},
      {"int64 2^40 saturates as int",
       holding(twoTo40),
       OFTInteger64,
       OFSTNone,
       true,
       kIntMax,
       twoTo40,
       1099511627776.0,
       "1099511627776",
       {1099511627776.0}},
      {"real 2.75 truncates", holding(2.75), OFTReal, OFSTNone, true, 2, 2, 2.75, "2.75", {2.75}},
      {"real -2.75 truncates toward zero",
       holding(-2.75),
       OFTReal,
       OFSTNone,
       true,
       -2,
       -2,
       -2.75,
       "-2.75",
       {-2.75}},
      {"real 0.1 shortest text", holding(0.1), OFTReal, OFSTNone, true, 0, 0, 0.1, "0.1", {0.1}},
      {"real 1/3 needs 17 digits",
       holding(1.0 / 3.0),
       OFTReal,
       OFSTNone,
       true,
       0,
       0,
       1.0 / 3.0,
       "0.33333333333333331",
       {1.0 / 3.0}},
      {"real NaN reads 0 and false",
       holding(kNaN),
       OFTReal,
       OFSTNone,
       false,
       0,
       0,
       kNaN,
       "nan",
       {kNaN}},
      {"real 1e300 clamps high",
       holding(1e300),
       OFTReal,
       OFSTNone,
       true,
       kIntMax,
       kInt64Max,
       1e300,
       "1e+300",
       {1e300}},
      {"real -1e300 clamps low",
       holding(-1e300),
       OFTReal,
       OFSTNone,
       true,
       kIntMin,
       kInt64Min,
       -1e300,
       "-1e+300",
       {-1e300}},
      {"real 2^31 clamps as int",
       holding(2147483648.0),
       OFTReal,
       OFSTNone,
       true,
       kIntMax,
       2147483648,
       2147483648.0,
       "2147483648",
       {2147483648.0}},
      {"text 42 is not a boolean word",
       holding("42"),
       OFTString,
       OFSTNone,
       false,
       42,
       42,
       42.0,
       "42",
       {42.0}},
      {"text YES", holding("YES"), OFTString, OFSTNone, true, 0, 0, 0.0, "YES", {0.0}},
      {"text True",
       holding(CPLString("True")),
       OFTString,
       OFSTNone,
       true,
       0,
       0,
       0.0,
       "True",
       {0.0}},
      {"text 1", holding("1"), OFTString, OFSTNone, true, 1, 1, 1.0, "1", {1.0}},
      {"text numeric prefix",
       holding(" 12.9abc"),
       OFTString,
       OFSTNone,
       false,
       12,
       12,
       12.9,
       " 12.9abc",
       {12.9}},
      {"text exponent",
       holding("1e3"),
       OFTString,
       OFSTNone,
       false,
       1000,
       1000,
       1000.0,
       "1e3",
       {1000.0}},
      {"text big integer exact",
       holding("9007199254740993"),
       OFTString,
       OFSTNone,
       false,
       kIntMax,
       9007199254740993,
       9007199254740992.0,
       "9007199254740993",
       {9007199254740992.0}},
      {"text comma list",
       holding("1,2.5,-3"),
       OFTString,
       OFSTNone,
       false,
       1,
       1,
       1.0,
       "1,2.5,-3",
       {1.0, 2.5, -3.0}},
      {"text empty", holding(""), OFTString, OFSTNone, false, 0, 0, 0.0, "", {}},
      {"text null pointer",
       holding(static_cast<const char*>(nullptr)),
       OFTString,
       OFSTNone,
       false,
       0,
       0,
       0.0,
       "",
       {}},
      {"real list empty",
       holding(std::vector<double>{}),
       OFTRealList,
       OFSTNone,
       false,
       0,
       0,
       0.0,
       "",
       {}},
      {"real list",
       holding(std::vector<double>{250.0, -250.0}),
       OFTRealList,
       OFSTNone,
       true,
       250,
       250,
       250.0,
       "250,-250",
       {250.0, -250.0}},
      {"int list",
       holding(std::vector<int>{3, 4}),
       OFTIntegerList,
       OFSTNone,
       true,
       3,
       3,
       3.0,
       "3,4",
       {3.0, 4.0}},
  };
  for (const ReadingRow& row : rows) {
    const Property& value = row.value;
    EXPECT_EQ(value.type(), row.type) << row.name;
    EXPECT_EQ(value.subType(), row.subType) << row.name;
    // Only a value that was never assigned counts as empty. It reports OFTString just as an
    // assigned empty text does, so type alone cannot separate them and the row name is checked as
    // well.
    EXPECT_EQ(value.isEmpty(), row.type == OFTString && std::string(row.name) == "empty")
        << row.name;
    EXPECT_EQ(value.getAsBoolean(), row.asBoolean) << row.name;
    EXPECT_EQ(value.getAsGInt32(), row.asInt32) << row.name;
    EXPECT_EQ(value.getAsGInt64(), row.asInt64) << row.name;
    // The NaN row would fail a plain equality check, hence sameReal here and for the lists.
    EXPECT_TRUE(sameReal(value.getAsDouble(), row.asDouble))
        << row.name << ": " << value.getAsDouble();
    EXPECT_EQ(value.getAsString(), row.asString) << row.name;
    EXPECT_TRUE(sameReals(value.getAsDoubles(), row.asDoubles)) << row.name;

    // The casts must give the same answers as the named readers, including the word rule for texts
    // and clamping for integers.
    EXPECT_EQ(static_cast<bool>(value), row.asBoolean) << row.name;
    EXPECT_EQ(static_cast<int>(value), row.asInt32) << row.name;
    EXPECT_TRUE(sameReal(static_cast<double>(value), row.asDouble)) << row.name;
    EXPECT_EQ(static_cast<CPLString>(value), row.asString) << row.name;

    const Property copy = value;  // copies carry value and kind
    EXPECT_EQ(copy.type(), value.type()) << row.name;
    EXPECT_EQ(copy.subType(), value.subType()) << row.name;
    EXPECT_EQ(copy.getAsString(), value.getAsString()) << row.name;
  }
}

TEST(PropertyTest, IntegersAndRealsReadBackUnchanged) {
  for (int written : {0, 1, -1, 128, kIntMax, kIntMin}) {
    const Property value = holding(written);
    EXPECT_EQ(value.getAsGInt32(), written);
    // Any nonzero integer is true, negative ones included.
    EXPECT_EQ(value.getAsBoolean(), written != 0) << written;
    EXPECT_TRUE(value == written) << written;
  }
  // Covers the edges of the format: both zeros, values with no exact binary form, a number too
  // small for full precision, the largest finite double and infinity.
  const double reals[] = {0.0,
                          -0.0,
                          0.1,
                          1.0 / 3.0,
                          -2.5e-310,
                          6378137.0,
                          1.7976931348623157e308,
                          std::numeric_limits<double>::infinity()};
  for (double written : reals) {
    const Property value = holding(written);
    EXPECT_EQ(value.getAsDouble(), written);
    // Ordinary equality treats -0.0 and 0.0 as equal, so the sign bit needs its own check.
    EXPECT_EQ(std::signbit(value.getAsDouble()), std::signbit(written)) << written;
    // The text form reads back to the very same real.
    EXPECT_EQ(holding(value.getAsString()).getAsDouble(), written) << value.getAsString();
  }
  EXPECT_FALSE(Property().getAsBoolean());
}

TEST(PropertyTest, ListsAndTextsKeepTheirKindAndAssignmentReplacesIt) {
  Property value;
  value = std::vector<double>{250.0, -250.0};
  EXPECT_EQ(value.getAsDoubles(), (std::vector<double>{250.0, -250.0}));
  EXPECT_EQ(value.getAsIntegers(), (std::vector<int>{250, -250}));
  // The list's text form is "250,-250", and reading that text as a list must give the same numbers
  // back.
  EXPECT_EQ(holding(value.getAsString()).getAsDoubles(), value.getAsDoubles());

  value = "KvSAR-200";
  EXPECT_EQ(value.type(), OFTString);
  EXPECT_EQ(value.getAsString(), "KvSAR-200");
  // A text that does not begin with a number reads as a list holding one 0.0, unlike an empty
  // text, which reads as an empty list.
  EXPECT_TRUE(value.getAsDoubles().size() == 1 && value.getAsDoubles()[0] == 0.0);

  // Assigning a number over a text must change the kind as well as the value; nothing of the text
  // may remain.
  value = 3;
  EXPECT_EQ(value.type(), OFTInteger);
  EXPECT_EQ(value.getAsIntegers(), std::vector<int>{3});
  // Each part between commas is read by itself, so the unreadable "x" becomes 0 and does not stop
  // -5 from being read.
  EXPECT_EQ(holding("4,x,-5").getAsIntegers(), (std::vector<int>{4, 0, -5}));
  // List elements follow the single-value rules: 1.9 is cut to 1, NaN becomes 0, and -1e20 is
  // clamped to the smallest int.
  EXPECT_EQ(holding(std::vector<double>{1.9, kNaN, -1e20}).getAsIntegers(),
            (std::vector<int>{1, 0, kIntMin}));
}

TEST(PropertyTest, CopiesAreDeepAndAValueMovedFromIsEmpty) {
  // One sample for each kind that can be assigned, so copying and moving are tried for numbers as
  // well as for texts and lists.
  const Property samples[] = {holding(7),
                              holding(kInt64Max),
                              holding(2.5),
                              holding(true),
                              holding("KvEO"),
                              holding(std::vector<int>{1, 2}),
                              holding(std::vector<double>{8.0, 39.0, kNaN})};
  for (const Property& sample : samples) {
    // The text is taken before anything is changed and serves as the reference for the rest of the
    // loop.
    const CPLString text = sample.getAsString();
    Property copy = sample;
    Property assigned;
    assigned = sample;
    EXPECT_TRUE(copy.type() == sample.type() && copy.subType() == sample.subType()) << text;
    EXPECT_TRUE(sameReals(copy.getAsDoubles(), sample.getAsDoubles())) << text;
    // Both copies are overwritten with other kinds of value, which must leave the sample as it
    // was.
    copy = "changed";
    assigned = std::vector<double>{};
    // A list as long as the one held is written over it: over the copy's, not the sample's.
    Property reals = sample;
    // The replacement has the sample's own length: for {8, 39, NaN} it is three times -1.5. Equal
    // length matters because storage could then be reused in place, and storage shared with the
    // sample would show the change.
    const std::vector<double> otherReals(sample.getAsDoubles().size(), -1.5);
    reals = otherReals;
    Property integers = sample;
    // The same check with integers, where the sample {1, 2} is the one whose list has both the
    // same kind and the same length.
    const std::vector<int> otherIntegers(sample.getAsIntegers().size(), -3);
    integers = otherIntegers;
    EXPECT_TRUE(reals.type() == OFTRealList && reals.getAsDoubles() == otherReals) << text;
    EXPECT_TRUE(integers.type() == OFTIntegerList && integers.getAsIntegers() == otherIntegers)
        << text;
    // Reached after four different overwrites of copies, so any storage shared with the sample
    // would show up here.
    EXPECT_EQ(sample.getAsString(), text) << "the copies are the sample's own";

    Property source = sample;
    Property moved = std::move(source);
    EXPECT_EQ(moved.getAsString(), text);
    EXPECT_TRUE(source.isEmpty()) << text;  // NOLINT(bugprone-use-after-move)
    // A value that was moved from must accept a new assignment like any other empty value; moved
    // keeps its content because this is a copy.
    source = moved;
    Property target;
    target = std::move(moved);
    EXPECT_EQ(target.getAsString(), text);
    EXPECT_TRUE(moved.isEmpty()) << text;  // NOLINT(bugprone-use-after-move)
    Property& itself = target;
    target = std::move(itself);  // a value moved onto itself keeps its value
    EXPECT_EQ(target.getAsString(), text);
  }
}

// Expected results for a == b and a < b. When both are false, either a comes after b or the two
// cannot be ordered, as with NaN.
struct ComparisonRow {
  const char* name;
  Property a;
  Property b;
  bool equal;
  bool less;
};

// Values of different classes are ordered empty, number, text, list, whatever they contain: the
// number 2 comes before the text "2", and an empty list comes after "z". Booleans count as
// numbers, and lists compare element by element by value, so {1, 2} as reals equals {1, 2} as
// integers while {1, 2} comes before {1, 3}.
TEST(PropertyTest, ComparisonsFollowTheClassesAndNumbers) {
  // 2^53 and 2^53 + 1 become the same number when converted to double, so the row using them
  // passes only if 64-bit integers are compared as integers.
  const std::int64_t twoTo53 = std::int64_t{1} << 53;
  const ComparisonRow rows[] = {
      {"int and equal real", holding(2), holding(2.0), true, false},
      {"int and larger real", holding(2), holding(2.5), false, true},
      {"bool true and int 1", holding(true), holding(1), true, false},
      {"int64 compared exactly", holding(twoTo53), holding(twoTo53 + 1), false, true},
      {"NaN and NaN", holding(kNaN), holding(kNaN), false, false},
      {"NaN and 1", holding(kNaN), holding(1), false, false},
      {"1 and NaN", holding(1), holding(kNaN), false, false},
      {"texts by bytes", holding("a"), holding("b"), false, true},
      {"texts equal", holding("Ribbon"), holding("Ribbon"), true, false},
      {"texts case matters", holding("Ribbon"), holding("ribbon"), false, true},
      {"text after number", holding("2"), holding(2), false, false},
      {"number before text", holding(2), holding("2"), false, true},
      {"empty and empty", Property(), Property(), true, false},
      {"empty before zero", Property(), holding(0), false, true},
      {"equal lists", holding(std::vector<double>{1, 2}), holding(std::vector<int>{1, 2}), true,
       false},
      {"lists element by element", holding(std::vector<double>{1, 2}),
       holding(std::vector<int>{1, 3}), false, true},
      {"list after text", holding(std::vector<double>{}), holding("z"), false, false},
  };
  for (const ComparisonRow& row : rows) {
    EXPECT_EQ(row.a == row.b, row.equal) << row.name;
    // Inequality is the exact opposite of equality even for NaN: NaN != NaN is true, although
    // neither side is less than the other.
    EXPECT_EQ(row.a != row.b, !row.equal) << row.name;
    EXPECT_EQ(row.a < row.b, row.less) << row.name;
  }
}

TEST(PropertyTest, ComparesWithPlainNumbers) {
  const Property five = holding(5);
  EXPECT_TRUE(five == 5);
  EXPECT_TRUE(five == 5.0);
  EXPECT_TRUE(five == std::int64_t{5});
  EXPECT_TRUE(five < 6);
  // The comparison must be made as reals; cutting 5.5 to 5 would make this false.
  EXPECT_TRUE(five < 5.5);
  EXPECT_TRUE(five > 4);
  EXPECT_TRUE(five != 4);
  EXPECT_FALSE(five > 5);
  // NaN stays unequal to itself when the other side is a plain double.
  EXPECT_FALSE(holding(kNaN) == kNaN);
  EXPECT_FALSE(Property() == 0);  // an empty value is no number
  // A text is not converted for the comparison, even though "5" would read as the number 5.
  EXPECT_FALSE(holding("5") == 5);
}

}  // namespace
