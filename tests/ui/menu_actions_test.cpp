// The actions of a running game's buttons: the building choice by group and type, placing
// and building alike, the tools, game speeds, switching a building, entering it, making its
// product, closing windows, the disasters' buttons and leaving the game.
#include <cmath>

#include "colony/disasters.h"
#include "colony/economy.h"
#include "colony/player_profile.h"
#include "gamedata/data_tables.h"
#include "tests/ui/input_fixture.h"
#include "world/terrain_objects.h"

namespace {

// Runs the buttons of a running game by handing a button and its menu to RunClickedAction, without
// a mouse, hit test or key state, and then reads the globals, menus and cells the action changed.
// Every test starts with four building types, 1000 funds and an empty 11 x 11 map. Actions on a
// building find it through the cursor cell, so such tests place one with Building and aim with
// PointAtCell before the click. The state is global and outlives a click, so the loops over cases
// set it back before each row.
class ActionTest : public InputTest {
 protected:
  // Four types: two utilities of group 2, a home of group 1 and a tower of group 6 whose
  // stem is written in capitals; the tower costs more than the colony has.
  void SetUp() override {
    // Must come first: it assigns a fresh ColonyState, which would wipe the funds set below.
    InputTest::SetUp();
    // The order of the entries gives each type its index, 0 to 3, while the IDs 3, 5, 1 and 12 are
    // separate numbers. Moving an entry means changing the constants at the end of the class.
    Types(
        "[OBJECT_START] [ID] 3 [MODEL_NAME] b3 [GROUP] 2 [COST] 100"
        " [OBJECT_START] [ID] 5 [MODEL_NAME] b5 [GROUP] 2 [COST] 100"
        " [OBJECT_START] [ID] 1 [MODEL_NAME] b1 [GROUP] 1 [COST] 100"
        " [OBJECT_START] [ID] 12 [MODEL_NAME] B12 [GROUP] 6 [COST] 9000");
    // Enough for each type at 100 and too little for the tower at 9000, so the tower stands for
    // the refused choice in the tests below.
    ColonyState.funds = 1000.0f;
    SmallMap();
  }
  void TearDown() override {
    // The object store is global; emptied here, it cannot pass a product made in one test to the
    // next, which takes the first object it finds.
    TerrainObjects.FinalCleanup();
    InputTest::TearDown();
  }
  // Clicks the button of the menu: its action alone.
  void Click(Menu& menu, const char* name) {
    // A missing button is a fatal failure, but that returns from Click alone: the calling test
    // goes on with its action not run.
    Button* b = menu.FindButton(name);
    ASSERT_NE(b, nullptr) << name;
    RunClickedAction(menu, *b, menus);
  }
  // Indexes into BuildingTypes, not IDs: kTower is 3 although the tower's ID is 12.
  static constexpr std::int32_t kGenerator = 0, kDesalinator = 1, kHome = 2, kTower = 3;
};

// The number in "mc2" is the group to show, and the number in a "t" button picks the model it
// stands for: "t5" finds b5, which is index 1.
TEST_F(ActionTest, ACategoryShowsTheBuildingButtonsOfItsGroupAndHidesTheOthers) {
  Menu& build = AddMenu("r");
  Button& category = AddButton(build, "mc2", 0.0f, 0.0f, 0.1f, 0.1f);
  // Buttons shown by a category lie one level below it, so depth 1 here gives the expected 2; the
  // ones it hides get 0.
  category.linkDepth = 1;
  AddButton(build, "mc6", 0.0f, 0.1f, 0.1f, 0.1f);
  struct Row {
    const char* name;
    std::int32_t stateAfterMc2, dataIndex, depthAfterMc2, stateAfterMc6;
  };
  // The index is written for hidden buttons too: the click on "mc2" leaves "t1" hidden with index
  // 2 and "t12" hidden with index 3.
  const Row rows[] = {
      {"t3", kButtonNormal, kGenerator, 2, kButtonHidden},
      {"t5", kButtonNormal, kDesalinator, 2, kButtonHidden},
      {"t1", kButtonHidden, kHome, 0, kButtonHidden},
      {"t12", kButtonHidden, kTower, 0, kButtonNormal},  // b12 in any case
      {"t7", kButtonNormal, 0, 0, kButtonNormal},        // no type b7: kept as it was
      {"treasure_desc", kButtonNormal, 0, 0, kButtonNormal},
  };
  // All share one rectangle, which does no harm because Click finds a button by its name.
  for (const Row& r : rows) AddButton(build, r.name, 0.2f, 0.0f, 0.1f, 0.1f);
  Click(build, "mc2");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Button& b = *build.FindButton(r.name);
    EXPECT_EQ(b.state, r.stateAfterMc2);
    EXPECT_EQ(b.dataIndex, r.dataIndex);
    EXPECT_EQ(b.linkDepth, r.depthAfterMc2);
  }
  // Clicked with group 2 still open, so "t3" and "t5" must be hidden again as "t12" appears.
  Click(build, "mc6");
  for (const Row& r : rows) EXPECT_EQ(build.FindButton(r.name)->state, r.stateAfterMc6) << r.name;
}

