// One button's draw against the game state its name stands for: whether it is drawn, with
// which image and tint, and the states the draw itself sets.
#include <string>
#include <vector>

#include "app/core/game_state.h"
#include "app/core/options.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "tests/ui/ui_fixture.h"
#include "ui/colony_actions.h"

namespace {

// Effects of the selectable types 0..5, for the description bars.
constexpr const char* kTypes =
    "[OBJECT_START] [ID] 1 [MODEL_NAME] b1 [COST] 100 [EFFECT_MORALE] 13 [EFFECT_ATTRACTION] 24 "
    "[EFFECT_ENVIRONMENT] -7 "
    "[OBJECT_START] [ID] 2 [MODEL_NAME] b2 [COST] 900000 [EFFECT_ATTRACTION] -25 [EFFECT_ENVIRONMENT] -1 "
    "[OBJECT_START] [ID] 3 [MODEL_NAME] b3 [COST] 100 [EFFECT_MORALE] 0 [END]";

// What one draw put on the device. A null texture does not tell a skipped draw from an untextured
// one, so tests that care about the difference check `drawn` as well.
struct Outcome {
  bool drawn = false;
  // Borrowed from the recorded draw and only compared by address; the holder must not release it.
  IDirect3DTexture8* texture = nullptr;
  D3DCOLOR diffuse = 0;
};

// Fixture with a three-entry type table, one menu panel and known colony figures. Buttons read
// their state from globals while they draw, so each test sets the globals first, draws, then looks
// at the recorded quad and at the button's own state.
class ButtonDrawTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The blocks with IDs 1, 2 and 3 end up at indexes 0, 1 and 2. Selections and data indexes in
    // the tests are these table indexes, not the IDs.
    ASSERT_EQ(ReadBuildingTypes(kTypes, DisasterNames{}, nullptr), BuildingReadResult::kComplete);
    ASSERT_EQ(BuildingTypeCount, 3);
    menu_ = &AddMenu("panel");
    // The whole struct is copied so that TearDown can put back every figure, whichever ones a test
    // changes.
    saved_ = ColonyState;
    ColonyState = ColonyFiguresState{};
    // The funds lie between the costs in the table: types 0 and 2 cost 100 and can be paid for,
    // type 1 costs 900000 and cannot.
    ColonyState.funds = 1000.0f;
    InMainMenu = 0;
    SelectedBuildingType = -1;
  }
  void TearDown() override {
    // Pictures are released while the table still exists, because the loop needs both its count
    // and its entries. A test may therefore hand a texture to a type and leave the release to this
    // loop.
    for (std::int32_t i = 0; i < BuildingTypeCount; ++i) ReleaseAndClear(BuildingTypes[i]->picture);
    FreeBuildingTypes();
    ColonyState = saved_;
    SelectedBuildingType = 0;
    CameraLock = MusicOn = SoundEffectsOn = 0;
    UiTest::TearDown();
  }
  // A visible button of the panel with its own "off" image and, when clickable, "on" image.
  Button& Make(const std::string& name, bool clickable = false, bool withOnImage = true) {
    // Images are registered and `clickable` is set before LoadTextures runs, since the load looks
    // at both: a button that is not clickable ends up with textureIndex -1. Tests keep the
    // returned reference across later Make calls, so adding buttons must not move earlier ones.
    AddImage(name + "_off.bmp");
    if (clickable && withOnImage) AddImage(name + "_on.bmp");
    Button& b = AddButton(*menu_, name.c_str(), 0.1f, 0.2f, 0.1f, 0.05f);
    b.clickable = clickable ? 1 : 0;
    b.LoadTextures(device);
    return b;
  }
  // Draws the button with a zero menu offset and reports the newest recorded draw. The button's
  // own state may change during the call, which several tests check afterwards.
  Outcome Draw(Button& b) {
    Outcome out;
    const size_t before = graphics.draws.size();
    b.Draw(device, 0.0f, 0.0f);
    // An unchanged count means the button skipped its draw. Returning here keeps back() from
    // reporting the quad of a button drawn earlier.
    if (graphics.draws.size() == before) return out;
    out.drawn = true;
    out.texture = graphics.draws.back().state.textures[0];
    // The first vertex stands for the whole quad; the other three are not checked for colour.
    out.diffuse = LastQuad()[0].diffuse;
    return out;
  }
  // Makes a new button on each call, so a hidden state left by an earlier draw cannot affect the
  // answer. Use Draw on a kept button where the state has to carry over.
  bool Shown(const std::string& name) { return Draw(Make(name)).drawn; }

  Menu* menu_ = nullptr;
  ColonyFiguresState saved_;
};

