// The menus of the demo game folder on the real OpenGL backend at 800 x 600 (offscreen under
// SDL_VIDEODRIVER=offscreen): the title screen, the main menu, the game's panels and tool
// bar over a generated map, the status bar with the market window's figures, and the
// mission, sandbox, captain, research, staff and building description screens with the
// demo's texts, kept as PNG artefacts under the build tree ("test-artifacts/title.png",
// "main_menu.png", "tool_bar.png", "colony_panels.png", "missions.png", "captain.png",
// "research.png", "description.png"). Every picture of a shown element must appear on the
// screen where the layout puts it; the tooltip's text where its menu places it; every text
// inside its own field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/game_app.h"
#include "app/intro_music.h"
#include "app/render_frame.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "platform/gfx/gfx_backend.h"
#include "platform/gfx/gfx_window.h"
#include "platform/image/image.h"
#include "tests/support/demo_colony.h"
#include "tests/support/gfx_setup.h"
#include "tests/support/gl_frame.h"
#include "tests/support/gl_game_fixture.h"
#include "tests/support/memory_game_folder.h"
#include "tests/support/png_writer.h"
#include "tests/support/sample_terrain.h"
#include "ui/colony_actions.h"
#include "ui/panel_text.h"

namespace {

constexpr UINT kWidth = 800, kHeight = 600;
constexpr DWORD kTooltipColour = 0xC8ECFFu;  // the layout's tooltip colour (200, 236, 255)

struct Rect {
  int x0, y0, x1, y1;
};

class MenuScreensGl : public GlGameTest<kWidth, kHeight> {
 protected:
  void SetUp() override {
    GlGameTest::SetUp();
    if (HasFatalFailure()) return;
    SelectedBuildingType = -1;

    // The demo folder's layout and pictures.
    const std::filesystem::path game(BRINEMOOR_GAME_FOLDER);
    for (const char* file : {"menu.txt", "button.txt"}) {
      std::ifstream in(game / file, std::ios::binary);
      ASSERT_TRUE(in) << (game / file) << ": build the game folder first";
      std::ostringstream bytes;
      bytes << in.rdbuf();
      fs.AddFile(std::string("/game/") + file, bytes.str());
    }
    CopyRealFolder(fs, game / "menu_graphics", "/game/menu_graphics");
    CopyRealFolder(fs, game / "land_graphics", "/game/land_graphics");
    StartLogs();
    app.LoadMenus();
    ASSERT_GT(app.menus.Count(), 20);
    ASSERT_EQ(app.InitDeviceObjects(), S_OK);
    ASSERT_EQ(app.RestoreDeviceObjects(), S_OK);
    std::filesystem::create_directories(BRINEMOOR_ARTIFACT_DIR);
  }
  void TearDown() override {
    GlGameTest::TearDown();
    IntroState = 0;
    SelectedBuildingType = 0;
    PendingTooltip[0] = '\0';
  }
  std::vector<DWORD> Frame(const char* artefact) {
    std::vector<DWORD> pixels = RenderPicture();
    if (artefact != nullptr) {
      const std::string path = std::string(BRINEMOOR_ARTIFACT_DIR) + "/" + artefact;
      EXPECT_TRUE(WritePng(path, kWidth, kHeight, pixels));
      std::printf("menu picture: %s\n", path.c_str());
    }
    return pixels;
  }
  // A picture of "menu_graphics" as the game folder holds it.
  DecodedImage Image(const std::string& file) {
    DecodedImage image;
    std::string bytes;
    if (fs.Contents("/game/menu_graphics/" + file, bytes)) DecodeImage(bytes.data(), bytes.size(), image);
    return image;
  }
  // The game's screen over a generated map, as in a game begun from the main menu: the
  // screen left behind is hidden.
  void StartGameScreen() {
    FogColour = kSeaFog;
    GameClock = 1234.0f;
    MapSize = kDefaultMapSize;
    app.CreateRandomMap();
    ASSERT_TRUE(MapExists());
    sample::MakeTextures(app.terrain, app.device);
    InMainMenu = 0;
    IntroState = 3;
    app.menus.Find("_mainmenu")->state = kMenuHidden;
  }
  // The screen drawn without the panels' texts and with them: what differs is their ink.
  // Each text of the named menus inks its own field, and no ink lies outside their fields:
  // no text runs past its box into the next one or out of its panel. The number of fields
  // that show a text.
  int ExpectTextsInTheirFields(std::initializer_list<const char*> menus, const char* artefact) {
    const PanelTextWriter writer = WritePanelText;
    WritePanelText = [](BitmapFont*, float, float, D3DCOLOR, const char*) {};
    const std::vector<DWORD> bare = Frame(nullptr);
    WritePanelText = writer;
    const std::vector<DWORD> screen = Frame(artefact);
    std::vector<bool> ink(bare.size()), inField(bare.size());
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = ColourDistance(screen[i], bare[i]) > 40;
    int fields = 0;
    for (const char* name : menus) {
      Menu& menu = *app.menus.Find(name);
      EXPECT_EQ(menu.state, kMenuShown) << name;
      for (const Button* b = menu.buttons; b != nullptr; b = b->next) {
        if (b->enableData == 0 || b->state < 0) continue;
        const Rect r = PixelRect(menu.x + b->x, menu.y + b->y, b->w, b->h);
        for (int y = std::max(0, r.y0 - 1); y < std::min(int(kHeight), r.y1 + 1); ++y)
          for (int x = std::max(0, r.x0 - 1); x < std::min(int(kWidth), r.x1 + 1); ++x)
            inField[size_t(y) * kWidth + x] = true;
        const std::optional<PanelText> text = ComposePanelText(*b, menu.visibleRows, menu.listScroll, menu);
        if (!text || text->text.empty()) continue;
        int dots = 0;
        for (int y = std::max(0, r.y0); y < std::min(int(kHeight), r.y1); ++y)
          for (int x = std::max(0, r.x0); x < std::min(int(kWidth), r.x1); ++x) dots += ink[size_t(y) * kWidth + x];
        EXPECT_GT(dots, 12) << b->name << " \"" << text->text << "\"";
        ++fields;
      }
    }
    int stray = 0;
    for (size_t i = 0; i < ink.size(); ++i) stray += ink[i] && !inField[i];
    EXPECT_EQ(stray, 0) << (artefact != nullptr ? artefact : "");
    return fields;
  }
  static Rect PixelRect(float x, float y, float w, float h) {
    return Rect{int(std::lround(x * kWidth)), int(std::lround(y * kHeight)), int(std::lround((x + w) * kWidth)),
                int(std::lround((y + h) * kHeight))};
  }
  // The mean distance between the screen over a rectangle and a picture stretched over it,
  // taken where the picture is opaque; -1 when it is transparent throughout.
  // Only the pixels inside `within` count, when it is given, and of those only the ones
  // `owner` gives to `id` when there is an owner map.
  static double Mismatch(const std::vector<DWORD>& screen, const Rect& r, const DecodedImage& image,
                         const Rect& within = Rect{0, 0, int(kWidth), int(kHeight)},
                         const std::vector<int>* owner = nullptr, int id = 0) {
    double sum = 0;
    int counted = 0;
    const int w = r.x1 - r.x0, h = r.y1 - r.y0;
    if (w <= 2 || h <= 2 || image.width == 0) return -1;
    // One pixel in from the edges, where filtering blends in what lies next to the quad.
    for (int y = std::max(r.y0 + 1, within.y0); y < std::min(r.y1 - 1, within.y1); ++y) {
      for (int x = std::max(r.x0 + 1, within.x0); x < std::min(r.x1 - 1, within.x1); ++x) {
        if (x < 0 || y < 0 || x >= int(kWidth) || y >= int(kHeight)) continue;
        if (owner != nullptr && (*owner)[size_t(y) * kWidth + x] != id) continue;
        const unsigned tx = unsigned((x - r.x0 + 0.5) * image.width / w);
        const unsigned ty = unsigned((y - r.y0 + 0.5) * image.height / h);
        const std::uint32_t texel = image.At(std::min(tx, image.width - 1), std::min(ty, image.height - 1));
        if ((texel & 0xFFFFFFu) == 0) continue;  // the colour key: transparent
        sum += ColourDistance(screen[size_t(y) * kWidth + x], texel & 0xFFFFFFu);
        ++counted;
      }
    }
    return counted == 0 ? -1 : sum / counted;
  }
  // One element drawn: its rectangle on the screen and its picture.
  struct Drawn {
    std::string name;
    Rect rect;
    DecodedImage image;
    bool check = true;
  };
  // The elements of the shown menus in draw order: each menu's background, then its visible
  // buttons, with the picture each shows (the "on" picture of a hovered clickable button).
  // Buttons `skip` names cover what lies under them but are not checked (their pictures
  // follow settings the test checks itself).
  std::vector<Drawn> DrawnElements(const std::function<bool(const Button&)>& skip) {
    std::vector<Drawn> out;
    for (const Menu* m = app.menus.head; m != nullptr; m = m->next) {
      if (m->state <= 0 || (!InMainMenu && std::strcmp(m->name, "_title") == 0)) continue;
      if (InMainMenu && m->name[0] != '_' && std::strcmp(m->name, "options") != 0 &&
          std::strcmp(m->name, "load_save") != 0)
        continue;
      out.push_back({m->name, PixelRect(m->x, m->y, m->w, m->h), Image(m->texture)});
      for (const Button* b = m->buttons; b != nullptr; b = b->next) {
        if (b->state < 0) continue;
        const bool lit = b->clickable && b->state != kButtonNormal;
        out.push_back({std::string(m->name) + "/" + b->name, PixelRect(m->x + b->x, m->y + b->y, b->w, b->h),
                       Image(std::string(b->name) + (lit ? "_on.bmp" : "_off.bmp")), !skip(*b)});
      }
    }
    return out;
  }
  // Every element appears on the screen as its picture says wherever it is the topmost
  // opaque one; the number of elements checked.
  static int ExpectElementsShown(const std::vector<DWORD>& screen, const std::vector<Drawn>& elements) {
    std::vector<int> owner(size_t(kWidth) * kHeight, -1);
    for (size_t i = 0; i < elements.size(); ++i) {
      const Drawn& e = elements[i];
      const int w = e.rect.x1 - e.rect.x0, h = e.rect.y1 - e.rect.y0;
      if (e.image.width == 0 || w <= 0 || h <= 0) continue;
      for (int y = std::max(0, e.rect.y0); y < std::min(int(kHeight), e.rect.y1); ++y)
        for (int x = std::max(0, e.rect.x0); x < std::min(int(kWidth), e.rect.x1); ++x) {
          const unsigned tx = std::min(unsigned((x - e.rect.x0 + 0.5) * e.image.width / w), e.image.width - 1);
          const unsigned ty = std::min(unsigned((y - e.rect.y0 + 0.5) * e.image.height / h), e.image.height - 1);
          if ((e.image.At(tx, ty) & 0xFFFFFFu) != 0) owner[size_t(y) * kWidth + x] = int(i);
        }
    }
    int checked = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
      if (!elements[i].check) continue;
      const double mismatch =
          Mismatch(screen, elements[i].rect, elements[i].image, Rect{0, 0, int(kWidth), int(kHeight)}, &owner, int(i));
      if (mismatch < 0) continue;
      EXPECT_LT(mismatch, 24.0) << elements[i].name;
      ++checked;
    }
    return checked;
  }
};