// The button's dataIndex names the type, and the choice moves only if the colony can have it: 100
// of 1000 funds passes, 9000 does not.
TEST_F(ActionTest, ABuildingButtonChoosesItsTypeOnlyWhenTheColonyMayBuildIt) {
  Menu& build = AddMenu("r");
  AddButton(build, "t3", 0.0f, 0.0f, 0.1f, 0.1f).dataIndex = kGenerator;
  AddButton(build, "t12", 0.0f, 0.0f, 0.1f, 0.1f).dataIndex = kTower;
  AddButton(build, "treasure_desc", 0.0f, 0.0f, 0.1f, 0.1f);
  BuildingTypes[kTower]->available = 1;  // once reached, as the colony's refresh latches it
  Click(build, "t3");
  EXPECT_EQ(SelectedBuildingType, kGenerator);
  EXPECT_EQ(BuildingTypes[kGenerator]->available, 1);
  Click(build, "t12");  // too dear: the generator stays chosen
  EXPECT_EQ(SelectedBuildingType, kGenerator);
  EXPECT_EQ(BuildingTypes[kTower]->available, 1);  // the latch is not undone
  // The last button's own index is 0, the generator, so the choice would jump from 2 to 0 if it
  // were taken for a building button.
  SelectedBuildingType = kHome;
  Click(build, "treasure_desc");  // not a building button
  EXPECT_EQ(SelectedBuildingType, kHome);
}