// Both limits belong to the middle face: below -40 is sad, -40 to 40 is even, above 40 is happy.
// Exactly one face of a rating is shown at a time.
TEST_F(ButtonDrawTest, RatingFacesShowOnlyInsideTheirRanges) {
  struct Case {
    float rating;
    bool sad, even, happy;
  };
  // The values sit on the limits and just beyond them, so a change from < to <= in either
  // comparison fails a case.
  const Case cases[] = {{-40.001f, true, false, false},
                        {-40.0f, false, true, false},
                        {0.0f, false, true, false},
                        {40.0f, false, true, false},
                        {40.5f, false, false, true}};
  for (const char rating : {'m', 'a', 'e'}) {
    for (const Case& c : cases) {
      // The two ratings not under test stay at 0, which shows the even face. A button that read
      // the wrong rating would therefore fail at -40.001 and at 40.5.
      ColonyState.morale = ColonyState.attraction = ColonyState.environment = 0.0f;
      (rating == 'm'   ? ColonyState.morale
       : rating == 'a' ? ColonyState.attraction
                       : ColonyState.environment) = c.rating;
      const std::string stem = std::string("smiley_") + rating + "_";
      EXPECT_EQ(Shown(stem + "0"), c.sad) << stem << " at " << c.rating;
      EXPECT_EQ(Shown(stem + "1"), c.even) << stem << " at " << c.rating;
      EXPECT_EQ(Shown(stem + "2"), c.happy) << stem << " at " << c.rating;
    }
  }
  // A name of the family that names no face is an ordinary button.
  ColonyState.morale = 100.0f;
  EXPECT_TRUE(Shown("smiley_m_3"));
}

// Green bars stand for a positive effect, red for a negative one, and zero lights none. The cases
// fit one bar for each started five points: 13 lights three green, 24 all five, -7 two red, -1 one
// red and -25 all five.
TEST_F(ButtonDrawTest, DescriptionBarsFollowTheSelectedTypesEffects) {
  // Type 0: morale 13, attraction 24, environment -7; type 1: attraction -25, environment -1;
  // type 2: nothing.
  struct Case {
    std::int32_t type;
    const char* rating;
    const char* shown;  // g0..g4 then r0..r4, '1' drawn
  };
  const Case cases[] = {
      {0, "morale", "1110000000"},     {0, "attraction", "1111100000"},  {0, "environment", "0000011000"},
      {1, "attraction", "0000011111"}, {1, "environment", "0000010000"}, {2, "morale", "0000000000"},
  };
  for (const Case& c : cases) {
    SelectedBuildingType = c.type;
    std::string shown;
    // The loops build the string in the order of Case::shown, green levels 0 to 4 and then red, so
    // a mismatch shows which bar is wrong.
    for (const char* colour : {"g", "r"})
      for (int level = 0; level < 5; ++level)
        shown += Shown(std::string("desc_") + c.rating + "_" + colour + "_" + std::to_string(level)) ? '1' : '0';
    EXPECT_EQ(shown, c.shown) << "type " << c.type << " " << c.rating;
  }
  // Without a selection no "desc_" button is drawn at all, nor with one that names no type.
  for (std::int32_t selection : {-1, 3, 1000}) {
    SelectedBuildingType = selection;
    EXPECT_FALSE(Shown("desc_morale_g_0")) << selection;
    EXPECT_FALSE(Shown("desc_x")) << selection;
    // The selection governs only names starting with "desc_"; this button stays visible with the
    // same bad index.
    EXPECT_TRUE(Shown("escape")) << selection;
  }
  SelectedBuildingType = 2;
  EXPECT_TRUE(Shown("desc_x"));
}