TEST_F(MenuScreensGl, TheTitleScreenShowsTheTitlePicture) {
  IntroState = 2;
  TitleStartTaken = false;
  GameClock = 1000.0f;
  const std::vector<DWORD> screen = Frame("title.png");
  EXPECT_EQ(IntroState, 2);
  const Menu* title = app.menus.Find("_title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->state, kMenuShown);
  EXPECT_LT(Mismatch(screen, PixelRect(0, 0, 1, 1), Image(title->texture)), 12.0);
}

TEST_F(MenuScreensGl, TheMainMenuIsDrawnWhereTheLayoutPutsIt) {
  IntroState = 3;
  InMainMenu = 1;
  GameClock = 20000.0f;
  std::vector<DWORD> screen = Frame("main_menu.png");
  const Menu& main = *app.menus.Find("_mainmenu");
  EXPECT_EQ(main.state, kMenuShown);
  EXPECT_EQ(app.menus.Find("_title")->state, kMenuHidden);
  // The backdrop over the whole screen, then the logo, the panel and the four buttons.
  EXPECT_LT(Mismatch(screen, PixelRect(0, 0, 1, 1), Image("backdrop.bmp"), PixelRect(0, 0, 0.1f, 0.3f)), 16.0);
  EXPECT_EQ(ExpectElementsShown(screen, DrawnElements([](const Button&) { return false; })), 7);
  // The buttons' words: "NEW GAME" is lettered in the middle of its button, nowhere else.
  const Button& start = *main.FindButton("mainmenu_start");
  const Rect r = PixelRect(main.x + start.x, main.y + start.y, start.w, start.h);
  int letters = 0, outside = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = 200; x < 600; ++x) {
      const bool light = ColourDistance(screen[size_t(y) * kWidth + x], 0xD8F0FF) < 40;
      (x >= r.x0 && x < r.x1 ? letters : outside) += light;
    }
  EXPECT_GT(letters, 60);
  EXPECT_EQ(outside, 0);

  // Under the cursor the button shows its lit picture; the game's windows stay away.
  Button& hovered = *app.menus.Find("_mainmenu")->FindButton("mainmenu_start");
  hovered.state = kButtonHovered;
  screen = Frame(nullptr);
  EXPECT_LT(Mismatch(screen, r, Image("mainmenu_start_on.bmp")), 24.0);
  EXPECT_GT(Mismatch(screen, r, Image("mainmenu_start_off.bmp")), 24.0);
  hovered.state = kButtonNormal;
}

