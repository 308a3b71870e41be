// Footprints by size and rotation, and the placement records of a type: appended at the
// end, closed up where one is removed, no array when empty, and kept without memory.
#include "gamedata/placed_buildings.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"

namespace {

// Checks two independent parts of placement against a bare BuildingType, with no map or device.
// The first test runs a table of sizes and rotations through BuildingFootprint and
// BuildingExtents, then probes which cells a footprint covers. The second drives one record list
// through appends, removals and a failing allocator, each step starting from the list the step
// before left.
struct FootprintCase {
  const char* name;
  float sizeX, sizeZ;
  std::int32_t rotation;
  std::int32_t rows, columns;
  float extentX, extentZ;
};

TEST(PlacedBuildings, FootprintsFollowTheSizesAndTurnWithOddRotations) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A cell is 3 units wide; columns come from sizeX and rows from sizeZ. So 9 x 6 gives 3 columns
  // and 2 rows, and an odd rotation swaps them.
  const FootprintCase cases[] = {
      {"one cell", 3.0f, 3.0f, 0, 1, 1, 3.0f, 3.0f},
      {"three columns, two rows", 9.0f, 6.0f, 0, 2, 3, 9.0f, 6.0f},
      {"turned once: three rows, two columns", 9.0f, 6.0f, 1, 3, 2, 6.0f, 9.0f},
      {"turned twice", 9.0f, 6.0f, 2, 2, 3, 9.0f, 6.0f},
      {"turned three times", 9.0f, 6.0f, 3, 3, 2, 6.0f, 9.0f},
      {"a tenth of a cell rounds up", 5.71f, 8.71f, 0, 3, 2, 5.71f, 8.71f},
      {"a mesh inside its cell still stands on it", 2.6f, 2.6f, 0, 1, 1, 2.6f, 2.6f},
      {"a mesh with no width", 0.0f, 0.0f, 1, 1, 1, 0.0f, 0.0f},
      {"sizes that are no number", nan, nan, 0, 1, 1, nan, nan},
      {"wider than any map", 1.0e30f, 3.0f, 0, 1, 255, 1.0e30f, 3.0f},
  };
  for (const FootprintCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildingType type;
    InitialBuildingType(type);
    type.sizeX = c.sizeX;
    type.sizeZ = c.sizeZ;
    const Footprint footprint = BuildingFootprint(type, c.rotation);
    EXPECT_EQ(footprint.rows, c.rows);
    EXPECT_EQ(footprint.columns, c.columns);
    // Extents turn with the rotation too but are not rounded to cells: 5.71 takes 2 columns yet
    // stays 5.71.
    const FootprintExtents extents = BuildingExtents(type, c.rotation);
    // NaN never equals itself, so this skips the row whose extents no equality check could pass.
    if (c.extentX == c.extentX) {
      EXPECT_EQ(extents.x, c.extentX);
      EXPECT_EQ(extents.z, c.extentZ);
    }
  }
  // Three rows by two columns from (4, 6) cover rows 4 to 6 and columns 6 to 7; each refusal below
  // is one step outside.
  const Footprint hall{3, 2};
  EXPECT_TRUE(FootprintCovers(4, 6, hall, 6, 7));
  EXPECT_FALSE(FootprintCovers(4, 6, hall, 7, 7));
  EXPECT_FALSE(FootprintCovers(4, 6, hall, 6, 8));
  EXPECT_FALSE(FootprintCovers(4, 6, hall, 3, 6));
}

std::vector<std::int32_t> Columns(const BuildingType& type) {
  std::vector<std::int32_t> columns;
  for (std::int32_t i = 0; i < type.placedCount; ++i) columns.push_back(type.placedPositions[i].column);
  return columns;
}

TEST(PlacedBuildings, RecordsGoAtTheEndAndCloseUpWhereOneIsRemoved) {
  BuildingType type;
  InitialBuildingType(type);
  // Distinct columns identify the records later; the assert stops the test before index 3 is read
  // from a shorter list.
  for (std::int32_t column = 1; column <= 4; ++column) ASSERT_TRUE(AppendPlacementRecord(type, {column, 9}));
  EXPECT_EQ(Columns(type), (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(type.placedPositions[3].row, 9);
  ErasePlacementRecord(type, 1);
  EXPECT_EQ(Columns(type), (std::vector<std::int32_t>{1, 3, 4}));
  // Three records remain, so 3 is the first index out of range.
  ErasePlacementRecord(type, 3);  // past the list
  ErasePlacementRecord(type, -1);
  EXPECT_EQ(Columns(type), (std::vector<std::int32_t>{1, 3, 4}));

  // Without memory an append fails and keeps the list; a removal closes up in place.
  SetTableAllocator([](size_t) -> void* { return nullptr; });
  EXPECT_FALSE(AppendPlacementRecord(type, {5, 9}));
  ErasePlacementRecord(type, 0);
  SetTableAllocator(nullptr);
  EXPECT_EQ(Columns(type), (std::vector<std::int32_t>{3, 4}));

  // Index 0 twice works because the second record moves down after the first removal.
  ErasePlacementRecord(type, 0);
  ErasePlacementRecord(type, 0);
  EXPECT_EQ(type.placedCount, 0);
  EXPECT_EQ(type.placedPositions, nullptr);
}

}  // namespace
