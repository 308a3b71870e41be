#include <gtest/gtest.h>

#include "app/core/game_clock.h"
#include "colony/products.h"
#include "tests/colony/colony_map_fixture.h"

namespace colony_test {
namespace {

class ProductsTest : public ColonyMapFixture {
 protected:
  void SetUp() override {
    ColonyMapFixture::SetUp();
    // The hall makes raiders (the fixture's only mover) at a cost, leaving from (1, 0.5, 2) towards (1, 3, 8).
    std::strcpy(Type(kHall).childObject, "Raider");
    Type(kHall).childStart = D3DXVECTOR3(1.0f, 0.5f, 2.0f);
    Type(kHall).childEnd = D3DXVECTOR3(1.0f, 3.0f, 8.0f);
    Type(kHall).height = 4.0f;
    TerrainObjects.types[3]->cost = 250.0f;
    Build(kHall, 6, 6);
    Cell(6, 6).MAP_WORKING = 1;  // as if its people came
    CursorCell = {6.0f, 6.0f};
    GameClock = 100000.0f;
  }
};

TEST_F(ProductsTest, AWorkingBuildingMakesItsProductOnceEverySixteenSeconds) {
  const float funds = ColonyState.funds;
  EXPECT_EQ(MakeButtonState(-1), 0);
  MakeBuildingProduct(SpawnBuildingProduct);
  ASSERT_EQ(Objects("raider"), 1);
  TerrainObject* w = TerrainObjects.Head(3);
  EXPECT_EQ(w->state, 30);
  // From the child start to the child end, both plus the cell's base.
  const D3DXVECTOR3 base(18.0f, Cell(6, 6).MAP_TIP_POLJA * 1.6f, 18.0f);
  EXPECT_EQ(w->pointA, base + D3DXVECTOR3(1.0f, 0.5f, 2.0f));
  EXPECT_EQ(w->position, w->pointA);
  EXPECT_EQ(w->pointB, base + D3DXVECTOR3(1.0f, 3.0f, 8.0f));
  EXPECT_FLOAT_EQ(ColonyState.funds, funds - 250.0f);
  // Hidden and idle for 16 s.
  EXPECT_EQ(MakeButtonState(0), -1);
  GameClock += 16000.0f;
  MakeBuildingProduct(SpawnBuildingProduct);
  EXPECT_EQ(Objects("raider"), 1);
  EXPECT_EQ(MakeButtonState(-1), 0);  // at 16 s the button is back; the action waits for more
  GameClock += 1.0f;
  MakeBuildingProduct(SpawnBuildingProduct);
  EXPECT_EQ(Objects("raider"), 2);
}

TEST_F(ProductsTest, OnlyAWorkingBuildingWithAProductUnderTheCursorMakesOne) {
  // A cell of the hall that is not its anchor, empty ground and off the map leave the button.
  CursorCell = {7.0f, 7.0f};
  EXPECT_EQ(MakeButtonState(0), -1);
  CursorCell = {15.0f, 15.0f};
  EXPECT_EQ(MakeButtonState(0), 0);
  CursorCell = {-3.0f, 2.0f};
  EXPECT_EQ(MakeButtonState(-1), -1);
  MakeBuildingProduct(SpawnBuildingProduct);
  CursorCell = {6.0f, 6.0f};
  Cell(6, 6).MAP_WORKING = 0;
  EXPECT_EQ(MakeButtonState(0), -1);
  MakeBuildingProduct(SpawnBuildingProduct);
  EXPECT_EQ(Cell(6, 6).lastMakeTime, GameClock);  // stamped all the same
  Cell(6, 6).MAP_WORKING = 1;
  GameClock += 20000.0f;
  std::strcpy(Type(kHall).childObject, "NONE");
  EXPECT_EQ(MakeButtonState(0), -1);
  const float funds = ColonyState.funds;
  std::strcpy(Type(kHall).childObject, "nothing_of_that_name");
  MakeBuildingProduct(SpawnBuildingProduct);
  EXPECT_EQ(TerrainObjects.Head(3), nullptr);
  EXPECT_FLOAT_EQ(ColonyState.funds, funds);
}

}  // namespace
}  // namespace colony_test