// "desc_build" tests the type already chosen, "inf_build" the type under the cursor, which it
// chooses only if it passes. "inf_details_1" chooses the type under the cursor without a test of
// cost. Tool 1 follows only from a passed test.
TEST_F(ActionTest, PlaceAndBuildAnotherLikeItTestTheTypeTheyChoose) {
  Menu& build = AddMenu("r");
  AddButton(build, "desc_build", 0.0f, 0.0f, 0.1f, 0.1f);
  AddButton(build, "inf_build", 0.0f, 0.0f, 0.1f, 0.1f);
  AddButton(build, "inf_details_1", 0.0f, 0.0f, 0.1f, 0.1f);
  Building(1, 1, kHome);
  Building(2, 2, kTower);
  struct Case {
    const char* what;
    const char* button;
    std::int32_t selected;
    int row, column;
    std::int32_t toolAfter, selectedAfter;
  };
  // A choice of -1 means no type, so it must not be used as an index. It does not stop
  // "inf_build", which goes by the cell. Rows and columns run from 0 to 10, so row 11 and row -1
  // are the first ones outside the map.
  const Case cases[] = {
      {"place, after a cancel", "desc_build", -1, 0, 0, 0, -1},
      {"place the chosen type", "desc_build", kHome, 0, 0, 1, kHome},
      {"place a type too dear", "desc_build", kTower, 0, 0, 0, kTower},
      {"another home, after a cancel", "inf_build", -1, 1, 1, 1, kHome},
      {"another tower", "inf_build", kHome, 2, 2, 0, kHome},
      {"another of nothing", "inf_build", kHome, 3, 3, 0, kHome},
      {"another, off the map", "inf_build", kHome, 11, 1, 0, kHome},
      {"details of the tower", "inf_details_1", kHome, 2, 2, 0, kTower},
      {"details, off the map", "inf_details_1", kHome, -1, 2, 0, kHome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to 0 for each row, so that a 1 can only come from this row's click.
    ToolMode = 0;
    SelectedBuildingType = c.selected;
    PointAtCell(c.row, c.column);
    Click(build, c.button);
    EXPECT_EQ(ToolMode, c.toolAfter);
    EXPECT_EQ(SelectedBuildingType, c.selectedAfter);
  }
}

TEST_F(ActionTest, TheToolAndViewButtons) {
  Menu& tools = AddMenu("tools");
  // Marks the bar as one that stays: "neutral" closes the budget window below but leaves this menu
  // shown.
  tools.onByDefault = 1;
  for (const char* name : {"mm13", "mm14", "mm15", "mm16", "hunting", "neutral", "rotate", "_top_view", "b3"})
    AddButton(tools, name, 0.0f, 0.0f, 0.1f, 0.1f);
  Button& shownByLink = AddButton(tools, "mc1", 0.0f, 0.0f, 0.1f, 0.1f, false);
  Menu& window = AddMenu("budget");
  struct Case {
    const char* button;
    std::int32_t tool, selected, command;
  };
  // Each row starts from tool 1, choice 7 and no command, so an unchanged 1, 7 or 0 shows what a
  // button leaves alone. No type has index 7, so a 7 read back is the value set here.
  const Case cases[] = {
      {"mm13", 2, 7, 0}, {"mm14", -2, 7, 0},   {"mm16", -1, 7, 0},     {"hunting", -3, 7, 0},
      {"b3", 1, -1, 0},  {"rotate", 1, 7, 18}, {"_top_view", 1, 7, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ToolMode = 1;
    SelectedBuildingType = 7;
    GameCommand = 0;
    Click(tools, c.button);
    EXPECT_EQ(ToolMode, c.tool);
    EXPECT_EQ(SelectedBuildingType, c.selected);
    EXPECT_EQ(GameCommand, c.command);
  }
  // No top view from inside a building.
  InsideBuildingMode = 1;
  // The table's last row left command 5, which would look like a top view granted from inside.
  GameCommand = 0;
  Click(tools, "_top_view");
  EXPECT_EQ(GameCommand, 0);
  // The grid's lines on and off.
  Click(tools, "mm15");
  EXPECT_EQ(GridOverlayOn, 1);
  Click(tools, "mm15");
  EXPECT_EQ(GridOverlayOn, 0);
  // No tool: the windows close, and what links showed in the bars.
  shownByLink.state = kButtonNormal;
  ToolMode = 2;
  Click(tools, "neutral");
  EXPECT_EQ(ToolMode, 0);
  EXPECT_EQ(SelectedBuildingType, 0);
  EXPECT_EQ(window.state, kMenuHidden);
  EXPECT_EQ(shownByLink.state, kButtonHidden);
  EXPECT_EQ(tools.state, kMenuShown);
}

// The number at the end of the name picks the gameSpeed, which falls from 100000000 for 0 to 100
// for 4.
TEST_F(ActionTest, TheGameSpeedsStartTheDayAfreshFromTheClick) {
  Menu& view = AddMenu("view");
  const float expected[] = {100000000.0f, 6000.0f, 1500.0f, 500.0f, 100.0f};
  for (int i = 0; i < 5; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "gamespeed_%d", i);
    AddButton(view, name, 0.0f, 0.0f, 0.1f, 0.1f);
    // One more for each click, so a lastTick left by the click before does not match.
    GameClock = 200000.0f + static_cast<float>(i);
    Click(view, name);
    EXPECT_FLOAT_EQ(ColonyState.gameSpeed, expected[i]) << name;
    EXPECT_FLOAT_EQ(ColonyClock.lastTick, GameClock) << name;
  }
}

// The action writes the cursor cell's flag and queues an event holding the building's number and
// the new state as text.
TEST_F(ActionTest, SwitchingTheBuildingUnderTheCursorOffAndOn) {
  Menu& inf = AddMenu("inf");
  AddButton(inf, "inf_off", 0.0f, 0.0f, 0.1f, 0.1f);
  AddButton(inf, "inf_on", 0.0f, 0.0f, 0.1f, 0.1f);
  Building(4, 4, kTower);
  MapCells[4][5].typeIndex = kTower;  // the tower's second cell
  MapCells[4][5].MAP_WORKING_ENABLED = 1;
  PointAtCell(4, 4);
  Click(inf, "inf_off");
  EXPECT_EQ(MapCells[4][4].MAP_WORKING_ENABLED, 0);
  EXPECT_EQ(MapCells[4][5].MAP_WORKING_ENABLED, 1);  // only the cursor cell
  ScriptNode* event = GameEvents.Events();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->type, kTriggerPowerOnOffBuilding);
  // The tower's ID, 12, and not its index, 3.
  EXPECT_STREQ(event->a, "12");
  EXPECT_STREQ(event->b, "0");
  EXPECT_STREQ(event->c, "");
  // Emptied so that the head of the queue read next belongs to the second click.
  GameEvents.Clear();
  Click(inf, "inf_on");
  EXPECT_EQ(MapCells[4][4].MAP_WORKING_ENABLED, 1);
  ASSERT_NE(GameEvents.Events(), nullptr);
  EXPECT_STREQ(GameEvents.Events()->b, "1");
  // On empty ground the flag changes and nothing is told.
  GameEvents.Clear();
  PointAtCell(0, 0);
  Click(inf, "inf_off");
  EXPECT_EQ(MapCells[0][0].MAP_WORKING_ENABLED, 0);
  EXPECT_EQ(GameEvents.Events(), nullptr);
}

