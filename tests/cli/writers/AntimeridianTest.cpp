// Lines and rings cut at longitude ±180: pieces within [-180, 180], the crossing's latitude and
// height interpolated, and rings keeping their winding.
#include "writers/Antimeridian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ribbon::cli {
namespace {

using Piece = std::vector<GeoPosition>;

// Used only in failure messages. std::to_string prints six decimals, so two lists that differ by
// less than that fail the comparison yet look the same here.
std::string text(const std::vector<Piece>& pieces) {
  std::string out;
  for (const Piece& piece : pieces) {
    out += "[";
    for (const GeoPosition& p : piece) {
      out += " (" + std::to_string(p.longitude_deg) + " " + std::to_string(p.latitude_deg) + " " +
             std::to_string(p.height_m) + ")";
    }
    out += " ]";
  }
  return out;
}

// Order counts, for pieces and for the vertices in them. Longitudes are compared as plain numbers,
// so 180 and -180 differ although they are the same meridian: a piece must end on the sign of its
// own side.
bool samePieces(const std::vector<Piece>& a, const std::vector<Piece>& b) {
  // The sizes are compared before any element, so the indexing below stays within both lists.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (std::size_t k = 0; k < a[i].size(); ++k) {
      const GeoPosition& p = a[i][k];
      const GeoPosition& q = b[i][k];
      if (std::abs(p.longitude_deg - q.longitude_deg) > 1e-9 ||
          std::abs(p.latitude_deg - q.latitude_deg) > 1e-9 ||
          std::abs(p.height_m - q.height_m) > 1e-9) {
        return false;
      }
    }
  }
  return true;
}

// In the quarter row the line goes 2 degrees west, from -179.5 to 178.5, and meets the
// antimeridian after 0.5. A quarter of the way the latitude is 4 - 0.25 * 4 = 3 and the height
// 0.25 * 40 = 10. Both pieces carry that position, once at -180 and once at 180.
TEST(CutLineAtAntimeridian, EndsEachPieceAtTheCrossingWithItsLatitudeAndHeight) {
  struct Row {
    const char* name;
    Piece line;
    std::vector<Piece> pieces;
  };
  // A vertex lying on the antimeridian starts a new piece only when the line goes on to the other
  // side. At the end of a line it leaves one piece; in the middle it closes one piece at 180 and
  // opens the next at -180, with no doubled vertex in either.
  const std::vector<Row> rows = {
      {"not crossing", {{10, 0, 1}, {11, 1, 2}}, {{{10, 0, 1}, {11, 1, 2}}}},
      {"crossing eastwards halfway",
       {{179, 0, 100}, {-179, 2, 200}},
       {{{179, 0, 100}, {180, 1, 150}}, {{-180, 1, 150}, {-179, 2, 200}}}},
      {"crossing westwards a quarter of the way",
       {{-179.5, 4, 0}, {178.5, 0, 40}},
       {{{-179.5, 4, 0}, {-180, 3, 10}}, {{180, 3, 10}, {178.5, 0, 40}}}},
      {"ending on the antimeridian",
       {{179.5, 10, 0}, {180, 11, 0}},
       {{{179.5, 10, 0}, {180, 11, 0}}}},
      {"through a vertex on the antimeridian",
       {{179.5, 10, 0}, {180, 11, 0}, {-179.5, 12, 0}},
       {{{179.5, 10, 0}, {180, 11, 0}}, {{-180, 11, 0}, {-179.5, 12, 0}}}},
      {"crossing and coming back",
       {{179, 0, 0}, {-179, 2, 0}, {179, 4, 0}},
       {{{179, 0, 0}, {180, 1, 0}},
        {{-180, 1, 0}, {-179, 2, 0}, {-180, 3, 0}},
        {{180, 3, 0}, {179, 4, 0}}}},
  };
  for (const Row& row : rows) {
    const std::vector<Piece> pieces = cutLineAtAntimeridian(row.line);
    EXPECT_TRUE(samePieces(pieces, row.pieces))
        << row.name << ": got " << text(pieces) << ", expected " << text(row.pieces);
  }
}

