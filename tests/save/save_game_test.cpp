// The saved-game and mission-state file on a small fixture colony: a saved game read back
// gives the same text and rebuilds the derived fields; a mission state leaves out the
// saved game's own sections, keeps the buildings' ages and the player's name; a file cut
// anywhere, or with a value that would index or size past what it may, is refused whole
// with nothing changed; each message section reaches the list its key names; a save that
// fails at any byte keeps the previous file loadable; saves of the demo colony (the fuzz
// target's seeds) read back the same, twice over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/camera_view.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "common/data_file_codec.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "gamedata/placed_buildings.h"
#include "save/save_game.h"
#include "tests/support/demo_save_colony.h"
#include "tests/support/placed_buildings.h"
#include "tests/support/played_sounds.h"
#include "tests/world/world_fixture.h"

namespace {

// A small file the reader takes: the map and the end.
constexpr const char* kSmallest = "[MAP_SIZE] 12\n[END_SAVE_MISSION]";

class SaveGameTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    fs.AddFolder("/game/save_game");
    fs.AddFolder("/game/missions");
    ReadDemoGoods(Economy);
    ASSERT_EQ(ReadBuildingTypes("[OBJECT_START] [ID] 1 [MODEL_NAME] hab [OBJECT_START] [ID] 7 [MODEL_NAME] mine "
                                "[END]",
                                DisasterNames{}, nullptr),
              BuildingReadResult::kComplete);
    BuildingTypes[1]->sizeX = 2.0f;  // a footprint that turns with its rotation
    BuildingTypes[1]->sizeZ = 1.0f;
    ReadWeaponTypes("[WEAPON] bolt 1 2 3 [WEAPON] torpedo 1 1 1");
    ReadResearchTypes("[RESEARCH_TYPE] sonar [RESEARCH_TYPE] pumps");
    ReadPersonnelTypes("[PERSONEL_TYPE] diver [PERSONEL_TYPE] medic");
    Types("[OBJECT_BEGIN] [MODEL_NAME] kelp [OBJECT_BEGIN] [MODEL_NAME] vent [LOOP_SOUND] 1 [SOUND_NAME] hum [END]");
    CampaignMissions.Read("[MISSION] ID_mis1");
    SandboxMissions.Read("[MISSION] ID_sb1");
    CampaignMissions.At(0)->ReadScript("[MESSAGE] hello [MESSAGE] bye");
    SandboxMissions.At(0)->ReadScript("[MESSAGE] hello [MESSAGE] sandy");
    Advisors.ReadScript("[MESSAGE] welcome [MESSAGE] warn");
    Comments.ReadScript("[MESSAGE] note");
    Requests.ReadScript("[MESSAGE] ask");
    MakeDefaultProfile();
    context.terrain = &terrain;
    context.target = Target();
  }
  void TearDown() override {
    FreeMap(terrain, device);
    FreeCurrentProfile();
    sample::FreeDemoTables();
    ColonyState = ColonyFiguresState{};
    WorldFixture::TearDown();
  }

  // The fixture colony on a 12 x 12 map: buildings in every rotation, a network, treasure,
  // kelp and a humming vent, a taken loan, weapons, research, personnel, a player whose
  // name has a blank, and message data in the campaign mission and the three lists.
  void BuildColony() {
    MapSize = 12;
    CreateRandomMap(terrain, Target(), Economy);
    ASSERT_TRUE(MapExists());
    const sample::Placement placements[] = {{0, 1, 1, 0}, {1, 3, 3, 1}, {1, 6, 6, 2, 1}, {1, 9, 2, 3}, {0, 10, 10, 0}};
    for (const sample::Placement& p : placements) ASSERT_NE(sample::PlaceBuilding(p), nullptr);
    BuildingTypes[1]->activeCount = 2;
    BuildingTypes[1]->costTimeLife.cost.current = 1250.5f;
    BuildingTypes[1]->costTimeLife.buildTime.absolute = -3;
    for (MapCell* cell : {CellAt(3, 3), CellAt(3, 4), CellAt(1, 1)}) {
      cell->MAP_ID_GRUPE = 4;
      cell->MAP_SPOJENO_S = 25;
      cell->MAP_SPOJENO_LJ = 3;
    }
    CellAt(3, 3)->MAP_VRIJEME_POSTAVLJANJA = 100.0f;
    CellAt(3, 3)->MAP_KUT_ANTENA = 1.25f;
    std::strcpy(CellAt(5, 9)->MAP_TREASURE, "amphora");
    CellAt(5, 9)->MAP_TREASURE_VISIBLE = 1;
    CellAt(5, 9)->MAP_KOLICINA_RESURSA[1] = 77.125f;
    CellAt(7, 7)->MAP_INDEX_SVJETLA = 12;
    terrain.terrainVertices[20].y = 3.2f;
    ComputeTerrainNormals(terrain);

    ColonyState.day = 130.0f;
    ColonyState.funds = 123456.5f;
    ColonyState.light = 1.25f;
    ColonyState.gameSpeed = 1200.0f;
    ColonyState.morale = 12.5f;
    ColonyState.people = 40;
    ColonyState.deficits[kWater] = -7;
    ColonyState.percent[6] = 0.5f;
    ColonyState.idGenerator = 99;
    ColonyState.placedIds = 1010;
    ColonyState.networkIds = 4;
    ColonyState.seconds = 3600;
    ColonyState.daysFromStart = 30.0f;
    Economy.prisonExpense = 12.5f;
    Economy.sliderFactors[kFireFactor] = 0.25f;
    Economy.transportRates[kSeaTransport] = 0.75f;
    Economy.tourismIncome = 80.0f;
    Economy.maxPrisonersBase = 6;
    Economy.storage = 500.0f;
    Economy.categoryStats[kTourismCategory].attraction = 1.5f;
    Economy.environmentBuildingCount = 2;
    Economy.resources[1].stock = 40.0f;
    Economy.resources[1].listed = 1;
    Economy.treasures[0].prices[2] = 900.0f;
    ResetLoanTable();
    ColonyState.loanTable->slots[0] = LoanSlot{50000.0f, 0.12f, 200000.0f, 400.0f, 30000.0f, 1000.0f, 60.0f, 1};
    WeaponTypes[1].stock = 4;
    WeaponTypes[1].productionAbsolute = 1.5f;
    ResearchTypes[0].state = 1;
    PersonnelTypes[1].employed = 5;
    ASSERT_NE(TerrainObjects.AddInstance(0, 0.0f, 10.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.02f, 0, 0, 0.0f, 0), nullptr);
    ASSERT_NE(TerrainObjects.AddInstance(1, 0.0f, 20.0f, 0.0f, 14.0f, 0.0f, 0.0f, 0.02f, 0, 0, 0.0f, 0), nullptr);
    CameraEye = D3DXVECTOR3(18.0f, 25.0f, 11.0f);
    CameraTarget = D3DXVECTOR3(18.0f, 24.5f, 11.5f);
    CameraHeading = 0.5f;
    std::strcpy(CurrentProfile->name, "Ada Lovelace");
    CampaignMissions.Select("ID_mis1");
    CampaignMissions.Current()->messages[1].timesFired = 4;
    Advisors.messages[0].timesFired = 2;
    Advisors.QueueMessage(1, 0);
    Requests.messages[0].timesFired = 1;
  }

  // Everything the file holds set to something else, as another game would leave it.
  void Scramble() {
    FreeMap(terrain, device);
    ClearBuildingPlacements();
    TerrainObjects.RemoveAll();
    FreeLoanTable();
    ColonyState = ColonyFiguresState{};
    ColonyState.day = 5.0f;
    Economy.Reset();
    WeaponTypes[1].stock = 0;
    ResearchTypes[0].state = 0;
    PersonnelTypes[1].employed = 0;
    for (MessageList* list : {static_cast<MessageList*>(&Advisors), static_cast<MessageList*>(&Comments),
                              static_cast<MessageList*>(&Requests), static_cast<MessageList*>(CampaignMissions.At(0))})
      list->ResetCounters();
    CameraEye = CameraTarget = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    CameraHeading = 0.0f;
    std::strcpy(CurrentProfile->name, "Someone");
    CampaignMissions.Select("");
    MapSize = 61;
  }

  bool Read(const std::string& text, bool isMission = false) {
    reason.clear();
    return ReadSaveGame(text, isMission, context, reason);
  }
  std::string Plain(const std::string& path) {
    std::string bytes;
    if (!fs.Contents(path, bytes)) return "<missing>";
    TransformDataBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    return bytes;
  }

  SaveGameContext context;
  std::string reason;
};