// A cell is 3 units wide, so column 3 starts at x 9 and row 2 at z 6. Half the 6 x 3 size is
// added: unturned this gives (12, 7.5), after a quarter turn (10.5, 9).
TEST_F(ActionTest, EnteringABuildingPutsTheEyeAtItsCentreTurnedWithIt) {
  BuildingType& tower = *BuildingTypes[kTower];
  tower.sizeX = 6.0f, tower.sizeZ = 3.0f, tower.height = 5.0f, tower.weapon = 1;
  struct Case {
    std::int32_t rotation;
    float x, z;
  };
  // Anchored at row 2, column 3, level 1: the sizes change places for a quarter turn.
  const Case cases[] = {{0, 9.0f + 3.0f, 6.0f + 1.5f}, {1, 9.0f + 1.5f, 6.0f + 3.0f}, {3, 9.0f + 1.5f, 6.0f + 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    // Entering sets this to 1 and clears the tool, so both go back first; otherwise the second row
    // would pass on the first row's result.
    InsideBuildingMode = 0;
    ToolMode = 1;
    MapCell& cell = Building(2, 3, kTower);
    cell.MAP_ROTIRAN = c.rotation;
    cell.MAP_TIP_POLJA = 1;
    PointAtCell(2, 3);
    // Any heading but 0, to show that entering turns the view to face along z.
    CameraHeading = 1.0f;
    EnterBuildingOnCursorCell();
    EXPECT_EQ(InsideBuildingMode, 1);
    EXPECT_EQ(ToolMode, 0);
    EXPECT_FLOAT_EQ(CameraEye.x, c.x);
    EXPECT_FLOAT_EQ(CameraEye.z, c.z);
    EXPECT_FLOAT_EQ(CameraEye.y, 1.6f + 4.0f);
    EXPECT_FLOAT_EQ(CameraTarget.z, c.z + 1.0f);
    EXPECT_FLOAT_EQ(CameraHeading, 0.0f);
  }
  // A building that does not work (as every cell but the anchor), or without a weapon.
  InsideBuildingMode = 0;
  MapCells[2][3].MAP_WORKING = 0;
  EnterBuildingOnCursorCell();
  EXPECT_EQ(InsideBuildingMode, 0);
  // Working again before the weapon goes, so that each refusal has a single cause.
  MapCells[2][3].MAP_WORKING = 1;
  tower.weapon = 0;
  EnterBuildingOnCursorCell();
  EXPECT_EQ(InsideBuildingMode, 0);
}

// MakeBuildingProduct takes the maker as an argument, so the waiting time and the charge are
// tested without the object store.
TEST_F(ActionTest, MakingAProductTakesSixteenSecondsACellAndChargesWhatWasMade) {
  BuildingType& works = *BuildingTypes[kHome];
  std::snprintf(works.childObject, sizeof works.childObject, "crate");
  Building(3, 3, kHome);
  PointAtCell(3, 3);
  int made = 0;
  float cost = 250.0f;
  // The maker's result is the amount charged, and a negative one means nothing was made. It reads
  // cost by reference, so the change to -1 further down reaches it.
  const ProductMaker maker = [&](const char* model, const ProductPath&) {
    EXPECT_STREQ(model, "crate");
    ++made;
    return cost;
  };
  struct Step {
    float clock;
    int madeAfter;
    float fundsAfter;
  };
  // Twice within 16 s: one product, one charge; after 16 s another.
  const Step steps[] = {{100000.0f, 1, 750.0f}, {110000.0f, 1, 750.0f}, {116000.0f, 1, 750.0f}, {116001.0f, 2, 500.0f}};
  // The wait must be exceeded: 116000 is exactly 16000 after the first product and still refused,
  // 116001 is enough. A refused try does not restart the wait, or the one at 110000 would have
  // held back the last step.
  for (const Step& s : steps) {
    GameClock = s.clock;
    MakeBuildingProduct(maker);
    EXPECT_EQ(made, s.madeAfter) << s.clock;
    EXPECT_FLOAT_EQ(ColonyState.funds, s.fundsAfter) << s.clock;
  }
  EXPECT_FLOAT_EQ(MapCells[3][3].lastMakeTime, 116001.0f);
  // Not working: the time is taken, nothing is made. A product that cannot be made costs
  // nothing.
  MapCells[3][3].MAP_WORKING = 0;
  // 23999 after the last product, so only the stopped building can be the reason that nothing is
  // made.
  GameClock = 140000.0f;
  MakeBuildingProduct(maker);
  EXPECT_EQ(made, 2);
  EXPECT_FLOAT_EQ(MapCells[3][3].lastMakeTime, 140000.0f);
  MapCells[3][3].MAP_WORKING = 1;
  cost = -1.0f;
  // 20000 after the stamp that the idle try left, so the maker is reached: made rises to 3 while
  // the funds stay at 500.
  GameClock = 160000.0f;
  MakeBuildingProduct(maker);
  EXPECT_EQ(made, 3);
  EXPECT_FLOAT_EQ(ColonyState.funds, 500.0f);
  // A building whose product is "NONE" makes nothing.
  Building(5, 5, kGenerator);
  PointAtCell(5, 5);
  GameClock = 200000.0f;
  MakeBuildingProduct(maker);
  EXPECT_EQ(made, 3);
}

// The same action through the button, with the real object store as maker. Row 3, column 4 has its
// corner at x 12, z 9, so the start (1, 0, 1) becomes (13, 0, 10).
TEST_F(ActionTest, TheMakeButtonPutsTheObjectStoresProductOnItsPathAndChargesItsCost) {
  TerrainObjects.TakeTypes("[OBJECT_BEGIN] [MODEL_NAME] crate [COST] 40 [END]");
  BuildingType& works = *BuildingTypes[kHome];
  std::snprintf(works.childObject, sizeof works.childObject, "crate");
  works.childStart = D3DXVECTOR3(1.0f, 0.0f, 1.0f);
  works.childEnd = D3DXVECTOR3(2.0f, 0.5f, 2.0f);
  Building(3, 4, kHome);
  PointAtCell(3, 4);
  Menu& inf = AddMenu("inf");
  AddButton(inf, "make", 0.0f, 0.0f, 0.1f, 0.1f);
  Click(inf, "make");
  const TerrainObject* product = nullptr;
  // Searches every list and takes the first object, which is the product because nothing else was
  // put in the store.
  for (int list = 0; list < kTerrainObjectLists && product == nullptr; ++list) product = TerrainObjects.Head(list);
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->state, 30);
  EXPECT_EQ(product->position, D3DXVECTOR3(13.0f, 0.0f, 10.0f));
  EXPECT_EQ(product->pointA, product->position);
  EXPECT_EQ(product->pointB, D3DXVECTOR3(14.0f, 0.5f, 11.0f));
  // Made at the map's corner and moved to the building: it is drawn and filed where it
  // starts from the first frame, not at the corner until its first step.
  EXPECT_EQ(D3DXVECTOR3(product->matrix._41, product->matrix._42, product->matrix._43), product->position);
  std::int32_t row = -1, column = -1;
  TerrainObjects.GridSlotOf(product->position.x, product->position.z, row, column);
  EXPECT_EQ(TerrainObjects.GridSlot(row, column), product);
  EXPECT_EQ(TerrainObjects.GridSlot(0, 0), nullptr);
  EXPECT_FLOAT_EQ(ColonyState.funds, 960.0f);
  // A product whose type the store does not know costs nothing.
  std::snprintf(works.childObject, sizeof works.childObject, "barrel");
  // Beyond the 16000 wait, so the unchanged funds come from the unknown type and not from a
  // refused try.
  GameClock += 20000.0f;
  Click(inf, "make");
  EXPECT_FLOAT_EQ(ColonyState.funds, 960.0f);
}