TEST_F(MenuScreensGl, TheToolBarAndPanelsLieOverTheWorld) {
  StartGameScreen();
  if (HasFatalFailure()) return;
  // The build menu's first button clicked shows the categories it is linked to.
  Menu& build = *app.menus.Find("r");
  int categories = 0;
  for (Button* b = build.buttons; b != nullptr; b = b->next)
    if (b->HasEnableLink("build")) b->state = kButtonNormal, ++categories;
  EXPECT_EQ(categories, 18);

  // The world alone, for what the menus leave to be seen.
  std::vector<std::pair<Menu*, std::int32_t>> states;
  for (Menu* m = app.menus.head; m != nullptr; m = m->next) states.emplace_back(m, m->state), m->state = kMenuHidden;
  const std::vector<DWORD> world = Frame(nullptr);
  for (auto [menu, state] : states) menu->state = state;

  std::snprintf(PendingTooltip, sizeof PendingTooltip, "Demolish a building");
  const std::vector<DWORD> screen = Frame("tool_bar.png");

  // The panels that a game starts with, and nothing of the main menu.
  std::vector<std::string> shown;
  for (Menu* m = app.menus.head; m != nullptr; m = m->next)
    if (m->state > 0) shown.emplace_back(m->name);
  EXPECT_EQ(shown, (std::vector<std::string>{"bar", "ratings", "tools", "view", "r"}));
  // The rating faces and the speed buttons show what the game state says; the rest as they
  // are.
  const int checked = ExpectElementsShown(screen, DrawnElements([](const Button& b) {
                                            return std::strncmp(b.name, "smiley_", 7) == 0 ||
                                                   std::strncmp(b.name, "gamespeed_", 10) == 0;
                                          }));
  EXPECT_GT(checked, 50);
  // The middle rating face only, the ratings being 0.
  const Menu& ratings = *app.menus.Find("ratings");
  const Button& even = *ratings.FindButton("smiley_m_1");
  const Button& sad = *ratings.FindButton("smiley_m_0");
  EXPECT_LT(
      Mismatch(screen, PixelRect(ratings.x + even.x, ratings.y + even.y, even.w, even.h), Image("smiley_m_1_off.bmp")),
      24.0);
  EXPECT_GT(
      Mismatch(screen, PixelRect(ratings.x + sad.x, ratings.y + sad.y, sad.w, sad.h), Image("smiley_m_0_off.bmp")),
      24.0);
  // The speed of a new colony, 1500 ms a day, lights its button.
  const Menu& view = *app.menus.Find("view");
  for (const char* name : {"gamespeed_1", "gamespeed_2"}) {
    const Button& b = *view.FindButton(name);
    const Rect r = PixelRect(view.x + b.x, view.y + b.y, b.w, b.h);
    const bool lit = std::strcmp(name, "gamespeed_2") == 0;
    EXPECT_LT(Mismatch(screen, r, Image(std::string(name) + (lit ? "_on.bmp" : "_off.bmp"))), 24.0) << name;
  }

  // The build menu's background is transparent: where no button lies, the world shows.
  const Rect open = PixelRect(build.x + 0.5f, build.y + 0.2f, 0.1f, 0.2f);
  double sum = 0;
  int n = 0;
  for (int y = open.y0; y < open.y1; ++y)
    for (int x = open.x0; x < open.x1; ++x, ++n)
      sum += ColourDistance(screen[size_t(y) * kWidth + x], world[size_t(y) * kWidth + x]);
  EXPECT_LT(sum / n, 4.0);
  // The world's middle is not covered.
  EXPECT_LT(ColourDistance(screen[size_t(300) * kWidth + 400], world[size_t(300) * kWidth + 400]), 4);

  // The tooltip's words, in the tool bar's tooltip colour, begin where its menu puts them.
  const Menu& tools = *app.menus.Find("tools");
  const int tipX = int(std::lround((tools.x + tools.tooltipPos[0]) * kWidth));
  const int tipY = int(std::lround((tools.y + tools.tooltipPos[1]) * kHeight));
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  for (int y = 0; y < int(kHeight); ++y)
    for (int x = 0; x < int(kWidth); ++x) {
      const DWORD c = screen[size_t(y) * kWidth + x];
      if (ColourDistance(c, kTooltipColour) > 60 || ColourDistance(c, world[size_t(y) * kWidth + x]) < 60) continue;
      if (y < tools.y * kHeight - 1 && y > tipY - 4) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  EXPECT_NEAR(left, tipX, 3);
  EXPECT_NEAR(top, tipY, 4);
  EXPECT_GT(right - left, 60);       // a few words
  EXPECT_LT(bottom - top, 14);       // one line of the font
  EXPECT_STREQ(PendingTooltip, "");  // drawn once and cleared
}

TEST_F(MenuScreensGl, TheStatusBarAndTheMarketShowTheirFiguresInTheirFields) {
  StartGameScreen();
  if (HasFatalFailure()) return;

  // A colony in its second year, short of water, with four goods in store and a treasure.
  const ColonyFiguresState savedColony = ColonyState;
  ColonyState.day = 400.0f;
  ColonyState.funds = 123456.0f;
  ColonyState.people = 40;
  ColonyState.populationCapacity = 60;
  ColonyState.electricity = 12;
  ColonyState.water = -12;
  ColonyState.deficits[kWater] = -12;
  ColonyState.oxygen = 7;
  for (std::int32_t u : {kPeople, kElectricity, kOxygen}) ColonyState.deficits[u] = 5;
  ReadResourceTypes(
      "[RESOURCE] Manganese_nodules 1 6.0 [RESOURCE] Rare_earth_sand 1 9.0 [RESOURCE] Alloy_plate 0 20.0 "
      "[RESOURCE] Kelp_cakes 0 4.0 [END]",
      Economy);
  ReadTreasureTypes("[TREASURE] bell Bronze_bell 4000.0 [END]", Economy);
  ASSERT_EQ(Economy.resourceCount, 4);
  for (std::int32_t i = 0; i < Economy.resourceCount; ++i) {
    ResourceType& r = Economy.resources[i];
    r.stock = 150.0f * float(i + 1);
    for (int m = 0; m < kMarketCount; ++m) r.prices[m] = 12.0f + float(i * 10 + m), r.sold[m] = float(m * 25);
  }
  Economy.treasures[0].stock = 1.0f;
  Economy.storage = 2000.0f;
  Economy.stored = 1500.0f;
  Economy.autoSell = 1;
  // The market window opened from the tool bar.
  Menu& production = *app.menus.Find("production");
  ShowMenu(&production, app.menus);
  production.listScroll = 0;

  // The bar's eight figures (the three utilities without a shortage show none), the three
  // ratings, the market's five rows of eight and its four storage figures.
  EXPECT_EQ(ExpectTextsInTheirFields({"bar", "ratings", "production"}, "colony_panels.png"), 8 + 3 + 5 * 8 + 4);

  ColonyState = savedColony;
  ActivePopupMenu = nullptr;
  Economy.storage = Economy.stored = 0.0f;
  Economy.autoSell = 0;
  FreeResourceTables(Economy);
}

TEST_F(MenuScreensGl, TheDemoTextsOfTheScreensStayInsideTheirFields) {
  // The demo folder's missions, characters, research and personnel with their texts.
  for (const char* name : {"missions.txt", "sandbox.txt", "effects.inf", "personel_type.inf", "research_type.inf",
                           "resource_type.txt", "treasure_type.inf", "weapons.inf", "characters.inf"})
    sample::CopyFromGameFolder(fs, BRINEMOOR_GAME_FOLDER, "/game", name);
  for (const char* folder : {"other_graphics", "building_desc", "missions"})
    sample::CopyFromGameFolder(fs, BRINEMOOR_GAME_FOLDER, "/game", folder);
  LoadDataTypes(Economy);
  CampaignMissions.Load("missions.txt");
  SandboxMissions.Load("sandbox.txt");
  ASSERT_GT(CampaignMissions.Count(), 0);
  ASSERT_GT(SandboxMissions.Count(), 0);
  ASSERT_GT(CharacterTypeCount, 0);
  ASSERT_GT(ResearchTypeCount, 0);
  ASSERT_GT(PersonnelTypeCount, 0);
  MakeDefaultProfile();
  ASSERT_NE(CurrentProfile, nullptr);

  // The main menu's screens, one at a time: every mission and map with its description,
  // every leader character with theirs.
  IntroState = 3;
  InMainMenu = 1;
  GameClock = 20000.0f;
  const auto only = [this](const char* shown) {
    for (Menu* m = app.menus.head; m != nullptr; m = m->next)
      m->state = std::strcmp(m->name, shown) == 0 ? kMenuShown : kMenuHidden;
  };
  only("_missions");
  for (std::int32_t i = 0; i < CampaignMissions.Count(); ++i) CampaignMissions.At(i)->completed = 1;
  for (std::int32_t i = 0; i < CampaignMissions.Count(); ++i) {
    CampaignMissions.Select(CampaignMissions.At(i)->name);
    SCOPED_TRACE(CampaignMissions.At(i)->name);
    EXPECT_GT(ExpectTextsInTheirFields({"_missions"}, i == 0 ? "missions.png" : nullptr), 1);
  }
  only("_sandbox");
  for (std::int32_t i = 0; i < SandboxMissions.Count(); ++i) {
    SandboxMissions.Select(SandboxMissions.At(i)->name);
    SCOPED_TRACE(SandboxMissions.At(i)->name);
    EXPECT_GT(ExpectTextsInTheirFields({"_sandbox"}, nullptr), 1);
  }
  only("_player");
  for (std::int32_t i = 0; i < CharacterTypeCount; ++i) {
    CurrentProfile->characterIndex = i;
    SCOPED_TRACE(CharacterTypes[i].title);
    EXPECT_GT(ExpectTextsInTheirFields({"_player"}, i == 0 ? "captain.png" : nullptr), 3);
  }

  // The research and staff windows over a colony, with every item chosen in turn.
  for (Menu* m = app.menus.head; m != nullptr; m = m->next) m->state = m->onByDefault ? kMenuShown : kMenuHidden;
  StartGameScreen();
  if (HasFatalFailure()) return;
  // The windows lie over part of the ratings, whose figures are checked with the market.
  app.menus.Find("ratings")->state = kMenuHidden;
  ShowMenu(app.menus.Find("research"), app.menus);
  for (std::int32_t i = 0; i < ResearchTypeCount; ++i) {
    SelectedResearch = i;
    SCOPED_TRACE(ResearchTypes[i].name);
    EXPECT_GT(ExpectTextsInTheirFields({"bar", "research"}, i == 0 ? "research.png" : nullptr), 3);
  }
  ShowMenu(app.menus.Find("personnel"), app.menus);
  for (std::int32_t i = 0; i < PersonnelTypeCount; ++i) {
    SelectedPersonnel = i;
    SCOPED_TRACE(PersonnelTypes[i].name);
    EXPECT_GT(ExpectTextsInTheirFields({"bar", "personnel"}, nullptr), PersonnelTypeCount);
  }
  // The description window of every building type: its name, its text of up to five lines,
  // its figures and effects each in their own field.
  sample::CopyFromGameFolder(fs, BRINEMOOR_GAME_FOLDER, "/game", "buildings.inf");
  app.LoadBuildingTypes();
  ASSERT_GT(BuildingTypeCount, 0);
  app.menus.Find("personnel")->state = kMenuHidden;
  ShowMenu(app.menus.Find("desc"), app.menus);
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    SelectedBuildingType = i;
    SCOPED_TRACE(BuildingTypes[i]->modelStem);
    EXPECT_GT(ExpectTextsInTheirFields({"bar", "desc"}, i == 0 ? "description.png" : nullptr), 8);
  }
  SelectedBuildingType = -1;
  FreeBuildingTypes();

  ActivePopupMenu = nullptr;
  SelectedResearch = 0;
  SelectedPersonnel = -1;
  FreeCurrentProfile();
  CampaignMissions.Clear();
  SandboxMissions.Clear();
  FreeDataTables(Economy);
}

}  // namespace