TEST_F(SaveGameTest, ASavedGameReadsBackToTheSameColony) {
  PlayedSounds sounds(fs, {"hum.wav"});
  BuildColony();
  const std::string saved = SaveGameText(terrain, false);
  ASSERT_FALSE(saved.empty());
  // The text as written: its first sections and its end.
  EXPECT_EQ(saved.rfind("[CAMERA] 18.000000 25.000000 11.000000 18.000000 24.500000 11.500000 0.500000\n"
                        "[MAP_SIZE] 12\n[CURRENT_MISSION]",
                        0),
            0u);
  EXPECT_NE(saved.find("[CURRENT_MISSION] ID_mis1\n[MESSAGE_DATA_MISSION] \n[MISSION_MESSAGE_DATA] hello 0 0 bye 4 0 "
                       "[MISSION_MESSAGE_DATA_END] \n[COLONY_NUM_RESOURCES] 2\n[COLONY_NUM_TREASURE] 2\n"
                       "[COLONY_TIME] 130.000000\n"),
            std::string::npos);
  EXPECT_NE(saved.find("[BUILDING_OBJECT_ID] 7\n[BUILDING_OBJEKTI_NA_MAPI] 3\n3 3  6 6  2 9  \n"), std::string::npos);
  EXPECT_NE(saved.find("[COLONY_GENERAL_DATA] 130.000000 123456.500000 \n[COLONY_GENERAL_DATA_1] 1.250000 \n"),
            std::string::npos);
  EXPECT_NE(saved.find("[PLAYER_NAME] Ada Lovelace\n"), std::string::npos);
  EXPECT_NE(saved.find("[WEAPONS_DATA] 2 bolt 0 0.000000 0.000000 torpedo 4 1.500000 0.000000 \n"), std::string::npos);
  EXPECT_EQ(saved.substr(saved.size() - 19), "\n[END_SAVE_MISSION]");

  std::vector<D3DXVECTOR3> normals;
  for (std::int32_t v = 0; v < terrain.vertexCount; ++v)
    normals.emplace_back(terrain.terrainVertices[v].nx, terrain.terrainVertices[v].ny, terrain.terrainVertices[v].nz);
  EXPECT_NE(normals[19], D3DXVECTOR3(0.0f, 1.0f, 0.0f));  // the raised corner's slope

  Scramble();
  sounds.Take();
  ASSERT_TRUE(Read(saved)) << reason;
  // Every field the file holds came back: the colony writes the same text again.
  EXPECT_EQ(SaveGameText(terrain, false), saved);
  EXPECT_EQ(MapSize, 12);
  EXPECT_STREQ(CurrentProfile->name, "Ada Lovelace");
  EXPECT_EQ(Advisors.messages[1].pending, 1);  // queued again
  // The derived fields are rebuilt: the type of every cell, the anchors' world matrices,
  // the normals, the buffers, and the vent's hum.
  EXPECT_EQ(CellAt(3, 3)->typeIndex, 1);
  EXPECT_EQ(CellAt(0, 0)->typeIndex, -1);
  for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
    const BuildingType& type = *BuildingTypes[t];
    for (std::int32_t p = 0; p < type.placedCount; ++p) {
      const PlacementRecord& place = type.placedPositions[p];
      const MapCell& anchor = *CellAt(place.row, place.column);
      const D3DXMATRIX expected = PlacedBuildingMatrix(type, anchor, place.row, place.column);
      EXPECT_EQ(std::memcmp(&anchor.worldMatrix, &expected, sizeof expected), 0) << place.row << "," << place.column;
    }
  }
  for (std::int32_t v = 0; v < terrain.vertexCount; ++v) {
    const TerrainVertex& n = terrain.terrainVertices[v];
    ASSERT_EQ(D3DXVECTOR3(n.nx, n.ny, n.nz), normals[static_cast<size_t>(v)]) << v;
  }
  EXPECT_NE(terrain.terrainVB, nullptr);
  EXPECT_NE(terrain.terrainProcessedVB, nullptr);
  EXPECT_NE(terrain.environmentIB, nullptr);
  for (int k = 0; k < kLandTextureCount; ++k)
    EXPECT_EQ(terrain.landIndexBuffers[k] != nullptr, terrain.terrainIndexLists[k].count > 0) << k;
  EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"hum.wav"}));
}

