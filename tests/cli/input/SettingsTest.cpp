// Settings: where each key goes, how overrides are read, and what the tool derives from them.
#include "input/Settings.h"

#include "PlannerSettings.h"
#include "base/CliError.h"

#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/Planner.h"
#include "kv/wen/msn/Target.h"
#include "kv/wen/msn/Vehicle.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <filesystem>

namespace ribbon::cli {
namespace {

// Several tests lean on what this text leaves out: with no payload.fov there is no swath, and
// plan.homePosition and plan.elevationModel are absent until an override gives them. It does give
// vehicle.type, so tests of the default type use a text of their own.
const char* minimal = R"({
  "vehicle": {"model": "KvAir", "orbitRadius": 1500, "minTurnAngle": 100, "cruiseSpeed": 80,
              "type": "fixedWing"},
  "payload": {"model": "KvSAR-X", "frameXRotation": -30},
  "target": {"stripeCount": 3, "routeSpacing": 2000, "relativeHeight": 3000, "epsilon": 0.5,
             "adaptiveLine": true},
  "planner": {"needTarget": true, "signOffsetList": [300, 0, -300]}
})";

Settings parsed(const char* text, const std::vector<std::string>& overrides = {}) {
  return Settings::parse(text, "test.json", ".", overrides);
}

// The objects start out fresh for each test, so a property found in one of them after applyTo was
// put there by the settings.
struct HostObjects {
  kv::wen::msn::Planner planner;
  kv::wen::msn::Plan plan;
  kv::wen::msn::Vehicle vehicle;
  kv::wen::msn::Sensor payload;
  kv::wen::msn::Target target;
};

TEST(Settings, EveryKeyGoesToTheHostPropertyOfItsName) {
  HostObjects host;
  parsed(minimal).applyTo(host.planner, host.plan, host.vehicle, host.payload, host.target);
  EXPECT_EQ(host.vehicle.orbitRadius().getAsDouble(), 1500.0);
  EXPECT_EQ(host.vehicle.model().getAsString(), "KvAir");
  EXPECT_EQ(host.payload.frameXRotation().getAsDouble(), -30.0);
  EXPECT_EQ(host.target.stripeCount().getAsGInt32(), 3);
  // The type is checked besides the value, because reading a property as an integer does not show
  // that it was stored as one.
  EXPECT_EQ(host.target.stripeCount().type(), OFTInteger);
  EXPECT_EQ(host.target.adaptiveLine().getAsGInt32(), 1) << "a true switch is the integer 1";
  // This key and the planner's are read from the property map by name. at() throws if the key
  // never arrived, which fails the test.
  EXPECT_EQ(host.target.properties().at("epsilon").getAsDouble(), 0.5);
  EXPECT_TRUE(host.planner.properties().at("needTarget").getAsBoolean());
  EXPECT_EQ(host.planner.properties().at("signOffsetList").getAsDoubles(),
            (std::vector<double>{300, 0, -300}));
  EXPECT_EQ(host.target.properties().count("needTarget"), 0U) << "planner keys stay the planner's";
  EXPECT_EQ(host.vehicle.properties().count("type"), 0U) << "vehicle.type is the tool's own";
  EXPECT_EQ(host.target.properties().count("isTurningRight"), 0U) << "absent keys are not set";
}

// 5 is valid JSON and becomes an integer. DJI M300 and multirotor are not, having no quotes, and
// are kept as plain text. The last override also has to win over the fixedWing that the file
// gives.
TEST(Settings, OverridesAreJsonElseText) {
  const Settings settings = parsed(
      minimal, {"vehicle.model=DJI M300", "target.stripeCount=5", "vehicle.type=multirotor"});
  EXPECT_EQ(settings.vehicleModel(), "DJI M300");
  // std::get throws unless the value holds a 64-bit integer, so this line checks the stored type
  // as well as the number.
  EXPECT_EQ(std::get<std::int64_t>(*settings.find("target.stripeCount")), 5);
  EXPECT_EQ(settings.vehicleType(), VehicleType::multirotor);
}

