// A coast-like target line for benchmarks and tests: legs of 5 to 25 m whose heading meanders
// in bays and headlands about a course that slowly wanders around east, with a sharp headland
// (a turn of 130 to 160 degrees and back) about every 500 vertices. 10^5 vertices run about
// 1500 km. The same seed gives the same line.
#pragma once

#include <kv/wen/qel/Coordinate.h>

#include <string>
#include <vector>

namespace ribbon::reference {

std::vector<kv::wen::qel::Coordinate> coastLine(int vertexCount, unsigned seed,
                                                double startLatitude_deg = 38.5);

// The bundled coast, examples/sardinia-west-coast.geojson: 170 vertices over 110 km.
std::vector<kv::wen::qel::Coordinate> bundledCoast();

// One GeoJSON FeatureCollection with a LineString feature per line (ids from 0).
std::string geoJsonOfLines(const std::vector<std::vector<kv::wen::qel::Coordinate>>& lines);

}  // namespace ribbon::reference