TEST_F(SaveGameTest, AMissionStateLeavesOutTheGamesOwnAndKeepsTheBuildingsAges) {
  BuildColony();
  const std::string state = SaveGameText(terrain, true);
  for (const char* key :
       {"[MESSAGE_DATA", "[COLONY_GENERAL_DATA]", "[COLONY_GENERAL_DATA_1]", "[MISSION_MESSAGE_DATA]"})
    EXPECT_EQ(state.find(key), std::string::npos) << key;
  EXPECT_NE(state.find("[CURRENT_MISSION] ID_mis1\n[COLONY_NUM_RESOURCES]"), std::string::npos);

  // The mission starts on day 500 of a colony with its own money and light.
  Scramble();
  CampaignMissions.Select("ID_mis1");
  ColonyState.day = 500.0f;
  ColonyState.funds = 7.0f;
  ColonyState.light = 0.3f;
  ASSERT_TRUE(Read(state, true)) << reason;
  // Placed on day 100 of a state saved on day 130: 30 days old.
  EXPECT_FLOAT_EQ(CellAt(3, 3)->MAP_VRIJEME_POSTAVLJANJA, 470.0f);
  EXPECT_FLOAT_EQ(CellAt(0, 0)->MAP_VRIJEME_POSTAVLJANJA, 0.0f);
  EXPECT_FLOAT_EQ(ColonyState.day, 500.0f);
  EXPECT_FLOAT_EQ(ColonyState.funds, 100000.0f);  // the mission's own funds, not the file's
  EXPECT_FLOAT_EQ(ColonyState.light, 0.3f);
  EXPECT_STREQ(CurrentProfile->name, "Someone");
  EXPECT_EQ(Advisors.messages[0].timesFired, 0);
  EXPECT_EQ(ColonyState.placedIds, 1010);
  EXPECT_EQ(BuildingTypes[1]->placedCount, 3);
}