TEST_F(ActionTest, TheProductsPathTurnsWithTheBuildingAboutItsCentre) {
  BuildingType& works = *BuildingTypes[kHome];
  works.sizeX = 6.0f, works.sizeZ = 3.0f, works.height = 2.0f;
  works.childStart = D3DXVECTOR3(1.0f, 0.0f, 0.5f);
  works.childEnd = D3DXVECTOR3(5.0f, 1.0f, 2.5f);
  struct Case {
    std::int32_t rotation;
    D3DXVECTOR3 a, b;
  };
  // From the corner of row 2, column 3 at level 1 (9, 1.6, 6); a quarter turn takes
  // (x, y, z) to (z, y, sizeX - x).
  const Case cases[] = {{0, {10.0f, 1.6f, 6.5f}, {14.0f, 2.6f, 8.5f}}, {1, {9.5f, 1.6f, 11.0f}, {11.5f, 2.6f, 7.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    // The last two arguments are rotation and level. Turned once, the start (1, 0, 0.5) becomes
    // (0.5, 0, 6 - 1 = 5), and the corner brings it to (9.5, 1.6, 11).
    const ProductPath path = BuildingProductPath(works, 2, 3, c.rotation, 1);
    EXPECT_NEAR(path.pointA.x, c.a.x, 1e-4f);
    EXPECT_NEAR(path.pointA.y, c.a.y, 1e-4f);
    EXPECT_NEAR(path.pointA.z, c.a.z, 1e-4f);
    EXPECT_NEAR(path.pointB.x, c.b.x, 1e-4f);
    EXPECT_NEAR(path.pointB.y, c.b.y, 1e-4f);
    EXPECT_NEAR(path.pointB.z, c.b.z, 1e-4f);
  }
}

TEST_F(ActionTest, ClosingButtonsCloseTheirWindowsAndWhatTheyOpened) {
  ReadResourceTypes("[RESOURCE] Manganese_nodules 1 40.0 [RESOURCE] Rare_earth_sand 1 65.0 [END]", Economy);
  // Closing the market lists resources again by their stock: the first, with 5, ends listed, and
  // the second, listed by hand with no stock given, does not.
  Economy.resources[0].stock = 5.0f;
  Economy.resources[1].listed = 1;
  Menu& tools = AddMenu("tools");
  tools.onByDefault = 1;
  Button& linked = AddButton(tools, "mc1", 0.0f, 0.0f, 0.1f, 0.1f, false);
  linked.state = kButtonNormal;
  Menu& market = AddMenu("production");
  market.listScroll = 3;
  AddButton(market, "button_x", 0.0f, 0.0f, 0.1f, 0.1f);
  Menu& desc = AddMenu("desc");
  std::snprintf(desc.texture, sizeof desc.texture, "backer1.bmp");
  AddButton(desc, "desc_x", 0.0f, 0.0f, 0.1f, 0.1f);
  // A second menu of the same name: "desc_x" closes every description, not just the one it sits
  // in.
  Menu& otherDesc = AddMenu("desc");
  ToolMode = 1;
  SelectedBuildingType = 2;
  // Must be cleared with the window, or it would go on pointing at a closed menu.
  ActivePopupMenu = &market;
  Click(market, "button_x");
  EXPECT_EQ(market.state, kMenuHidden);
  EXPECT_EQ(market.listScroll, 0);
  EXPECT_EQ(Economy.resources[0].listed, 1);
  EXPECT_EQ(Economy.resources[1].listed, 0);
  EXPECT_EQ(ToolMode, 0);
  EXPECT_EQ(SelectedBuildingType, 0);
  EXPECT_EQ(ActivePopupMenu, nullptr);
  EXPECT_EQ(linked.state, kButtonHidden);
  EXPECT_EQ(desc.state, kMenuShown);  // not a description's close button
  Click(desc, "desc_x");
  EXPECT_EQ(desc.state, kMenuHidden);
  EXPECT_EQ(otherDesc.state, kMenuHidden);
  // The fixture's TearDown does not free these tables, so the test that read them does.
  FreeResourceTables(Economy);
}

// The menu closes on a disaster's button only if something was launched; an empty Disasters list
// shows that nothing was.
TEST_F(ActionTest, ADisasterButtonThatLaunchesNothingLeavesItsMenuOpen) {
  Menu& disasters = AddMenu("disasters");
  AddButton(disasters, "d9", 0.0f, 0.0f, 0.1f, 0.1f);
  AddButton(disasters, "button_x", 0.0f, 0.0f, 0.1f, 0.1f);
  Click(disasters, "d9");  // no map and no disaster types: nothing starts
  EXPECT_EQ(Disasters.Head(), nullptr);
  EXPECT_EQ(disasters.state, kMenuShown);
  Click(disasters, "button_x");  // its close button closes, and launches nothing
  EXPECT_EQ(Disasters.Head(), nullptr);
  EXPECT_EQ(disasters.state, kMenuHidden);
}

TEST_F(ActionTest, LeavingTheGameKeepsTheProfileAndLeavesTheMapToTheFrame) {
  struct Case {
    const char* button;
    std::int32_t inMainMenuBefore, inMainMenuAfter;
    int profileSaves;
  };
  // "back_main" leaves InMainMenu as it was, while "back2main" sets it. The profile is written
  // only when leaving a running game, so the last row, already in the main menu, expects no file.
  const Case cases[] = {{"back_main", 0, 0, 1}, {"back2main", 0, 1, 1}, {"back_main", 1, 1, 0}};
  fs.AddFolder("/game/save_game");
  MakeDefaultProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Each row builds its menus again; the references below are taken inside the loop because
    // Clear ends the menus of the row before.
    menus.Clear();
    pending.clear();
    // The second row writes this file, and left in place it would look like a save made by the
    // third.
    fs.Remove("/game/save_game/Player.apf");
    InMainMenu = c.inMainMenuBefore;
    GameCommand = 0;
    Menu& tools = AddMenu("tools");
    tools.onByDefault = 1;
    AddButton(tools, c.button, 0.0f, 0.0f, 0.1f, 0.1f);
    Button& linked = AddButton(tools, "mc1", 0.0f, 0.0f, 0.1f, 0.1f, false);
    linked.state = kButtonNormal;
    Menu& window = AddMenu("load_save");
    window.listScroll = 4;
    Click(tools, c.button);
    // Leaving only posts the command; freeing the map is left to whoever carries it out.
    EXPECT_EQ(GameCommand, Command::LeaveMap);
    EXPECT_EQ(InMainMenu, c.inMainMenuAfter);
    EXPECT_EQ(fs.HasFile("/game/save_game/Player.apf"), c.profileSaves == 1);
    EXPECT_EQ(window.state, kMenuHidden);
    EXPECT_EQ(window.listScroll, 0);
    EXPECT_EQ(linked.state, kButtonHidden);
    EXPECT_EQ(tools.state, kMenuShown);
  }
  FreeCurrentProfile();
}

}  // namespace
