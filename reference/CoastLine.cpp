/*
 * Supplies target lines and writes lines out as GeoJSON text. One line is a seeded random walk
 * whose heading is a wandering course plus a sine swing, overridden now and then by a sharp
 * headland; the other is read from a bundled file.
 */
#include "CoastLine.h"

#include <kv/wen/qel/GeoSpheroid.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <fstream>
#include <random>

namespace ribbon::reference {
namespace {

constexpr double kEast_deg = 90.0;
// How far the meander swings the heading off the course, and how fast its phase runs per leg.
constexpr double kMeanderSwing_deg = 50.0;
// Scaled by 0.5 to 1.5 on each leg, so it averages 0.02 rad: a full swing takes about 314 legs,
// some 4.7 km at the mean leg of 15 m.
constexpr double kMeanderPhaseStep_rad = 0.02;
// The course wanders by this much per leg, pulled back towards east.
constexpr double kCourseWander_deg = 0.5;
constexpr double kCoursePull = 0.002;
constexpr double kHeadlandChance = 1.0 / 500.0;

void appendNumber(std::string& text, double value) {
  // to_chars writes the shortest text that reads back as the same double, at most 24 characters,
  // and adds no terminator.
  char buffer[32];
  text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace

std::vector<kv::wen::qel::Coordinate> coastLine(int vertexCount, unsigned seed,
                                                double startLatitude_deg) {
  const kv::wen::qel::GeoSpheroid geodesy;
  // The distributions all draw from this one engine, so adding or dropping a draw changes the
  // later vertices for a given seed.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> legLength_m(5.0, 25.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> wander(0.0, 1.0);
  std::uniform_real_distribution<double> headlandTurn_deg(130.0, 160.0);

  std::vector<kv::wen::qel::Coordinate> line;
  line.reserve(static_cast<std::size_t>(vertexCount));
  kv::wen::qel::Coordinate position{-20.0, startLatitude_deg, 0.0, 0.0};
  double course_deg = kEast_deg;
  double phase_rad = 0.0;
  int headlandLegsLeft = 0;
  double headlandHeading_deg = 0.0;
  while (static_cast<int>(line.size()) < vertexCount) {
    line.push_back(position);
    // The pull grows with the deviation: at a course of 100 degrees it takes back 0.02 degrees per
    // leg.
    course_deg += kCourseWander_deg * wander(random) - kCoursePull * (course_deg - kEast_deg);
    phase_rad += kMeanderPhaseStep_rad * (0.5 + unit(random));
    double heading_deg = course_deg + kMeanderSwing_deg * std::sin(phase_rad);
    if (headlandLegsLeft == 0 && unit(random) < kHeadlandChance) {
      // Out along one side of a narrow headland, then back along the other.
      headlandLegsLeft = 4;
      headlandHeading_deg =
          heading_deg + (unit(random) < 0.5 ? -1.0 : 1.0) * headlandTurn_deg(random);
    }
    if (headlandLegsLeft > 0) {
      // Counts 4 and 3 hold the headland heading, 2 and 1 the ordinary one: from 90 with a turn of
      // +140, two legs at 230, then two near 90.
      heading_deg = headlandLegsLeft > 2 ? headlandHeading_deg : heading_deg;
      --headlandLegsLeft;
    }
    position = geodesy.getDestination(position, legLength_m(random), heading_deg, 0.0);
  }
  return line;
}

std::vector<kv::wen::qel::Coordinate> bundledCoast() {
  // A file that cannot be opened makes parse throw; only the first feature is read, longitude
  // before latitude.
  std::ifstream file(RIBBON_EXAMPLES_DIR "/sardinia-west-coast.geojson");
  const nlohmann::json collection = nlohmann::json::parse(file);
  std::vector<kv::wen::qel::Coordinate> line;
  for (const auto& position : collection["features"][0]["geometry"]["coordinates"]) {
    line.push_back(
        {position[0].get<double>(), position[1].get<double>(), 0.0, kv::wen::qel::kDefaultW});
  }
  return line;
}

std::string geoJsonOfLines(const std::vector<std::vector<kv::wen::qel::Coordinate>>& lines) {
  std::string text = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (std::size_t f = 0; f < lines.size(); ++f) {
    if (f > 0) text += ',';
    text += "{\"type\":\"Feature\",\"id\":" + std::to_string(f) +
            ",\"properties\":{},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
    for (std::size_t i = 0; i < lines[f].size(); ++i) {
      if (i > 0) text += ',';
      text += '[';
      appendNumber(text, lines[f][i].x);
      text += ',';
      appendNumber(text, lines[f][i].y);
      text += ']';
    }
    text += "]}}";
  }
  text += "]}\n";
  return text;
}

}  // namespace ribbon::reference
