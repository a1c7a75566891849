// Which line readTargetLine takes from a file of several layers: the first line feature of the
// first layer holding one, or of the layer asked for, or the feature asked for, and what it says
// when there is none.
#include "base/CliError.h"
#include "input/TargetReader.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// A feature of a test layer: a line from (x, 0) eastwards, or a point at (x, 0).
struct TestFeature {
  bool line = true;
  double x_deg = 0.0;
};

struct TestLayer {
  std::string name;
  std::vector<TestFeature> features;
};

// The selection of a row: a layer named unless null, a feature unless negative.
TargetSelection selection(const char* layer, GIntBig featureId) {
  TargetSelection chosen;
  if (layer != nullptr) chosen.layer = layer;
  if (featureId >= 0) chosen.featureId = featureId;
  return chosen;
}

// A GeoPackage of `layers` in WGS84; feature ids count from 1 in each layer.
std::filesystem::path writeLayers(const std::string& name, const std::vector<TestLayer>& layers) {
  GDALAllRegister();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ribbon-target-reader-" + name + ".gpkg");
  std::filesystem::remove(path);
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
  const std::unique_ptr<GDALDataset, DatasetCloser> dataset(
      driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  for (const TestLayer& layer : layers) {
    OGRLayer* created = dataset->CreateLayer(layer.name.c_str(), &wgs84, wkbUnknown, nullptr);
    for (const TestFeature& feature : layer.features) {
      OGRFeature written(created->GetLayerDefn());
      if (feature.line) {
        OGRLineString line;
        line.addPoint(feature.x_deg, 0.0);
        line.addPoint(feature.x_deg + 0.01, 0.0);
        written.SetGeometry(&line);
      } else {
        OGRPoint point(feature.x_deg, 0.0);
        written.SetGeometry(&point);
      }
      EXPECT_EQ(created->CreateFeature(&written), OGRERR_NONE);
    }
  }
  return path;
}

TEST(TargetReader, TakesTheFirstLineFeatureOfTheLayerChosen) {
  const std::filesystem::path file =
      writeLayers("choice", {{"points", {{false, 1.0}, {false, 2.0}}},
                             {"lines", {{false, 3.0}, {true, 4.0}, {true, 5.0}}},
                             {"more", {{true, 6.0}}}});
  struct Row {
    const char* name;
    const char* chosenLayer;
    GIntBig chosenFeature;
    std::string layer;
    GIntBig featureId;
    double firstX_deg;
  };
  const Row rows[] = {
      {"no choice: the first layer with a line, past its point", nullptr, -1, "lines", 2, 4.0},
      {"a layer by name", "more", -1, "more", 1, 6.0},
      {"a layer by index", "1", -1, "lines", 2, 4.0},
      {"a feature of the first layer with a line", nullptr, 3, "lines", 3, 5.0},
      {"a feature of a named layer", "lines", 3, "lines", 3, 5.0},
  };
  for (const Row& row : rows) {
    const TargetLine line = readTargetLine(file, selection(row.chosenLayer, row.chosenFeature));
    EXPECT_EQ(line.layerName, row.layer) << row.name;
    EXPECT_EQ(line.featureId, row.featureId) << row.name;
    ASSERT_EQ(line.vertices.size(), 2U) << row.name;
    EXPECT_EQ(line.vertices.front().x, row.firstX_deg) << row.name;
  }
}

TEST(TargetReader, SaysWhereNoLineFeatureIs) {
  const std::filesystem::path withLines =
      writeLayers("refusals", {{"points", {{false, 1.0}}}, {"lines", {{true, 2.0}}}});
  const std::filesystem::path withoutLines = writeLayers("no-lines", {{"points", {{false, 1.0}}}});
  struct Row {
    const char* name;
    std::filesystem::path file;
    const char* chosenLayer;
    GIntBig chosenFeature;
    std::string message;
  };
  const Row rows[] = {
      {"a named layer of points", withLines, "points", -1, "layer points has no line feature"},
      {"a point asked for", withLines, "points", 1, "feature 1: a Point is not a line"},
      {"no layer with a line", withoutLines, nullptr, -1,
       "no line feature in the file (layers: points)"},
  };
  for (const Row& row : rows) {
    try {
      readTargetLine(row.file, selection(row.chosenLayer, row.chosenFeature));
      ADD_FAILURE() << row.name << ": read a line";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos)
          << row.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace ribbon::cli