TEST_F(SaveGameTest, AFileCutAnywhereIsRefusedWholeAndChangesNothing) {
  BuildColony();
  const std::string saved = SaveGameText(terrain, false);
  // Every cut at a token's start or inside a token, from the first section to the end
  // key's last character.
  size_t cuts = 0;
  for (size_t at = 0; at + 1 < saved.size(); ++at) {
    const bool tokenStart =
        saved[at] != ' ' && saved[at] != '\n' && (at == 0 || saved[at - 1] == ' ' || saved[at - 1] == '\n');
    if (!tokenStart && at % 7 != 0) continue;
    ++cuts;
    std::string why;
    ASSERT_FALSE(CheckSaveGame(std::string_view(saved).substr(0, at), false, why)) << at;
  }
  EXPECT_GT(cuts, 4000u);
  // Applied, a cut text leaves the colony as it was.
  for (const char* where : {"[MAP_ID] ", "[TOCKE_ZEMLJISTA]", "[BUILDING_OBJEKTI_NA_MAPI] 3\n3 3", "[T_O_P5]",
                            "[MISSION_MESSAGE_DATA] welcome", "[END_SAVE"}) {
    SCOPED_TRACE(where);
    const size_t at = saved.find(where);
    ASSERT_NE(at, std::string::npos);
    EXPECT_FALSE(Read(saved.substr(0, at + std::strlen(where) - 1)));
    EXPECT_NE(reason.find("ends"), std::string::npos) << reason;
    EXPECT_EQ(SaveGameText(terrain, false), saved);
  }
}

struct Hostile {
  const char* name;
  std::string text;
  const char* reason;
};

