// ribbon-plan's streamed writers end to end: compact JSON by default and indented on request
// with the same values, and KML for globe viewers read back with GDAL.
#include "CliTestSupport.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace ribbon::cli::test {
namespace {

using nlohmann::json;

// Runs ribbon-plan and compares the files it writes with each other and with the run's printed
// summary. The first test writes one plan in compact and indented form and compares the parsed
// values. The second writes KML and GeoJSON in a single run, and readKml turns the KML into
// placemarks grouped by layer. Waypoint i is then checked against GeoJSON feature i, so the two
// files must list the points in the same order.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(RibbonPlanStreamedOutputs, CompactByDefaultAndIndentedOnRequestWithTheSameValues) {
  ScratchFolder folder;
  const std::vector<std::string> plan = {example("sardinia-west-coast.geojson").string(), "-s",
                                         example("radar-aircraft.json").string()};
  std::vector<std::string> compact = plan;
  compact.insert(compact.end(), {"-o", "compact.geojson", "-o", "compact.plan"});
  std::vector<std::string> pretty = plan;
  pretty.insert(pretty.end(), {"-o", "pretty.geojson", "-o", "pretty.plan", "--pretty"});
  ASSERT_EQ(runRibbonPlan(compact, folder.path()).status, 0);
  ASSERT_EQ(runRibbonPlan(pretty, folder.path()).status, 0);

  for (const std::string extension : {".geojson", ".plan"}) {
    const std::string compactText = readText(folder / ("compact" + extension));
    const std::string prettyText = readText(folder / ("pretty" + extension));
    // Newline characters are what is counted, so 1 means a single line closed by its newline; the
    // same line left open would count 0.
    EXPECT_EQ(lineCount(compactText), 1U) << extension << ": one line, ended";
    EXPECT_GT(lineCount(prettyText), 1000U) << extension;
    // Parsed values are compared, so layout does not matter. The comparison also takes 3000 and
    // 3000.0 as equal, which is why the number types are checked separately below.
    EXPECT_EQ(json::parse(compactText), json::parse(prettyText)) << extension;
  }
  const json route = readJson(folder / "compact.geojson");
  const int features = static_cast<int>(route["features"].size());
  // OGR has to find exactly one layer, named after the file, holding as many features as the JSON
  // array.
  EXPECT_EQ(ogrFeatureCounts(folder / "compact.geojson"),
            (std::map<std::string, int>{{"compact", features}}));
  EXPECT_EQ(ogrFeatureCounts(folder / "pretty.geojson"),
            (std::map<std::string, int>{{"pretty", features}}));
  // Real-valued fields stay real when every value is whole (the radar flies at 3000 m).
  EXPECT_TRUE(route["features"][0]["properties"]["altitude"].is_number_float());
  const json mission = readJson(folder / "compact.plan")["mission"];
  EXPECT_TRUE(mission["cruiseSpeed"].is_number_float());
  // JSON has no NaN, so the value has to arrive as null.
  EXPECT_TRUE(mission["items"][0]["params"][3].is_null()) << "NaN yaw";
}

// One KML feature, copied out of GDAL. The height stays NaN unless a 3D point is read, and since
// NaN equals nothing, a waypoint without a height fails the comparison with the expected one.
struct Placemark {
  std::string name;
  std::string style;
  std::string altitudeMode;
  std::string kind;
  bool aimed = false;
  double z = std::nan("");
};

// Layer name -> its placemarks, read with GDAL's KML drivers.
std::map<std::string, std::vector<Placemark>> readKml(const std::filesystem::path& file) {
  GDALAllRegister();
  std::map<std::string, std::vector<Placemark>> layers;
  GDALDataset* dataset = GDALDataset::Open(file.string().c_str(), GDAL_OF_VECTOR);
  // A file that cannot be opened gives an empty map, which the test reports as a missing waypoints
  // layer.
  if (dataset == nullptr) return layers;
  for (OGRLayer* layer : dataset->GetLayers()) {
    std::vector<Placemark>& placemarks = layers[layer->GetName()];
    for (const auto& feature : *layer) {
      Placemark placemark;
      // Gives an empty string when the field is absent, unset or null, so callers need not tell
      // these cases apart.
      const auto text = [&](const char* field) {
        const int index = feature->GetFieldIndex(field);
        return index >= 0 && feature->IsFieldSetAndNotNull(index)
                   ? std::string(feature->GetFieldAsString(index))
                   : std::string();
      };
      placemark.name = text("Name");
      placemark.altitudeMode = text("altitudeMode");
      placemark.kind = text("kind");
      placemark.aimed = !text("targetPointIndex").empty();
      // The style may be null, and a std::string must not be built from a null pointer.
      placemark.style = feature->GetStyleString() != nullptr ? feature->GetStyleString() : "";
      if (const OGRGeometry* geometry = feature->GetGeometryRef()) {
        // Flattening removes the Z flag from the type so that 3D points match wkbPoint too; Is3D
        // then tells whether there is a height to read.
        if (wkbFlatten(geometry->getGeometryType()) == wkbPoint && geometry->Is3D()) {
          placemark.z = geometry->toPoint()->getZ();
        }
      }
      placemarks.push_back(placemark);
    }
  }
  // Layers and features belong to the dataset and end with it. The placemarks hold their own
  // copies and remain valid.
  GDALClose(dataset);
  return layers;
}