// Twice the signed area of a closed ring in plain longitude/latitude: positive counter-clockwise.
double signedArea(const Piece& ring) {
  double area = 0.0;
  // The sum relies on the ring repeating its first position at the end, and the bound written as i
  // + 1 also holds for an empty ring. The ring from 10 to 12 east and 0 to 1 north gives 4, twice
  // its area of 2.
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    area += ring[i].longitude_deg * ring[i + 1].latitude_deg -
            ring[i + 1].longitude_deg * ring[i].latitude_deg;
  }
  return area;
}

// The ring with longitudes west of -90 moved east by 360: continuous across the antimeridian.
Piece eastwardsOf(Piece ring) {
  for (GeoPosition& p : ring) {
    // So -178.5 becomes 181.5, and the cut edge at -180 becomes 180 and meets the edge of the
    // eastern piece. Rings far from the antimeridian, such as the one at 10 to 12 east, are
    // unchanged.
    if (p.longitude_deg < -90.0) p.longitude_deg += 360.0;
  }
  return ring;
}

TEST(CutRingAtAntimeridian, SplitsACrossingRingIntoClosedRingsWoundAsItWasOfTheSameArea) {
  struct Row {
    const char* name;
    Piece ring;
    std::size_t pieces;
  };
  const std::vector<Row> rows = {
      {"east of the crossing", {{10, 0, 0}, {12, 0, 0}, {12, 1, 0}, {10, 1, 0}, {10, 0, 0}}, 1},
      {"counter-clockwise across it, a quarter west",
       {{179.5, 0, 0}, {-178.5, 0, 0}, {-178.5, 1, 0}, {179.5, 1, 0}, {179.5, 0, 0}},
       2},
      {"clockwise across it",
       {{-179, 0, 0}, {-179, 1, 0}, {179, 1, 0}, {179, 0, 0}, {-179, 0, 0}},
       2},
      {"a tilted quad across it",
       {{179.8, -20, 0},
        {-179.9, -20.1, 0},
        {-179.7, -19.6, 0},
        {179.9, -19.5, 0},
        {179.8, -20, 0}},
       2},
  };
  for (const Row& row : rows) {
    // Taken on the shifted ring, since the raw longitudes of a crossing ring jump by almost 360
    // degrees and would give a meaningless area and sign.
    const double area = signedArea(eastwardsOf(row.ring));
    const std::vector<Piece> pieces = cutRingAtAntimeridian(row.ring);
    // Stops the test on a wrong count, as the checks below would say little about the wrong
    // pieces.
    ASSERT_EQ(pieces.size(), row.pieces) << row.name << ": " << text(pieces);
    double piecesArea = 0.0;
    for (const Piece& piece : pieces) {
      // A triangle is the smallest ring, and closing it takes a fourth position.
      ASSERT_GE(piece.size(), 4U) << row.name;
      EXPECT_EQ(piece.front().longitude_deg, piece.back().longitude_deg) << row.name;
      EXPECT_EQ(piece.front().latitude_deg, piece.back().latitude_deg) << row.name;
      for (const GeoPosition& p : piece) {
        EXPECT_LE(std::abs(p.longitude_deg), 180.0) << row.name << ": " << text(pieces);
      }
      // The product is positive only when both have the same sign, thus the same winding, and it
      // fails for a piece of no area too. The piece needs no shift: it lies on one side, and
      // moving a closed ring does not change its area.
      EXPECT_GT(signedArea(piece) * area, 0.0) << row.name << ": a piece wound the other way";
      piecesArea += signedArea(eastwardsOf(piece));
    }
    // Nothing may be lost or covered twice. The ring from 179.5 to 181.5 has a doubled area of 4,
    // which its pieces share as 1 and 3.
    EXPECT_NEAR(piecesArea, area, 1e-9) << row.name;
  }
}

}  // namespace
}  // namespace ribbon::cli