TEST_F(SaveGameTest, ValuesThatWouldIndexOrSizePastTheirLimitsRefuseTheFile) {
  BuildColony();
  const std::string saved = SaveGameText(terrain, false);
  const std::string end = "\n[END_SAVE_MISSION]";
  const std::string map = "[MAP_SIZE] 12\n";
  const std::string cells143 = [] {
    std::string s;
    for (int k = 0; k < 143; ++k) s += "0 ";
    return s;
  }();
  const Hostile cases[] = {
      {"map size 10", "[MAP_SIZE] 10" + end, "map size 10 not accepted"},
      {"map size 0", "[MAP_SIZE] 0" + end, "map size 0 not accepted"},
      {"map size 300", "[MAP_SIZE] 300" + end, "map size 300 not accepted"},
      {"no map", "[CAMERA] 1 2 3 4 5 6 7" + end, "no [MAP_SIZE]"},
      {"a second map", map + "[MAP_SIZE] 12" + end, "a second [MAP_SIZE]"},
      {"heights first", "[TOCKE_ZEMLJISTA] 1 2.0\n" + map + end, "[TOCKE_ZEMLJISTA] before [MAP_SIZE]"},
      {"cells first", "[MAP_ID] 1\n" + map + end, "[MAP_ID] before [MAP_SIZE]"},
      {"placements first", "[BUILDING_OBJECT_ID] 1 [BUILDING_OBJEKTI_NA_MAPI] 1 0 0 [END_BUILDING]\n" + map + end,
       "[BUILDING_OBJEKTI_NA_MAPI] before [MAP_SIZE]"},
      {"index lists first", "[INDEXI_ZEMLJISTA] 0\n" + map + end, "[INDEXI_ZEMLJISTA] before [MAP_SIZE]"},
      {"a placement off the map",
       map + "[BUILDING_OBJECT_ID] 1 [BUILDING_OBJEKTI_NA_MAPI] 2 0 0 12 0 [END_BUILDING]" + end, "off the map"},
      {"a negative placement", map + "[BUILDING_OBJECT_ID] 1 [BUILDING_OBJEKTI_NA_MAPI] 1 0 -1 [END_BUILDING]" + end,
       "off the map"},
      {"more placements than cells", map + "[BUILDING_OBJECT_ID] 1 [BUILDING_OBJEKTI_NA_MAPI] 145" + end,
       "more placements than cells"},
      {"an index of (N + 1)^2", map + "[INDEXI_ZEMLJISTA] 1 2 0 169" + end, "an index off the map"},
      {"a negative index", map + "[INDEXI_ZEMLJISTA] 1 1 -1" + end, "an index off the map"},
      {"20 index lists", map + "[INDEXI_ZEMLJISTA] 20" + end, "too many index lists"},
      {"an index list longer than the map", map + "[INDEXI_ZEMLJISTA] 1 865" + end, "longer than the map"},
      {"too many heights", map + "[TOCKE_ZEMLJISTA] 170" + end, "more heights than vertices"},
      {"a rotation of 4", map + "[MAP_ROTIRAN] " + cells143 + "4" + end, "rotation"},
      {"a negative light index", map + "[MAP_INDEX_SVJETLA] " + cells143 + "-1" + end, "light index"},
      {"a value past 32 bits", map + "[MAP_ID] " + cells143 + "4294967296" + end, "32-bit"},
      {"a word for a number", map + "[GAME_SPEED] fast" + end, "not a number"},
      {"game speed 0", map + "[GAME_SPEED] 0" + end, "game speed"},
      {"negative loan months", map + "[LOAN_DATA] 1 1 1 1 1 1 -1 0" + end, "loan months"},
      {"an active loan without months", map + "[LOAN_DATA] 1 1 1 1 1 1 0 1" + end, "loan months"},
      {"too many resource types", map + "[COLONY_NUM_RESOURCES] 65" + end, "out of range"},
      {"a listed flag past a byte",
       map + "[COLONY_NUM_RESOURCES] 1 [COLONY_RESOURCES_DATA] 1 1 1 1 1 1 1 1 1 1 1 256" + end, "flag"},
      {"a negative weapon count", map + "[WEAPONS_DATA] -1" + end, "weapon count"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Read(c.text));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(SaveGameText(terrain, false), saved);  // nothing of it was taken
  }
  // The same files with the values in range are taken.
  std::string lists = "[INDEXI_ZEMLJISTA] 17 1";
  for (int k = 1; k < 17; ++k) lists += " 0";
  EXPECT_TRUE(Read(map + "[BUILDING_OBJECT_ID] 1 [BUILDING_OBJEKTI_NA_MAPI] 1 11 11 [END_BUILDING] " + lists +
                   " 168 [TOCKE_ZEMLJISTA] 1 2.5" + end + " [MAP_SIZE] 10"))
      << reason;
  EXPECT_EQ(BuildingTypes[0]->placedCount, 1);
  EXPECT_EQ(terrain.terrainIndexLists[0].count, 1);
}

