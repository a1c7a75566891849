/*
 * Reads results back for the end-to-end tests, turning files and text into counts that a test can
 * compare. Layer counts come from running ogrinfo and scanning its output, SVG counts from walking
 * a parsed XML tree, and route counts from the features of a GeoJSON object. Failures differ by
 * helper: ogrFeatureCounts gives an empty map, countSvgClass and summaryNumber give -1, and the
 * JSON helpers throw.
 */
#include "CliTestSupport.h"

#include <cpl_minixml.h>

#include <functional>
#include <sstream>

namespace ribbon::cli::test {

std::filesystem::path examplesFolder() { return RIBBON_EXAMPLES_DIR; }

std::filesystem::path example(const std::string& name) { return examplesFolder() / name; }

std::map<std::string, int> ogrFeatureCounts(const std::filesystem::path& file) {
  const ToolResult result =
      runTool(RIBBON_OGRINFO, {"-ro", "-al", "-so", file.string()}, file.parent_path());
  std::map<std::string, int> counts;
  if (result.status != 0) return counts;
  std::istringstream lines(result.out);
  std::string line;
  std::string layer;
  while (std::getline(lines, line)) {
    // rfind at position 0 tests for a prefix, and 12 and 15 are the prefix lengths. A count
    // belongs to the last layer name read, so this relies on ogrinfo printing the name first.
    if (line.rfind("Layer name: ", 0) == 0) layer = line.substr(12);
    if (line.rfind("Feature Count: ", 0) == 0) counts[layer] = std::stoi(line.substr(15));
  }
  return counts;
}

nlohmann::json readJson(const std::filesystem::path& file) {
  return nlohmann::json::parse(readText(file));
}

int countSvgClass(const std::string& svgText, const std::string& cssClass) {
  CPLXMLNode* root = CPLParseXMLString(svgText.c_str());
  if (root == nullptr) return -1;
  int count = 0;
  // A std::function, because the lambda calls itself: the loop follows siblings and the recursion
  // goes down to children.
  std::function<void(const CPLXMLNode*)> visit = [&](const CPLXMLNode* node) {
    for (; node != nullptr; node = node->psNext) {
      if (node->eType != CXT_Element) continue;
      const char* value = CPLGetXMLValue(node, "class", nullptr);
      // Compares the whole attribute, so class="leg turn" does not count for "leg".
      if (value != nullptr && cssClass == value) ++count;
      visit(node->psChild);
    }
  };
  visit(root);
  // CPLParseXMLString hands the tree to its caller, who must free it.
  CPLDestroyXMLNode(root);
  return count;
}

std::map<std::string, int> kindCounts(const nlohmann::json& route) {
  std::map<std::string, int> counts;
  for (const auto& feature : route.at("features")) {
    if (feature.at("geometry").at("type") == "Point") {
      // Only points need a "kind"; at() throws for a point without one.
      ++counts[feature.at("properties").at("kind").get<std::string>()];
    }
  }
  return counts;
}

int pointCount(const nlohmann::json& route) {
  int count = 0;
  for (const auto& feature : route.at("features")) {
    if (feature.at("geometry").at("type") == "Point") ++count;
  }
  return count;
}

int summaryNumber(const std::string& summary, const std::string& label) {
  std::istringstream lines(summary);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t at = line.find(label);
    // The label must be the first thing after any leading spaces. In "  waypoints: 42" it is found
    // at 2, which is also the first non-space, and stoi skips the space before 42.
    if (at != std::string::npos && line.find_first_not_of(' ') == at) {
      return std::stoi(line.substr(at + label.size()));
    }
  }
  return -1;
}

}  // namespace ribbon::cli::test
