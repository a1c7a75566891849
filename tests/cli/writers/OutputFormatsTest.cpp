// Outputs: the extension of an -o path chooses its format, whatever its letter case, the longest
// extension first (".profile.svg" before ".svg"); a name that is only an extension has none; an
// unknown extension is refused with the list of those known.
#include "base/CliError.h"
#include "writers/Outputs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ribbon::cli {
namespace {

struct FormatCase {
  const char* path;
  std::optional<OutputFormat> format;  // none: refused
  bool mission = false;
};

const FormatCase kCases[] = {
    {"route.geojson", OutputFormat::geoJson},
    {"route.JSON", OutputFormat::geoJson},
    {"route.kml", OutputFormat::kml},
    {"route.gpx", OutputFormat::gpx},
    {"route.GPKG", OutputFormat::geoPackage},
    {"route.plan", OutputFormat::qgcPlan, true},
    {"route.Waypoints", OutputFormat::waypoints, true},
    {"route.svg", OutputFormat::svg},
    {"route.html", OutputFormat::html},
    {"route.profile.svg", OutputFormat::profileSvg},
    {"route.PROFILE.svg", OutputFormat::profileSvg},
    {".profile.svg", OutputFormat::profileSvg},
    {"profile.svg", OutputFormat::svg},
    {"route.profile.svg.html", OutputFormat::html},
    {"route.geojson.bak", std::nullopt},
    {".geojson", std::nullopt},
    {"route", std::nullopt},
};

TEST(OutputFormats, TheExtensionChoosesTheFormat) {
  for (const FormatCase& row : kCases) {
    if (!row.format) {
      EXPECT_THROW(parseOutputs({row.path}), InputError) << row.path;
      continue;
    }
    const std::vector<OutputTarget> outputs = parseOutputs({row.path});
    ASSERT_EQ(outputs.size(), 1U) << row.path;
    EXPECT_EQ(outputs[0].format, *row.format) << row.path;
    EXPECT_EQ(isMission(outputs[0].format), row.mission) << row.path;
  }
}

TEST(OutputFormats, AnUnknownExtensionIsRefusedWithTheKnownOnes) {
  try {
    parseOutputs({"route.xyz"});
    FAIL() << "route.xyz was accepted";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              "route.xyz: unknown output format \".xyz\" (use .geojson, .json, .kml, .gpx, .gpkg, "
              ".plan, .waypoints, .svg, .html or .profile.svg, or - for GeoJSON on stdout)");
  }
}

}  // namespace
}  // namespace ribbon::cli