TEST_F(SaveGameTest, ReadingTakesWhatTheFileHoldsAndSkipsWhatTheGameNoLongerHas) {
  BuildColony();
  // A type gone from the table (its whole block skipped), a weapon gone (its three values
  // skipped), three resource types where the game has two, more research and personnel
  // numbers than types, words that are no key, no loan table yet.
  FreeLoanTable();
  const std::string text =
      "[MAP_SIZE] 12 stray words\n[COLONY_NUM_RESOURCES] 3\n"
      "[BUILDING_OBJECT_ID] 99 [BUILDING_OBJEKTI_NA_MAPI] 1 500 500 [BUILDING_COST] 1 [END_BUILDING]\n"
      "[BUILDING_OBJECT_ID] 7 [BUILDING_OBJEKTI_NA_MAPI] 1 4 5 [BUILDING_COST] 99.5 [BUILDING_BASIC_COST] 3 "
      "[END_BUILDING]\n"
      "[COLONY_RESOURCES_DATA] 1 0 0 0 0 0 0 0 0 0 0 0  2 0 0 0 0 0 0 0 0 0 0 1  3 0 0 0 0 0 0 0 0 0 0 1\n"
      "[WEAPONS_DATA] 2 laser 9 9 9 torpedo 6 0.5 0.25\n"
      "[RESEARCH_DATA] 2 1 1 1\n[COLONY_PERSONEL_DATA] 8\n[LOAN_DATA] 1 2 3 4 5 6 7 0 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 "
      "1 0 0 0 0 0 0 0\n[ID_GENERATOR] 321\n"
      "[END_SAVE_MISSION]";
  ASSERT_TRUE(Read(text)) << reason;
  EXPECT_EQ(BuildingTypes[1]->placedCount, 1);
  EXPECT_EQ(BuildingTypes[1]->placedPositions[0].row, 5);
  EXPECT_FLOAT_EQ(BuildingTypes[1]->costTimeLife.cost.current, 99.5f);
  EXPECT_EQ(BuildingTypes[0]->placedCount, 0);  // the old map's buildings went with it
  EXPECT_FLOAT_EQ(Economy.resources[1].stock, 2.0f);
  EXPECT_EQ(Economy.resources[1].listed, 1);
  EXPECT_EQ(WeaponTypes[1].stock, 6);
  EXPECT_EQ(WeaponTypes[0].stock, 0);  // not in the file: kept
  EXPECT_EQ(ResearchTypes[0].state, 2);
  EXPECT_EQ(PersonnelTypes[0].employed, 8);
  EXPECT_EQ(PersonnelTypes[1].employed, 5);
  ASSERT_NE(ColonyState.loanTable, nullptr);
  EXPECT_FLOAT_EQ(ColonyState.loanTable->slots[0].months, 7.0f);
  EXPECT_FLOAT_EQ(ColonyState.loanTable->slots[1].amount, 1.0f);
  EXPECT_EQ(ColonyState.idGenerator, 321);
  // A file without index lists leaves the terrain without triangles.
  for (const TerrainIndexList& list : terrain.terrainIndexLists) EXPECT_EQ(list.count, 0);
}