// Each draw works out this button's state again from the map cell under the cursor. Where there is
// no cell or no known type to judge by, the state stays as it was.
TEST_F(ButtonDrawTest, TheEnterButtonIsOfferedOverAWorkingBuildingWithAWeapon) {
  Button& enter = Make("enter_bld");
  // Without a map the button keeps its state.
  FreeMapGrid();
  CursorCell = {2.0f, 3.0f};
  enter.state = kButtonNormal;
  Draw(enter);
  EXPECT_EQ(enter.state, kButtonNormal);

  // MapSize must be set before the grid is allocated. With 11, the cell (2, 3) is on the map and
  // 40 is off it.
  const std::int32_t savedSize = MapSize;
  MapSize = 11;
  ASSERT_TRUE(AllocateMapGrid());
  // Only type 0 is armed; type 1 stays without a weapon and serves as the unarmed case.
  BuildingTypes[0]->weapon = 1;
  struct Case {
    const char* what;
    CellUnderCursor cursor;
    std::int32_t type, working;
    // Where the draw must change the state, `before` is the opposite of `after`. The cases that
    // keep the state start from both normal and hidden, so neither can pass as a fixed default.
    std::int32_t before, after;
  };
  const Case cases[] = {
      {"a working building with a weapon", {2, 3}, 0, 1, kButtonHidden, kButtonNormal},
      {"one that does not work", {2, 3}, 0, 0, kButtonNormal, kButtonHidden},
      {"one without a weapon", {2, 3}, 1, 1, kButtonNormal, kButtonHidden},
      {"empty ground keeps the state", {2, 3}, -1, 1, kButtonNormal, kButtonNormal},
      {"a type past the table keeps it", {2, 3}, 9, 1, kButtonHidden, kButtonHidden},
      {"a cursor cell off the map keeps it", {40, 3}, 0, 1, kButtonNormal, kButtonNormal},
      {"a cursor cell before the map keeps it", {-1, -1}, 0, 1, kButtonHidden, kButtonHidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same cell is filled in every case, also when the cursor is elsewhere. In the off-map
    // cases a working armed building does exist, but it must not count.
    MapCells[2][3].typeIndex = c.type;
    MapCells[2][3].MAP_WORKING = c.working;
    CursorCell = c.cursor;
    enter.state = c.before;
    // The new state takes effect in the same draw: a hidden button over a suitable building
    // appears at once, not one frame later.
    EXPECT_EQ(Draw(enter).drawn, c.after == kButtonNormal);
    EXPECT_EQ(enter.state, c.after);
  }
  // The grid is freed while MapSize still holds the size it was allocated with, and only then is
  // the old size put back.
  FreeMapGrid();
  MapSize = savedSize;
  CursorCell = {0.0f, 0.0f};
}

// These buttons set their own state from the selection as they draw: hidden without a valid type,
// normal with one.
TEST_F(ButtonDrawTest, TheBuildAndDetailsButtonsAreShownWhileATypeIsSelected) {
  Button& build = Make("desc_build");
  Button& details = Make("details");
  SelectedBuildingType = -1;
  EXPECT_FALSE(Draw(build).drawn);
  EXPECT_FALSE(Draw(details).drawn);
  EXPECT_EQ(details.state, kButtonHidden);
  // Hidden for the hit test as well, until a draw shows it again.
  EXPECT_EQ(menu_->HitTest(100, 130, 0, 0), nullptr);
  SelectedBuildingType = 1;
  // The button is still hidden from the draw above, so this shows that a hidden button goes on
  // checking the selection and can come back.
  EXPECT_TRUE(Draw(details).drawn);
  EXPECT_EQ(details.state, kButtonNormal);
  SelectedBuildingType = 7;  // past the table
  EXPECT_FALSE(Draw(build).drawn);
}

// Here the draw is skipped but the state is left alone, unlike the details button, which hides
// itself. That is why the same button appears again as soon as InMainMenu is 0.
TEST_F(ButtonDrawTest, TheMainMenuDoesNotDrawTheButtonsOfAGame) {
  for (const char* name : {"save", "options_video", "options_audio", "colony_help"}) {
    Button& b = Make(name);
    InMainMenu = 1;
    EXPECT_FALSE(Draw(b).drawn) << name;
    EXPECT_EQ(b.state, kButtonNormal) << name;
    InMainMenu = 0;
    EXPECT_TRUE(Draw(b).drawn) << name;
  }
  // Loading is offered in the main menu too, so this name is not held back. The flag stays at 1
  // afterwards; the next SetUp clears it.
  InMainMenu = 1;
  EXPECT_TRUE(Shown("load"));
}

// The tint needs a name of the right form as well as a type that cannot be built. Opaque red marks
// such a type; opaque white leaves the image's colours unchanged.
TEST_F(ButtonDrawTest, BuildingButtonsOfTypesThatCannotBeBuiltAreTintedRed) {
  // Type 1 costs more than the funds; types 0 and 2 can be built.
  struct Case {
    const char* name;
    std::int32_t dataIndex;
    D3DCOLOR diffuse;
  };
  // For the unaffordable type 1, "t12" and "t1234" turn red while "t12345" is too long and "x12"
  // has the wrong first letter. A data index of -1 means no type and stays white, but 55, past the
  // table, counts as a type that cannot be built.
  const Case cases[] = {
      {"t12", 1, 0xFFFF0000u}, {"t1234", 1, 0xFFFF0000u}, {"t12345", 1, 0xFFFFFFFFu}, {"t12", -1, 0xFFFFFFFFu},
      {"t12", 0, 0xFFFFFFFFu}, {"t7", 2, 0xFFFFFFFFu},    {"x12", 1, 0xFFFFFFFFu},    {"t9", 55, 0xFFFF0000u},
  };
  for (const Case& c : cases) {
    Button& b = Make(c.name);
    b.dataIndex = c.dataIndex;
    const Outcome d = Draw(b);
    ASSERT_TRUE(d.drawn) << c.name;
    EXPECT_EQ(d.diffuse, c.diffuse) << c.name << " for type " << c.dataIndex;
  }
}

// Two rules meet here: an ordinary button picks its image by its state, while buttons named for a
// setting show that setting whatever their state is.
TEST_F(ButtonDrawTest, TheImageFollowsTheStateAndTheNamedSettings) {
  Button& go = Make("go", true);
  Button& label = Make("label");
  const IDirect3DTexture8* goOn = UiTextureAt(go.textureIndex);
  const IDirect3DTexture8* goOff = UiTextureAt(go.offTextureIndex);
  ASSERT_NE(goOn, nullptr);
  ASSERT_NE(goOff, nullptr);
  // Hovered, held and clicked share the one "on" image; only the normal state shows the "off"
  // image.
  for (std::int32_t state : {kButtonHovered, kButtonHeld, kButtonClicked}) {
    go.state = state;
    EXPECT_EQ(Draw(go).texture, goOn) << state;
  }
  go.state = kButtonNormal;
  EXPECT_EQ(Draw(go).texture, goOff);
  label.state = kButtonHovered;  // not clickable: no "on" image
  EXPECT_EQ(label.textureIndex, -1);
  EXPECT_EQ(Draw(label).texture, UiTextureAt(label.offTextureIndex));

  // The game speeds light exactly one button, at exactly its speed.
  std::vector<Button*> speeds;
  for (int i = 0; i < 5; ++i) speeds.push_back(&Make("gamespeed_" + std::to_string(i), true));
  // Entry i is the speed of "gamespeed_i", from the largest value down to the smallest. All five
  // buttons are drawn at each speed, so a second lit button would be noticed.
  const float values[] = {100000000.0f, 6000.0f, 1500.0f, 500.0f, 100.0f};
  for (int lit = 0; lit < 5; ++lit) {
    ColonyState.gameSpeed = values[lit];
    for (int i = 0; i < 5; ++i) {
      const IDirect3DTexture8* expected = UiTextureAt(i == lit ? speeds[i]->textureIndex : speeds[i]->offTextureIndex);
      EXPECT_EQ(Draw(*speeds[i]).texture, expected) << "speed " << values[lit] << ", button " << i;
    }
  }
  // One above the third speed lights nothing: the match is exact and does not go to the nearest
  // speed.
  ColonyState.gameSpeed = 1501.0f;
  for (Button* b : speeds) EXPECT_EQ(Draw(*b).texture, UiTextureAt(b->offTextureIndex));

  // The switches show their setting; without the image for it the button keeps its own.
  Button& lock = Make("camera_lock", true);
  Button& music = Make("options_music_enable", true, false);
  // Both start hovered, which would light an ordinary button. The lock must still show "off" while
  // CameraLock is 0, and further down "on" while its state is normal.
  lock.state = music.state = kButtonHovered;
  CameraLock = 0;
  EXPECT_EQ(Draw(lock).texture, UiTextureAt(lock.offTextureIndex));
  CameraLock = 1;
  lock.state = kButtonNormal;
  EXPECT_EQ(Draw(lock).texture, UiTextureAt(lock.textureIndex));
  MusicOn = 1;
  EXPECT_EQ(Draw(music).texture, nullptr);  // hovered, and no "on" image to show
  MusicOn = 0;
  music.state = kButtonNormal;
  EXPECT_EQ(Draw(music).texture, UiTextureAt(music.offTextureIndex));
}

// Both buttons stay in the normal state, so a lit image can come only from the log's order flag.
// One of the two is lit for either order.
TEST_F(ButtonDrawTest, TheCommentsLogsViewInForceIsLit) {
  Button& summary = Make("comments_summary", true);
  Button& latest = Make("comments_latest", true);
  const IDirect3DTexture8* summaryOn = UiTextureAt(summary.textureIndex);
  const IDirect3DTexture8* latestOn = UiTextureAt(latest.textureIndex);
  for (std::int32_t order : {kLogInQueueOrder, kLogByPendingCount}) {
    SCOPED_TRACE(order);
    Comments.orderFlag = order;
    const bool bySummary = order == kLogByPendingCount;
    EXPECT_EQ(Draw(summary).texture, bySummary ? summaryOn : UiTextureAt(summary.offTextureIndex));
    EXPECT_EQ(Draw(latest).texture, bySummary ? UiTextureAt(latest.offTextureIndex) : latestOn);
  }
  // The fixture's TearDown does not reset this flag, so the test does it here.
  Comments.orderFlag = kLogInQueueOrder;
}

TEST_F(ButtonDrawTest, TheDescriptionPictureIsTheSelectedTypes) {
  IDirect3DTexture8* picture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture), D3D_OK);
  // The type table takes over the test's reference, and TearDown releases it through the table;
  // releasing it here too would be one release too many.
  BuildingTypes[2]->picture = picture;
  Button& p = Make("desc_p");
  SelectedBuildingType = 2;
  EXPECT_EQ(Draw(p).texture, picture);
  SelectedBuildingType = 0;  // a type without a picture: untextured
  EXPECT_EQ(Draw(p).texture, nullptr);
  SelectedBuildingType = -1;
  EXPECT_FALSE(Draw(p).drawn);
}

