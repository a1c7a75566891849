// JsonWriter: the exact text of numbers, texts and layouts, and that a JSON reader reads back
// what was given.
#include "writers/JsonWriter.h"

#include "WrittenText.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace ribbon::cli {
namespace {

using test::writtenText;

// `write` given a writer of `indent`, in a one-member array so that a lone value closes a
// document.
std::string inArray(const std::function<void(JsonWriter&)>& write, int indent = 0) {
  // The line break that ends each expected text comes from the code under test, since no call here
  // writes one.
  return writtenText([&](TextSink& sink) {
    JsonWriter json(sink, indent);
    json.beginArray();
    write(json);
    json.endArray();
  });
}

TEST(JsonWriter, NumbersAreTheShortestTextThatReadsBackRealWhenTheyAreDoubles) {
  const double infinity = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    // A function rather than a value, so that a row can pick the overload by its argument type and
    // can write several values, which also shows the comma between them.
    std::function<void(JsonWriter&)> write;
    const char* expected;
  };
  // The sum 0.1 + 0.2 is not the double nearest to 0.3, so its shortest exact text takes 17
  // digits. JSON has no spelling for NaN or the infinities, hence null.
  const Row rows[] = {
      {"a whole double keeps a point", [](JsonWriter& j) { j.value(1.0); }, "[1.0]\n"},
      {"a larger whole double", [](JsonWriter& j) { j.value(1234567.0); }, "[1234567.0]\n"},
      {"negative zero stays negative and real", [](JsonWriter& j) { j.value(-0.0); }, "[-0.0]\n"},
      {"a fraction", [](JsonWriter& j) { j.value(-2.5); }, "[-2.5]\n"},
      {"every digit a double needs, no more", [](JsonWriter& j) { j.value(0.1 + 0.2); },
       "[0.30000000000000004]\n"},
      {"an exponent is real without a point", [](JsonWriter& j) { j.value(1e21); }, "[1e+21]\n"},
      {"the smallest double", [](JsonWriter& j) { j.value(5e-324); }, "[5e-324]\n"},
      {"not a number is null", [](JsonWriter& j) { j.value(std::nan("")); }, "[null]\n"},
      {"infinities are null",
       [&](JsonWriter& j) {
         j.value(infinity);
         j.value(-infinity);
       },
       "[null,null]\n"},
      {"integers have no point",
       [](JsonWriter& j) {
         // Three integer types, int, long long and std::size_t: if one were turned into a double
         // on the way, 3 would come out as 3.0.
         j.value(3);
         j.value(-7LL);
         j.value(std::size_t{42});
       },
       "[3,-7,42]\n"},
      {"truth values",
       [](JsonWriter& j) {
         // These must not be taken for integers, which would give 1 and 0.
         j.value(true);
         j.value(false);
       },
       "[true,false]\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(inArray(row.write), row.expected) << row.name;
  }
  // The rows fix the text; this part asks an independent parser what the text means. It takes "1"
  // for an integer and "1.0" for a real, which is why the point matters.
  const nlohmann::json read = nlohmann::json::parse(inArray([](JsonWriter& j) {
    j.value(1.0);
    j.value(-0.0);
    j.value(0.1 + 0.2);
  }));
  EXPECT_TRUE(read[0].is_number_float()) << "a whole double is read as a real";
  // The sign bit is tested because -0.0 == 0.0 holds, so a plain comparison would miss a lost
  // sign.
  EXPECT_TRUE(std::signbit(read[1].get<double>())) << "negative zero reads back negative";
  EXPECT_EQ(read[2].get<double>(), 0.1 + 0.2) << "the shortest text reads back to the same double";
}

TEST(JsonWriter, TextsAreEscapedAsJsonAsksAndReadBackAsGiven) {
  struct Row {
    const char* name;
    // A std::string with an explicit length where needed: from a bare literal, "a\0b" would end at
    // its NUL and be one character long instead of three.
    std::string text;
    const char* expected;
  };
  // In the raw strings a backslash stands for itself, so \n there is the two characters of the
  // escape, not a line break. The UTF-8 and delete rows use ordinary literals because their bytes
  // must appear unescaped in the output.
  const Row rows[] = {
      {"plain", "route", R"(["route"])"},
      {"a quote", "say \"hi\"", R"(["say \"hi\""])"},
      {"a backslash", "C:\\plans", R"(["C:\\plans"])"},
      {"a line break and a tab", "a\nb\tc", R"(["a\nb\tc"])"},
      {"other control characters by their code", std::string("\x01\x1f", 2), R"(["\u0001\u001f"])"},
      {"the NUL character", std::string("a\0b", 3), R"(["a\u0000b"])"},
      {"UTF-8 passes through", "Capo Mannu \xc3\xa9", "[\"Capo Mannu \xc3\xa9\"]"},
      {"delete is no control character", "\x7f", "[\"\x7f\"]"},
  };
  for (const Row& row : rows) {
    const std::string written = inArray([&](JsonWriter& j) { j.value(row.text); });
    EXPECT_EQ(written, std::string(row.expected) + "\n") << row.name;
    EXPECT_EQ(nlohmann::json::parse(written)[0].get<std::string>(), row.text) << row.name;
  }
  // A key goes in through member() and not value(), so its escaping needs a check of its own.
  const std::string keyed = writtenText([](TextSink& sink) {
    JsonWriter json(sink, 0);
    json.beginObject();
    json.member("a \"key\"", "value");
    json.endObject();
  });
  EXPECT_EQ(keyed, "{\"a \\\"key\\\"\":\"value\"}\n") << "keys are escaped as texts are";
}

// An object with a member of each shape: a value, an array of values, an empty object, an empty
// array.
void document(JsonWriter& json) {
  // A nested array or object is announced by key() before its begin call, while member() gives key
  // and value at once. Each begin needs its end, in reverse order.
  json.beginObject();
  json.member("a", 1);
  json.key("b");
  json.beginArray();
  json.value(true);
  json.value(false);
  json.endArray();
  json.key("c");
  json.beginObject();
  json.endObject();
  json.key("d");
  json.beginArray();
  json.endArray();
  json.endObject();
}

TEST(JsonWriter, CompactIsOneLineAndIndentedIsALinePerMember) {
  struct Row {
    const char* name;
    int indent;
    const char* expected;
  };
  // The indent is multiplied by the depth: with four spaces, true lies two levels down and gets
  // eight. Zero also drops the space after the colon, and empty containers stay closed on one line
  // at any width.
  const Row rows[] = {
      {"compact", 0, "{\"a\":1,\"b\":[true,false],\"c\":{},\"d\":[]}\n"},
      {"two spaces", 2,
       "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    false\n  ],\n  \"c\": {},\n  \"d\": []\n}\n"},
      {"four spaces", 4,
       "{\n    \"a\": 1,\n    \"b\": [\n        true,\n        false\n    ],\n    \"c\": {},\n"
       "    \"d\": []\n}\n"},
  };
  for (const Row& row : rows) {
    const std::string written = writtenText([&](TextSink& sink) {
      JsonWriter json(sink, row.indent);
      document(json);
    });
    EXPECT_EQ(written, row.expected) << row.name;
    // Layout must not change the values, so each width parses to the same document.
    EXPECT_EQ(nlohmann::json::parse(written),
              nlohmann::json::parse(R"({"a":1,"b":[true,false],"c":{},"d":[]})"))
        << row.name;
  }
}

}  // namespace
}  // namespace ribbon::cli