// Cell lists are stored as the file orders them: a list given twice keeps its later
// values, whatever other keys and lists stand between, and each value goes to its own cell.
TEST_F(SaveGameTest, CellListsEndAsTheFileOrdersThem) {
  BuildColony();
  auto list = [](const char* key, const std::function<std::string(int)>& value) {
    std::string text = std::string("[") + key + "]";
    for (int k = 0; k < 144; ++k) text += " " + value(k);
    return text + "\n";
  };
  auto same = [](const char* v) { return [v](int) { return std::string(v); }; };
  const std::string text =
      "[MAP_SIZE] 12\n[COLONY_NUM_RESOURCES] 2\n" + list("MAP_ID", same("5")) + list("MAP_ROTIRAN", same("1")) +
      list("MAP_ID_POSTAVLJENIH", [](int k) { return std::to_string(k); }) +
      list("MAP_KOLICINA_RESURSA", [](int k) { return std::to_string(k) + " 0.5"; }) + "[COLONY_TIME] 3\n" +
      list("MAP_ID", same("7")) + list("MAP_TREASURE", same("bell")) + list("MAP_ROTIRAN", same("2")) +
      list("MAP_D", [](int k) { return std::to_string(k) + ".25"; }) + "[END_SAVE_MISSION]";
  ASSERT_TRUE(Read(text)) << reason;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 12; ++c) {
      const MapCell& cell = *CellAt(r, c);
      const int k = r * 12 + c;
      SCOPED_TRACE(k);
      EXPECT_EQ(cell.MAP_ID, 7);
      EXPECT_EQ(cell.typeIndex, 1);
      EXPECT_EQ(cell.MAP_ROTIRAN, 2);
      EXPECT_EQ(cell.MAP_ID_POSTAVLJENIH, k);
      EXPECT_FLOAT_EQ(cell.MAP_KOLICINA_RESURSA[0], static_cast<float>(k));
      EXPECT_FLOAT_EQ(cell.MAP_KOLICINA_RESURSA[1], 0.5f);
      EXPECT_STREQ(cell.MAP_TREASURE, "bell");
      EXPECT_FLOAT_EQ(cell.MAP_D, static_cast<float>(k) + 0.25f);
    }
}

TEST_F(SaveGameTest, EachMessageSectionGoesToTheListItsKeyNames) {
  BuildColony();
  // Both lists current: each has its own section, and the rest of the file follows them.
  SandboxMissions.Select("ID_sb1");
  SandboxMissions.Current()->messages[1].timesFired = 6;
  const std::string saved = SaveGameText(terrain, false);
  EXPECT_NE(
      saved.find("[CURRENT_SANDBOX] ID_sb1\n[MESSAGE_DATA_MISSION] \n[MISSION_MESSAGE_DATA] hello 0 0 sandy 6 0 "),
      std::string::npos);
  Scramble();
  SandboxMissions.Current()->ResetCounters();
  ASSERT_TRUE(Read(saved)) << reason;
  EXPECT_EQ(CampaignMissions.Current()->messages[1].timesFired, 4);
  EXPECT_EQ(SandboxMissions.Current()->messages[1].timesFired, 6);
  EXPECT_EQ(CampaignMissions.Current()->messages[0].timesFired, 0);
  EXPECT_EQ(ColonyState.idGenerator, 99);
  EXPECT_EQ(SaveGameText(terrain, false), saved);

  // A saved sandbox game loaded with a campaign mission left chosen in the menus: the
  // choice goes, the sandbox takes its own section.
  CampaignMissions.Select("");
  const std::string sandbox = SaveGameText(terrain, false);
  CampaignMissions.Select("ID_mis1");
  SandboxMissions.Current()->ResetCounters();
  ASSERT_TRUE(Read(sandbox)) << reason;
  EXPECT_FALSE(CampaignMissions.HasCurrent());
  EXPECT_EQ(SandboxMissions.Current()->messages[1].timesFired, 6);
}

TEST_F(SaveGameTest, ASaveThatFailsAtAnyByteKeepsThePreviousFile) {
  BuildColony();
  ASSERT_TRUE(SaveGameFile("reef.sav", false, terrain));
  const std::string previous = Plain("/game/save_game/reef.sav");
  EXPECT_EQ(previous, SaveGameText(terrain, false));
  ColonyState.idGenerator = 100;
  const size_t bytes = SaveGameText(terrain, false).size();
  // The plain copy and then the stored file are written: a full disk at any byte of
  // either fails the save and leaves the previous file.
  for (size_t budget = 0; budget<2 * bytes; budget += budget + 50> 2 * bytes ? 1 : 89) {
    fs.SetWriteBudget(static_cast<long long>(budget));
    ASSERT_FALSE(SaveGameFile("reef.sav", false, terrain)) << budget;
    fs.SetWriteBudget(-1);
    ASSERT_EQ(Plain("/game/save_game/reef.sav"), previous) << budget;
    ASSERT_EQ(fs.FilesIn("/game/save_game"), std::vector<std::string>{"reef.sav"}) << budget;
  }
  // The previous file loads; a save with room enough replaces it.
  ASSERT_TRUE(LoadGameFile("reef.sav", false, context));
  EXPECT_EQ(ColonyState.idGenerator, 99);
  ColonyState.idGenerator = 100;
  EXPECT_TRUE(SaveGameFile("reef.sav", false, terrain));
  ASSERT_TRUE(LoadGameFile("reef.sav", false, context));
  EXPECT_EQ(ColonyState.idGenerator, 100);
}

