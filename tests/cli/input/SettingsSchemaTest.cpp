// The settings schema and the README's settings table state the same keys, in the same order,
// with the same types and ranges; --help-settings prints every key from the schema; keys and
// choices are looked up exactly or in any ASCII letter case, never by a prefix.
#include "input/SettingsSchema.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ribbon::cli::test {
namespace {

// Both cells are held trimmed, and the key without its backquotes, so they compare directly with
// qualifiedName and typeAndRange.
struct TableRow {
  std::string key;
  std::string typeAndRange;
};

// The rows of the README's table headed "| Key | Type and range |".
std::vector<TableRow> readmeSettingsTable() {
  // RIBBON_README is the path of the README, set outside this source. If the file cannot be
  // opened, the first getline fails and the result is empty, which the caller checks for.
  std::ifstream readme(RIBBON_README);
  std::vector<TableRow> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(readme, line)) {
    // Only the start of the heading is compared, so the table may have further columns after these
    // two.
    if (line.rfind("| Key | Type and range |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    // The first line that does not begin with a pipe ends the table, and nothing after it is read,
    // so later tables cannot add rows.
    if (line.empty() || line[0] != '|') break;
    if (line.rfind("| ---", 0) == 0) continue;
    std::vector<std::string> cells;
    // Dropping the leading pipe keeps the first cell from being empty: "| `a.b` | text |" yields
    // "`a.b`" and "text". Each pipe splits, so neither of the two cells may contain one, even
    // escaped.
    std::istringstream cellsOf(line.substr(1));
    std::string cell;
    while (std::getline(cellsOf, cell, '|')) {
      const auto first = cell.find_first_not_of(' ');
      const auto last = cell.find_last_not_of(' ');
      // A cell of blanks has no first character to keep, and substr would throw if handed npos.
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    if (cells.size() < 2) continue;
    std::string key = cells[0];
    // The size check leaves a cell of one or two backquotes as it is, since stripping would leave
    // no key.
    if (key.size() > 2 && key.front() == '`' && key.back() == '`')
      key = key.substr(1, key.size() - 2);
    rows.push_back({key, cells[1]});
  }
  return rows;
}

TEST(SettingsSchema, TheReadmeTableListsEveryKeyWithItsTypeAndRange) {
  const std::vector<TableRow> readme = readmeSettingsTable();
  const std::vector<SettingSpec>& schema = settingsSchema();
  ASSERT_FALSE(readme.empty()) << "no settings table in " << RIBBON_README;
  // The loop runs to the longer of the two lists, so a surplus on either side is found. The two
  // ASSERT_LT checks stop the test before an index passes the end of the shorter list. Rows are
  // paired by position, so a key left out in the middle shows as a mismatch from that row on.
  for (std::size_t i = 0; i < std::max(readme.size(), schema.size()); ++i) {
    ASSERT_LT(i, readme.size()) << qualifiedName(schema[i]) << " is missing from the README";
    ASSERT_LT(i, schema.size()) << readme[i].key << " is in the README but not in the schema";
    EXPECT_EQ(readme[i].key, qualifiedName(schema[i])) << "row " << i;
    EXPECT_EQ(readme[i].typeAndRange, typeAndRange(schema[i])) << readme[i].key;
  }
}

TEST(SettingsSchema, HelpListsEveryKeyWithItsUnitAndHelp) {
  const std::string help = settingsHelp();
  for (const SettingSpec& spec : settingsSchema()) {
    // The spaces on both sides make the key match whole, so a key that merely begins with this
    // one's name does not count.
    EXPECT_NE(help.find("  " + qualifiedName(spec) + " "), std::string::npos)
        << qualifiedName(spec);
    // An empty help text would be found in any string, so the search below could not notice it.
    EXPECT_NE(std::string(spec.help), "") << qualifiedName(spec) << " has no help";
    EXPECT_NE(help.find(spec.help), std::string::npos) << qualifiedName(spec);
  }
  EXPECT_EQ(help.find("**"), std::string::npos) << "markdown emphasis in the terminal help";
}

TEST(SettingsSchema, KeysAndChoicesAreFoundWholeInTheirSpellingOrInAnyLetterCase) {
  struct Row {
    const char* name;
    const char* section;
    const char* key;
    const char* exactly;       // the key findSetting finds, or null
    const char* ignoringCase;  // the key findSettingIgnoringCase finds, or null
  };
  const Row rows[] = {
      {"as spelt", "vehicle", "cruiseSpeed", "vehicle.cruiseSpeed", "vehicle.cruiseSpeed"},
      {"other letter case", "Vehicle", "CRUISESPEED", nullptr, "vehicle.cruiseSpeed"},
      {"a prefix of a key", "vehicle", "cruise", nullptr, nullptr},
      {"a key with more after it", "vehicle", "cruiseSpeeds", nullptr, nullptr},
      {"a key of another section", "target", "cruiseSpeed", nullptr, nullptr},
      {"empty", "", "", nullptr, nullptr},
  };
  // A null result becomes "none", so found and missing keys compare as text and a failure prints
  // the key's name.
  const auto nameOf = [](const SettingSpec* spec) {
    return spec != nullptr ? qualifiedName(*spec) : std::string("none");
  };
  for (const Row& row : rows) {
    EXPECT_EQ(nameOf(findSetting(row.section, row.key)), row.exactly ? row.exactly : "none")
        << row.name;
    EXPECT_EQ(nameOf(findSettingIgnoringCase(row.section, row.key)),
              row.ignoringCase ? row.ignoringCase : "none")
        << row.name;
  }

  const SettingSpec* firmware = findSetting("vehicle", "firmware");
  ASSERT_NE(firmware, nullptr);
  struct ChoiceRow {
    const char* text;
    const char* expected;  // the choice in its own spelling, or null
  };
  // "ardu" and the empty text are mere beginnings of a choice, and "px4 " ends in a blank that
  // must not be trimmed away. All three have to find nothing.
  const ChoiceRow choices[] = {
      {"ardupilot", "ardupilot"}, {"ArduPilot", "ardupilot"}, {"PX4", "px4"},
      {"ardu", nullptr},          {"px4 ", nullptr},          {"", nullptr},
  };
  for (const ChoiceRow& row : choices) {
    const char* found = choiceNamed(*firmware, row.text);
    // Making one side a std::string has the characters compared. Two plain char pointers would be
    // compared by address.
    EXPECT_EQ(found ? std::string(found) : "none", row.expected ? row.expected : "none")
        << '"' << row.text << '"';
  }
}

}  // namespace
}  // namespace ribbon::cli::test
