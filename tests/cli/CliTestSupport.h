// What the end-to-end tests read results back with: GDAL's own ogrinfo, nlohmann-json and
// GDAL's XML parser; never the tool's writers.
#pragma once

#include "ToolRun.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>

namespace ribbon::cli::test {

std::filesystem::path examplesFolder();
std::filesystem::path example(const std::string& name);

// Layer name -> feature count, from `ogrinfo -ro -al -so FILE`; empty when ogrinfo fails.
std::map<std::string, int> ogrFeatureCounts(const std::filesystem::path& file);

nlohmann::json readJson(const std::filesystem::path& file);

// Elements of the SVG (parsed with CPLParseXMLString) whose class attribute is `cssClass`;
// -1 when the text is not well-formed XML.
int countSvgClass(const std::string& svgText, const std::string& cssClass);

// Number of Point features of each "kind" in a GeoJSON route, and the point count.
std::map<std::string, int> kindCounts(const nlohmann::json& route);
int pointCount(const nlohmann::json& route);

// The value on the summary line that begins with `label` ("waypoints:"), or -1.
int summaryNumber(const std::string& summary, const std::string& label);

}  // namespace ribbon::cli::test