TEST_F(SaveGameTest, TheFilesStayInTheirFoldersAndARefusalIsLogged) {
  BuildColony();
  ASSERT_TRUE(SaveGameFile("ID_mis1.msf", true, terrain));
  EXPECT_TRUE(fs.HasFile("/game/missions/ID_mis1.msf"));
  EXPECT_EQ(Cwd(), "/game");
  for (const char* name : {"../escape.sav", "sub/x.sav", "sav", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SaveGameFile(name, false, terrain));
    EXPECT_FALSE(LoadGameFile(name, false, context));
  }
  EXPECT_FALSE(fs.HasFile("/game/escape.sav"));
  // A player name from a file never names a profile outside "save_game".
  const std::string named = std::string("[MAP_SIZE] 12\n[PLAYER_NAME] ../../etc/x\n") + "[END_SAVE_MISSION]";
  std::strcpy(CurrentProfile->name, "Ada");
  ASSERT_TRUE(Read(named)) << reason;
  EXPECT_STREQ(CurrentProfile->name, "Ada");

  // A refused file: its reason in the launch log, no plain copy left.
  AddStored("/game/save_game/bad.sav", "[MAP_SIZE] 300 [END_SAVE_MISSION]");
  EXPECT_FALSE(LoadGameFile("bad.sav", false, context));
  bool logged = false;
  for (const std::string& line : LaunchLines())
    logged = logged || line == "load refused: bad.sav: map size 300 not accepted";
  EXPECT_TRUE(logged);
  EXPECT_EQ(fs.FilesIn("/game/save_game"), std::vector<std::string>{"bad.sav"});
  EXPECT_FALSE(LoadGameFile("missing.sav", false, context));
  EXPECT_EQ(Cwd(), "/game");
  EXPECT_TRUE(Read(kSmallest)) << reason;
}

// Saves of the demo colony over the demo's own tables, as the fuzz target of the reader is
// seeded with. With BRINEMOOR_WRITE_SEEDS set the seeds are written anew first.
const std::string kSeeds = std::string(BRINEMOOR_SOURCE_DIR) + "/fuzz/corpus/save_game";

class DemoSavesTest : public SaveGameTest {
 protected:
  void SetUp() override {
    SaveGameTest::SetUp();
    sample::FreeDemoTables();
    sample::ReadDemoTables(std::string(BRINEMOOR_SOURCE_DIR) + "/content/data");
  }
};

TEST_F(DemoSavesTest, TheSeedsOfTheReadersFuzzTargetLoadAndReadBackTheSame) {
  const struct {
    const char* name;
    bool isMission;
  } seeds[] = {{"demo_colony.sav", false}, {"demo_colony.msf", true}};
  if (std::getenv("BRINEMOOR_WRITE_SEEDS") != nullptr) {
    MapSize = 11;
    CreateRandomMap(terrain, Target(), Economy);
    sample::BuildDemoSaveColony(terrain, 40, 30);
    for (const auto& seed : seeds)
      std::ofstream(kSeeds + "/" + seed.name, std::ios::binary) << SaveGameText(terrain, seed.isMission);
  }
  for (const auto& seed : seeds) {
    SCOPED_TRACE(seed.name);
    std::ifstream in(kSeeds + "/" + seed.name, std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(Read(text, seed.isMission)) << reason;
    EXPECT_GT(BuildingTypes[0]->placedCount, 0);
    const std::string loaded = SaveGameText(terrain, seed.isMission);
    ASSERT_TRUE(Read(loaded, seed.isMission)) << reason;
    EXPECT_EQ(SaveGameText(terrain, seed.isMission), loaded);
  }
}

}  // namespace