// The summary shows the medal won; the chosen mission and sandbox entry are lit; the
// profile screen shows the leader's picture and one picture per skill level.
TEST_F(ButtonDrawTest, MedalsMissionsTheLeaderAndTheLevelsFollowTheGame) {
  // The array order matters: index plus one is compared with the medal value, so gold, silver and
  // bronze must stand in this order.
  Button* medals[] = {&Make("summary_gold"), &Make("summary_silver"), &Make("summary_bronze")};
  for (std::int32_t won = kNoMedal; won <= kBronzeMedal; ++won) {
    Economy.summary.medal = won;
    for (int i = 0; i < 3; ++i) {
      // The state and link depth are set to leftovers of a click, to show that a draw resets both,
      // also for a medal that ends up hidden.
      medals[i]->state = kButtonClicked;
      medals[i]->linkDepth = 2;
      EXPECT_EQ(Draw(*medals[i]).drawn, won == i + 1) << won << " " << i;
      EXPECT_EQ(medals[i]->state, won == i + 1 ? kButtonNormal : kButtonHidden);  // hidden from the hit test
      EXPECT_EQ(medals[i]->linkDepth, 0);
    }
  }
  Economy.summary.medal = kNoMedal;

  // Campaign and sandbox each keep a selection of their own, so one mission of each list can be
  // lit at the same time.
  CampaignMissions.Read("[MISSION] ID_mis1 [MISSION] ID_mis2");
  SandboxMissions.Read("[MISSION] ID_san1");
  Button& one = Make("ID_mis1", true);
  Button& two = Make("ID_mis2", true);
  Button& sand = Make("ID_san1", true);
  CampaignMissions.Select("ID_mis2");
  SandboxMissions.Select("ID_san1");
  EXPECT_EQ(Draw(one).texture, UiTextureAt(one.offTextureIndex));
  EXPECT_EQ(Draw(two).texture, UiTextureAt(two.textureIndex));
  EXPECT_EQ(Draw(sand).texture, UiTextureAt(sand.textureIndex));
  CampaignMissions.Clear();
  SandboxMissions.Clear();

  // The leader: a character's picture; one of no table, or without a picture, not drawn.
  ReadCharacterTypes("[CHARACTER_TITLE] a [CHARACTER_TITLE] b [END]");
  IDirect3DTexture8* portrait = nullptr;
  IDirect3DTexture8* levels[10] = {};
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &portrait), D3D_OK);
  for (IDirect3DTexture8*& level : levels)
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &level), D3D_OK);
  // The table only borrows the portrait. Before the table is freed the pointer is cleared again,
  // and the test drops its own reference at the end.
  CharacterTypes[1].portrait = portrait;
  SetLevelPictures(levels, 10);
  MakeDefaultProfile();
  Button& pic = Make("character_pic");
  CurrentProfile->characterIndex = 1;
  EXPECT_EQ(Draw(pic).texture, portrait);
  // Index 0 is a character without a picture, 2 is the first index past the two characters and 99
  // is far past them. All three hide the button, while -1 falls back to its own image.
  for (std::int32_t index : {0, 2, 99}) {
    CurrentProfile->characterIndex = index;
    EXPECT_FALSE(Draw(pic).drawn) << index;
  }
  CurrentProfile->characterIndex = -1;  // none chosen: the button's own image
  EXPECT_EQ(Draw(pic).texture, UiTextureAt(pic.offTextureIndex));
  // Each skill's level picks its picture; a level outside 0 .. 9 shows none.
  Button& charm = Make("charm_level");
  Button& leadership = Make("leadership_level");
  // The button's name decides which skill it reads: "charm_level" uses entry 0 and
  // "leadership_level" entry 4. Different levels, 3 and 9, would expose a mix-up.
  CurrentProfile->levels[0] = 3;
  CurrentProfile->levels[4] = 9;
  EXPECT_EQ(Draw(charm).texture, levels[3]);
  EXPECT_EQ(Draw(leadership).texture, levels[9]);
  CurrentProfile->levels[0] = 12;
  EXPECT_EQ(Draw(charm).texture, nullptr);
  // Level pictures are lent to the game, so they are withdrawn before the textures are released.
  // Level 9 then has no picture, although it is within range.
  SetLevelPictures(nullptr, 0);
  EXPECT_EQ(Draw(leadership).texture, nullptr);
  CharacterTypes[1].portrait = nullptr;
  FreeCharacterTypes();
  FreeCurrentProfile();
  ReleaseAndClear(portrait);
  for (IDirect3DTexture8*& level : levels) ReleaseAndClear(level);
}