TEST(Settings, AnUnknownNameIsBlamedOnWhereItWasWritten) {
  // The last brace, which closes the whole object, is cut off. The text added in its place holds
  // an empty weather section and closes the object again.
  const std::string withWeather =
      std::string(minimal).substr(0, std::string(minimal).rfind('}')) + R"(, "weather": {}})";
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> overrides;
    std::string message;
  };
  // An accepted override comes first in the first row, so blaming merely the first --set would
  // fail. Of two overrides for one unknown section the earlier is named. Once the file itself has
  // the section, the file is named even though an override adds a key to it.
  const std::vector<Row> rows = {
      {"a section only --set gives",
       minimal,
       {"target.stripeCount=5", "weather.wind=3"},
       "--set weather.wind=3: unknown section \"weather\""},
      {"the first --set of an unknown section",
       minimal,
       {"weather.wind=3", "weather.rain=1"},
       "--set weather.wind=3: unknown section \"weather\""},
      {"a section of the file, given a key with --set",
       withWeather,
       {"weather.wind=3"},
       "test.json: unknown section \"weather\""},
      {"a section of the file", withWeather, {}, "test.json: unknown section \"weather\""},
      {"a key only --set gives",
       minimal,
       {"vehicle.colour=red"},
       "--set vehicle.colour=red: unknown key vehicle.colour"},
  };
  for (const Row& row : rows) {
    try {
      parsed(row.text.c_str(), row.overrides);
      ADD_FAILURE() << row.name << ": accepted";
    } catch (const InputError& error) {
      // The message has to begin with the expected text but may go on after it.
      EXPECT_EQ(std::string(error.what()).rfind(row.message, 0), 0U)
          << row.name << ": " << error.what();
    }
  }
}

TEST(Settings, VehicleTypeFollowsTheModelUnlessGiven) {
  struct Row {
    const char* name;
    std::vector<std::string> overrides;
    VehicleType expected;
  };
  const std::vector<Row> rows = {
      {"DJI model", {"vehicle.model=DJI M300"}, VehicleType::multirotor},
      {"small letters", {"vehicle.model=dji mini"}, VehicleType::multirotor},
      {"PH model", {"vehicle.model=PH4 Pro"}, VehicleType::multirotor},
      {"other model", {"vehicle.model=KvAir"}, VehicleType::fixedWing},
      {"given type wins",
       {"vehicle.model=DJI M300", "vehicle.type=fixedWing"},
       VehicleType::fixedWing},
  };
  // Neither a model nor a type is given here, so the overrides of each row alone decide the
  // result.
  const char* untyped = R"({"vehicle": {"orbitRadius": 10, "cruiseSpeed": 8},
                            "target": {"stripeCount": 1, "routeSpacing": 5, "relativeHeight": 50}})";
  for (const Row& row : rows) {
    EXPECT_EQ(parsed(untyped, row.overrides).vehicleType(), row.expected) << row.name;
  }
}

// The tool's default vehicle type and the planner's flying without loops or corners come from
// one rule: a multirotor here is exactly a vehicle the planner flies without turn manoeuvres.
TEST(Settings, DefaultVehicleTypeIsThePlannersRule) {
  struct Row {
    const char* model;
    bool multirotor;
  };
  // The rows fix a match on the first letters, DJI or PH in any ASCII letter case, with anything
  // after them, which is why Phantom counts. P and DJ are too short, a leading blank is not
  // skipped, and letters outside ASCII neither match nor are passed over.
  const std::vector<Row> rows = {
      {"DJI M300", true},
      {"dji mini", true},
      {"Dji", true},
      {"PH4 Pro", true},
      {"ph", true},
      {"Phantom", true},
      {"P", false},
      {"", false},
      {"DJ", false},
      {" DJI", false},
      {"KvAir", false},
      {"\u0130DJI", false},
      {"\u03a1\u0397", false},  // Greek capitals that look like "PH"
  };
  const char* untyped = R"({"vehicle": {"orbitRadius": 10, "cruiseSpeed": 8},
                            "target": {"stripeCount": 1, "routeSpacing": 5, "relativeHeight": 50}})";
  for (const Row& row : rows) {
    // For the empty model the override is "vehicle.model=" with nothing after the sign. It has to
    // load and give an empty name, not an error.
    const Settings settings = parsed(untyped, {std::string("vehicle.model=") + row.model});
    // Both the tool's type and the planner's rule are held to the same column. If just one of them
    // changes, a row fails, so the two must be changed together.
    EXPECT_EQ(settings.vehicleType() == VehicleType::multirotor, row.multirotor) << row.model;
    EXPECT_EQ(planner::skipsTurnManoeuvres(row.model), row.multirotor) << row.model;
  }
}

