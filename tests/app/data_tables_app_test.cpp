// The tables in a whole run of the game: loaded at start (the resources and treasures into
// the economy), their pictures made with the device and released before it goes, every
// table freed at the end.
#include <gtest/gtest.h>

#include "app/core/data_file.h"
#include "app/game_app.h"
#include "colony/economy.h"
#include "gamedata/data_tables.h"
#include "tests/app/framework_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/scripted_adapters_fixture.h"

namespace {

// The game with a frame update that notes the pictures and asks to quit.
class PictureWatchingApp : public GameApp {
 public:
  HRESULT UpdateFrame() override {
    // The state is noted inside the first frame because the tables are already freed when WinMain
    // returns.
    if (++updates == 1) {
      // Each count is tested before element 0 is read, so a table that failed to load gives false
      // and no null access.
      picturesAtFirstFrame = PersonnelTypeCount == 1 && PersonnelTypes[0].picture && ResearchTypeCount == 1 &&
                             ResearchTypes[0].picture && CharacterTypeCount == 1 && CharacterTypes[0].portrait;
      everyTableLoaded =
          EffectCount == 1 && WeaponTypeCount == 1 && Economy.resourceCount == 1 && Economy.treasureCount == 1;
    }
    // Quitting on the second update lets the first frame run to its end before the shutdown
    // starts.
    if (updates == 2) QuitRequested = 1;
    return S_OK;
  }
  // 2 is the result of a cancelled dialog, so a run that opened it would keep its display mode.
  int RunDeviceDialog() override { return 2; }
  int updates = 0;
  bool picturesAtFirstFrame = false;
  bool everyTableLoaded = false;
};

class DataTablesInGame : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    // The adapters must be in place before WinMain lists the display devices.
    SetAdapterSource(&adapters);
    adapters.adapters = {TypicalAdapter("Card")};
    fs.AddFile("/game/options.inf", "[SCREEN_SIZE] 800 600 16\n[END]\n");
    VideoDisabled = 1;
  }
  void TearDown() override {
    // The tables are globals. Freeing them here as well keeps them from reaching the next test
    // when a run stops early.
    FreeDataTables(Economy);
    HeadlessAppTest::TearDown();
    // The source points at a member of this fixture, so it is withdrawn before the fixture is
    // destroyed.
    SetAdapterSource(nullptr);
  }
  D3DAppFramework& App() override { return app; }

  ScriptedAdapters adapters;
  PictureWatchingApp app;
};

TEST_F(DataTablesInGame, LoadedAtStartPicturesFollowTheDeviceFreedAtExit) {
  // Each of the seven files holds one record, which is why the checks in the first frame expect
  // counts of 1.
  AddStored("/game/personel_type.inf", "[PERSONEL_TYPE] [BEGIN] Guards [END]");
  AddStored("/game/research_type.inf", "[RESEARCH_TYPE] Sonar [RESEARCH_ID] 4 [END]");
  AddStored("/game/characters.inf", "[CHARACTER_TITLE] Captain [CHARACTER_ID] 1 [END]");
  AddStored("/game/weapons.inf", "[WEAPON] No_weapon 1 0 0 [END]");
  AddStored("/game/effects.inf", "[EFFECT] Cost [TITLE] Building cost [TITLE_END] [END]");
  AddStored("/game/resource_type.txt", "[RESOURCE] Nodules 1 120.5 [END]");
  AddStored("/game/treasure_type.inf", "[TREASURE] bell Bronze_bell 4000 [END]");
  const std::string bmp = MakeBmp(BmpSpec{}, std::string(2 * 12, '\x40'));
  // The picture names follow from the records above: the title Guards, research id 4 in
  // "x_r4_p.bmp" and character id 1 in "character_pic_1.bmp". Changing an id there means changing
  // the name here.
  for (const char* name : {"Guards.bmp", "x_r4_p.bmp", "character_pic_1.bmp"})
    fs.AddFile(std::string("/game/other_graphics/") + name, bmp);

  EXPECT_EQ(WinMain(app, nullptr), 0);
  EXPECT_TRUE(app.picturesAtFirstFrame);
  EXPECT_TRUE(app.everyTableLoaded);
  // Counts what the graphics backend still holds after the run, so a picture that outlived the
  // shutdown would show up here.
  EXPECT_EQ(graphics.LiveObjects(), 0);
  EXPECT_EQ(PersonnelTypes, nullptr);
  EXPECT_EQ(ResearchTypes, nullptr);
  EXPECT_EQ(CharacterTypes, nullptr);
  EXPECT_EQ(WeaponTypes, nullptr);
  EXPECT_EQ(EffectTable, nullptr);
  EXPECT_EQ(Economy.resources, nullptr);
  EXPECT_EQ(Economy.treasures, nullptr);
  EXPECT_EQ(PersonnelTypeCount + ResearchTypeCount + CharacterTypeCount + WeaponTypeCount + EffectCount +
                Economy.resourceCount + Economy.treasureCount,
            0);
}

}  // namespace