TEST_F(ButtonDrawTest, ThePersonnelAndResearchPicturesAreTheChosenOnes) {
  ReadPersonnelTypes("[PERSONEL_TYPE] [BEGIN] Engineers [PERSONEL_TYPE] [BEGIN] Divers [END]");
  ReadResearchTypes("[RESEARCH_TYPE] a [RESEARCH_ID] 1 [RESEARCH_TYPE] b [RESEARCH_ID] 2");
  ASSERT_EQ(PersonnelTypeCount, 2);
  ASSERT_EQ(ResearchTypeCount, 2);
  IDirect3DTexture8* pictures[2] = {};
  for (IDirect3DTexture8*& picture : pictures)
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture), D3D_OK);
  // Only the second entry of each table gets a picture, which leaves index 0 as the entry without
  // one.
  PersonnelTypes[1].picture = pictures[0];
  ResearchTypes[1].picture = pictures[1];
  Button& personnel = Make("personnel_pic");
  Button& research = Make("x_r0_p");
  struct Case {
    std::int32_t selected;
    bool drawn;
    IDirect3DTexture8* texture;
  };
  struct Chooser {
    Button* button;
    // Points at the global the button reads, so one loop can drive both choosers.
    std::int32_t* selection;
    std::vector<Case> cases;
  };
  // Personnel: none chosen or past the table is not drawn; a type without a picture is
  // drawn untextured. Research: an item without a picture is not drawn, nor a choice past
  // the table.
  const Chooser choosers[] = {
      {&personnel,
       &SelectedPersonnel,
       {{-1, false, nullptr}, {0, true, nullptr}, {1, true, pictures[0]}, {2, false, nullptr}}},
      {&research,
       &SelectedResearch,
       {{-1, false, nullptr}, {0, false, nullptr}, {1, true, pictures[1]}, {2, false, nullptr}}}};
  for (const Chooser& chooser : choosers) {
    for (const Case& c : chooser.cases) {
      SCOPED_TRACE(testing::Message() << chooser.button->name << " " << c.selected);
      *chooser.selection = c.selected;
      const Outcome out = Draw(*chooser.button);
      EXPECT_EQ(out.drawn, c.drawn);
      if (c.drawn) {
        EXPECT_EQ(out.texture, c.texture);
      }
    }
  }
  // The tables give up the pointers before the textures are released, so freeing the tables cannot
  // release them a second time.
  PersonnelTypes[1].picture = nullptr;
  ResearchTypes[1].picture = nullptr;
  // A Direct3D 8 device holds a reference to the texture bound to a stage. Unbinding drops it, so
  // the releases that follow can be the last ones.
  device->SetTexture(0, nullptr);
  for (IDirect3DTexture8* picture : pictures) picture->Release();
  FreePersonnelTypes();
  FreeResearchTypes();
  SelectedPersonnel = -1;
  SelectedResearch = 0;
}