// A globe viewer draws the route where it flies over its terrain: every height above sea level.
TEST(RibbonPlanStreamedOutputs, KmlFliesAboveSeaLevelWithPinsOnlyWhereTheyMatter) {
  struct Row {
    std::string name;
    std::string target;
    std::string settings;
    std::vector<std::string> extra;
    double takeoff_m;         // added to the altitude of a relative route; NaN: the height itself
    bool takeoffHeightKnown;  // else the document says it is not
  };
  // NaN marks the rows whose GeoJSON heights are used as they stand. It has to be tested with
  // isnan, because it does not compare equal even to itself.
  const double planned = std::nan("");
  const std::vector<Row> rows = {
      {"radar, relative frame, take-off height not known",
       "sardinia-west-coast.geojson",
       "radar-aircraft.json",
       {},
       0.0,
       false},
      {"radar, relative frame, taking off 250 m above sea level",
       "sardinia-west-coast.geojson",
       "radar-aircraft.json",
       {"--set", "plan.homePosition=[8.44, 39.57, 250]"},
       250.0,
       true},
      {"drone over a road with heights, absolute frame",
       "drone-road.geojson",
       "small-drone.json",
       {},
       planned,
       true},
      {"drone over terrain",
       "drone-road.geojson",
       "small-drone.json",
       {"--set", "target.adaptiveLine=0", "--set", "target.adaptiveAltitude=1", "--set",
        "plan.elevationModel=dem.tif"},
       planned,
       true},
  };
  for (const Row& row : rows) {
    ScratchFolder folder;
    writeElevationModel(folder / "dem.tif", tiltedGround);
    std::vector<std::string> arguments = {example(row.target).string(),
                                          "-s",
                                          example(row.settings).string(),
                                          "-o",
                                          "route.kml",
                                          "-o",
                                          "route.geojson"};
    arguments.insert(arguments.end(), row.extra.begin(), row.extra.end());
    const ToolResult run = runRibbonPlan(arguments, folder.path());
    ASSERT_EQ(run.status, 0) << row.name << ": " << run.err;
    const bool notKnown =
        readText(folder / "route.kml").find("height above sea level is not known") !=
        std::string::npos;
    EXPECT_EQ(notKnown, !row.takeoffHeightKnown) << row.name;
    const json route = readJson(folder / "route.geojson");
    const auto layers = readKml(folder / "route.kml");
    ASSERT_EQ(layers.count("waypoints"), 1U) << row.name;
    const std::vector<Placemark>& waypoints = layers.at("waypoints");
    // Stops the row on a mismatch, since the loop below uses one index for both files.
    ASSERT_EQ(static_cast<int>(waypoints.size()), pointCount(route)) << row.name;
    EXPECT_EQ(layers.at("route").size(), 1U) << row.name;
    EXPECT_EQ(layers.at("target").size(), 1U) << row.name;
    // A stripe may be drawn as several placemarks, hence at least as many. The styles must match
    // the stripe count exactly: 4 stripes in 6 pieces still need 4 styles.
    EXPECT_GE(static_cast<int>(layers.at("stripes").size()), summaryNumber(run.out, "stripes:"))
        << row.name;
    std::set<std::string> stripeStyles;
    for (const Placemark& stripe : layers.at("stripes")) stripeStyles.insert(stripe.style);
    EXPECT_EQ(static_cast<int>(stripeStyles.size()), summaryNumber(run.out, "stripes:"))
        << row.name << ": each stripe in its own colour";

    int pins = 0;
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
      const Placemark& placemark = waypoints[i];
      const json& point = route["features"][i];
      ASSERT_EQ(placemark.name, "WP" + std::to_string(i)) << row.name;
      EXPECT_EQ(placemark.altitudeMode, "absolute") << row.name << ", WP" << i;
      // A relative route adds the take-off height to the planned altitude: 250 m and 3000 m give
      // 3250 m. With the take-off height not known, 0 is added and the altitude stands unchanged.
      const double aboveSea_m = std::isnan(row.takeoff_m)
                                    ? point["geometry"]["coordinates"][2].get<double>()
                                    : row.takeoff_m + point["properties"]["altitude"].get<double>();
      EXPECT_DOUBLE_EQ(placemark.z, aboveSea_m) << row.name << ", WP" << i;
      const bool wantsPin = placemark.aimed || placemark.kind == "preturn";
      // A waypoint that is both aimed and a preturn must carry the aimed style.
      EXPECT_EQ(placemark.style, wantsPin ? (placemark.aimed ? "@aimed" : "@preturn") : "@nopin")
          << row.name << ", WP" << i;
      pins += wantsPin ? 1 : 0;
    }
    // Guards against a route where no waypoint qualifies, which would leave both pin styles
    // untested.
    EXPECT_GT(pins, 0) << row.name;
  }
}

}  // namespace
}  // namespace ribbon::cli::test