TEST(Settings, ElevationModelResolvesAgainstWhereItWasGiven) {
  // GDAL finds no driver by name until its drivers are registered, so this has to come before the
  // GTiff lookup.
  GDALAllRegister();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "ribbon-settings-test-dem";
  std::filesystem::create_directories(folder / "terrain");
  GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
  ASSERT_NE(gtiff, nullptr);
  GDALDataset* dem = gtiff->Create((folder / "terrain" / "dem.tif").string().c_str(), 4, 4, 1,
                                   GDT_Float32, nullptr);
  ASSERT_NE(dem, nullptr);
  // The origin is the upper left corner at 8 degrees east and 40 north, and the row step is
  // negative because rows run southwards. Four cells of 0.01 degrees cover 8.00 to 8.04 east and
  // 39.96 to 40.00 north.
  double geoTransform[6] = {8.0, 0.01, 0.0, 40.0, 0.0, -0.01};
  dem->SetGeoTransform(geoTransform);
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  dem->SetSpatialRef(&wgs84);
  // Closing writes out what GDAL still holds in memory, so the file is complete on disk before the
  // settings that name it are parsed.
  GDALClose(dem);
  const std::string text = R"({
    "vehicle": {"orbitRadius": 10, "cruiseSpeed": 8},
    "target": {"stripeCount": 1, "routeSpacing": 5, "relativeHeight": 50},
    "plan": {"elevationModel": "terrain/dem.tif"}})";
  // The third argument is the folder of the settings file. A relative path written in the text is
  // joined to it, and the stored value is the full, normalised path.
  const Settings settings = Settings::parse(text, "test.json", folder, {});
  EXPECT_EQ(std::get<std::string>(*settings.find("plan.elevationModel")),
            (folder / "terrain" / "dem.tif").lexically_normal().string());
  // Typed with --set, the path is relative to the folder the command runs in.
  const std::filesystem::path here = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is changed just for the parse and put
  // back straight after. That also has to happen before the folder is removed, or the process
  // would be left standing in a deleted one. "/nowhere" as the settings folder shows that it plays
  // no part for a path typed with --set.
  std::filesystem::current_path(folder / "terrain");
  const Settings overridden =
      Settings::parse(minimal, "test.json", "/nowhere", {"plan.elevationModel=dem.tif"});
  std::filesystem::current_path(here);
  EXPECT_EQ(std::get<std::string>(*overridden.find("plan.elevationModel")),
            (folder / "terrain" / "dem.tif").lexically_normal().string());
  std::filesystem::remove_all(folder);
}

TEST(Settings, HomePositionWithoutHeightHasNaN) {
  const auto home = parsed(minimal, {"plan.homePosition=[8.5, 39.5]"}).homePosition();
  ASSERT_TRUE(home.has_value());
  EXPECT_EQ(home->x, 8.5);
  EXPECT_EQ(home->y, 39.5);
  // NaN is unequal even to itself, so a missing height can only be tested with isnan, here and
  // wherever the position is used.
  EXPECT_TRUE(std::isnan(home->z));
  EXPECT_FALSE(parsed(minimal).homePosition().has_value());
}

TEST(Settings, ABeamWithoutAFarEdgeNeedsMaxRange) {
  struct Row {
    std::vector<std::string> overrides;
    bool accepted;
  };
  // A negative frameYRotation looks down. At -30 a beam of 20 degrees ends below the horizon and
  // meets the ground, so no range is needed. With no rotation given it reaches the horizon, and
  // maxRange has to bound it. At 30 it points above the horizon, where no range helps. A maxRange
  // of 0 is refused even for a beam that could do without one.
  const std::vector<Row> rows = {
      {{}, true},  // no payload.fov: no swath to check
      {{"payload.fov=20", "payload.frameYRotation=-30"}, true},
      {{"payload.fov=20"}, false},  // looking at the horizon
      {{"payload.fov=20", "payload.maxRange=20000"}, true},
      {{"payload.fov=20", "payload.frameYRotation=30", "payload.maxRange=20000"}, false},
      {{"payload.fov=20", "payload.frameYRotation=-30", "payload.maxRange=0"}, false},
  };
  for (const Row& row : rows) {
    std::string name;
    for (const std::string& override : row.overrides) name += override + " ";
    try {
      const Settings settings = parsed(minimal, row.overrides);
      EXPECT_TRUE(row.accepted) << name;
      // Every row that has overrides gives payload.fov, so a non-empty list stands for "a swath is
      // expected". A new accepted row without payload.fov would need a column of its own.
      EXPECT_EQ(settings.footprint().has_value(), !row.overrides.empty()) << name;
    } catch (const InputError& error) {
      EXPECT_FALSE(row.accepted) << name << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find("payload"), std::string::npos) << error.what();
    }
  }
  // This part looks at the message alone. That these settings are refused at all is already
  // checked by the third row above, so nothing is reported here if they load.
  try {
    parsed(minimal, {"payload.fov=20"});
  } catch (const InputError& error) {
    // The trouble comes from the three keys together, so the message has to name each of them,
    // including the two that were not given.
    for (const char* key : {"frameYRotation", "fov", "maxRange"}) {
      EXPECT_NE(std::string(error.what()).find(key), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace ribbon::cli