TEST_F(ButtonDrawTest, AButtonQuadSitsAtItsMenusPlusItsOwnPosition) {
  Button& b = Make("b");
  // Positions and sizes are fractions of an 800 by 600 screen. Across, (0.5 + 0.05) * 800 = 440
  // and the width is 0.125 * 800 = 100; down, (0.25 + 0.1) * 600 = 210 and the height is 0.05 *
  // 600 = 30.
  b.x = 0.05f, b.y = 0.1f, b.w = 0.125f, b.h = 0.05f;
  // Calls the button directly because the fixture's Draw passes a zero offset, which would hide a
  // menu position that was left out of the sum.
  b.Draw(device, 0.5f, 0.25f);
  const std::vector<UiVertex> quad = LastQuad();
  // The rectangle x 440..540, y 210..240, drawn half a pixel up and left (on the texel grid).
  const float corners[4][4] = {
      {439.5f, 209.5f, 0, 0}, {539.5f, 209.5f, 1, 0}, {539.5f, 239.5f, 1, 1}, {439.5f, 239.5f, 0, 1}};
  // The vertices run clockwise from the top left, with texture coordinates going from (0, 0) there
  // to (1, 1) at the bottom right. Another order would turn or mirror the image.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(quad[i].x, corners[i][0]) << i;
    EXPECT_FLOAT_EQ(quad[i].y, corners[i][1]) << i;
    EXPECT_FLOAT_EQ(quad[i].u, corners[i][2]) << i;
    EXPECT_FLOAT_EQ(quad[i].v, corners[i][3]) << i;
    EXPECT_FLOAT_EQ(quad[i].z, 0.0f);
    EXPECT_EQ(quad[i].specular, 0u);
  }
}

}  // namespace
