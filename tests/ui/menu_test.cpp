// The menu records: rectangles in screen fractions, the hit test, enable links, showing a
// menu on top, minimising, the file list, the shared texture cache with its release and
// reload, and the drawing of a menu on a recording device.
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

namespace {

using MenuTest = UiTest;

TEST_F(MenuTest, PointsOnTheLeftAndTopEdgesAreInsideAndOnTheRightAndBottomOutside) {
  // At 800 x 600 the rectangle (0.125, 0.25, 0.25, 0.125) covers x 100..299 and y 150..224;
  // placed at a menu's origin (0.5, 0.5) it covers x 500..699 and y 450..524.
  UiElement e;
  e.x = 0.125f, e.y = 0.25f, e.w = 0.25f, e.h = 0.125f;
  struct Case {
    int px, py;
    float ox, oy;
    bool inside;
  };
  const Case cases[] = {
      {100, 150, 0, 0, true},      {299, 224, 0, 0, true},      {99, 180, 0, 0, false},      {300, 180, 0, 0, false},
      {150, 149, 0, 0, false},     {150, 225, 0, 0, false},     {500, 450, .5f, .5f, true},  {699, 524, .5f, .5f, true},
      {700, 500, .5f, .5f, false}, {600, 525, .5f, .5f, false}, {100, 150, .5f, .5f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(e.ContainsPointAt(c.px, c.py, c.ox, c.oy), c.inside) << c.px << "," << c.py << " at " << c.ox;
  EXPECT_TRUE(e.ContainsPoint(100, 150));
  EXPECT_FALSE(e.ContainsPoint(300, 150));
}

TEST_F(MenuTest, TheHitTestSkipsHiddenButtonsAndReturnsTheLastOfOverlappingOnes) {
  Menu& menu = AddMenu("m", 0.5f, 0.5f);
  Button& under = AddButton(menu, "under", 0.0f, 0.0f, 0.2f, 0.2f);
  Button& hidden = AddButton(menu, "hidden", 0.0f, 0.0f, 0.2f, 0.2f, false);
  Button& over = AddButton(menu, "over", 0.1f, 0.1f, 0.2f, 0.2f);
  Button& elsewhere = AddButton(menu, "elsewhere", 0.4f, 0.4f, 0.05f, 0.05f);
  elsewhere.state = kButtonClicked;  // a click of the frame before

  // (0.65, 0.65) of the screen: under both overlapping buttons and the hidden one.
  const int px = 520, py = 390;
  EXPECT_EQ(menu.HitTest(px, py, 0, 0), &over);
  EXPECT_EQ(under.state, kButtonHovered);
  EXPECT_EQ(over.state, kButtonHovered);
  EXPECT_EQ(hidden.state, kButtonHidden);
  EXPECT_EQ(elsewhere.state, kButtonNormal);
  EXPECT_EQ(menu.HitTest(px, py, 0, 1), &over);
  EXPECT_EQ(over.state, kButtonHeld);
  EXPECT_EQ(menu.HitTest(px, py, 1, 1), &over);
  EXPECT_EQ(under.state, kButtonClicked);
  EXPECT_EQ(over.state, kButtonClicked);
  EXPECT_EQ(menu.HitTest(10, 10, 1, 0), nullptr);
  EXPECT_EQ(over.state, kButtonNormal);
  EXPECT_EQ(hidden.state, kButtonHidden);
}

TEST_F(MenuTest, EnableLinksKeepTenWholeNames) {
  UiElement e;
  EXPECT_FALSE(e.HasEnableLink(""));  // empty slots hold ""
  for (int i = 0; i < 11; ++i) e.AddEnableLink(("open_" + std::to_string(i)).c_str());
  EXPECT_TRUE(e.HasEnableLink("open_9"));
  EXPECT_FALSE(e.HasEnableLink("open_10"));  // the eleventh found no slot
  EXPECT_FALSE(e.HasEnableLink("OPEN_9"));   // exact case

  // A name that does not fit a slot whole is not cut to fit: its first 63 characters could
  // be another button's name.
  UiElement f;
  const std::string longName(70, 'x');
  f.AddEnableLink(longName.c_str());
  EXPECT_FALSE(f.HasEnableLink(longName.substr(0, 63).c_str()));
  EXPECT_FALSE(f.HasEnableLink(longName.c_str()));
  f.AddEnableLink(std::string(63, 'y').c_str());
  EXPECT_TRUE(f.HasEnableLink(std::string(63, 'y').c_str()));
  // Element names are cut to their field.
  f.SetName(std::string(300, 'n').c_str());
  EXPECT_EQ(std::string(f.name), std::string(255, 'n'));
}

TEST_F(MenuTest, ShowingAPopupHidesTheOneBeforeAndResetsTheOtherMenusButtons) {
  Menu& bar = AddMenu("bar");
  bar.onByDefault = 1;
  Button& fixed = AddButton(bar, "fixed", 0, 0, 0.1f, 0.1f);
  Button& linked = AddButton(bar, "linked", 0, 0, 0.1f, 0.1f, false);
  Menu& first = AddMenu("first");
  Menu& second = AddMenu("second");
  Button& inside = AddButton(second, "inside", 0, 0, 0.1f, 0.1f, false);
  Menu& tail = AddMenu("tail");
  first.state = second.state = kMenuHidden;

  ShowMenu(&first, menus);
  EXPECT_EQ(ActivePopupMenu, &first);
  EXPECT_EQ(ActiveMenuId, first.id);
  EXPECT_EQ(menus.head->next->next->next, &first);  // moved to the end
  EXPECT_EQ(first.next, nullptr);

  // Buttons shown by a link, then a second popup: the first goes and every button is back
  // to its default.
  linked.state = kButtonNormal;
  linked.linkDepth = 2;
  fixed.state = kButtonHovered;
  inside.state = kButtonNormal;
  second.linkDepth = 3;
  ShowMenu(&second, menus);
  EXPECT_EQ(first.state, kMenuHidden);
  EXPECT_EQ(second.state, kMenuShown);
  EXPECT_EQ(second.linkDepth, 0);
  EXPECT_EQ(linked.state, kButtonHidden);
  EXPECT_EQ(linked.linkDepth, 0);
  EXPECT_EQ(fixed.state, kButtonNormal);
  EXPECT_EQ(inside.state, kButtonHidden);  // its own buttons reset too
  EXPECT_EQ(ActivePopupMenu, &second);

  // A menu that is on by default touches no other menu; the last menu stays where it is.
  linked.state = kButtonNormal;
  ShowMenu(&bar, menus);
  EXPECT_EQ(second.state, kMenuShown);
  EXPECT_EQ(ActivePopupMenu, &second);
  EXPECT_EQ(linked.state, kButtonHidden);  // bar's own buttons are reset
  std::vector<std::string> order;
  for (Menu* m = menus.head; m != nullptr; m = m->next) order.emplace_back(m->name);
  EXPECT_EQ(order, (std::vector<std::string>{"tail", "first", "second", "bar"}));
  ShowMenu(&bar, menus);
  EXPECT_EQ(menus.Find("bar")->next, nullptr);
  EXPECT_EQ(menus.Count(), 4);
  ShowMenu(nullptr, menus);
  (void)tail;
}

TEST_F(MenuTest, TheLoadAndSaveWindowTurnsTextEntryOnOnlyInAGame) {
  Menu& window = AddMenu("load_save");
  Menu& other = AddMenu("options");
  struct Case {
    Menu* shown;
    std::int32_t inMainMenu, before, after;
  };
  const Case cases[] = {{&window, 0, 0, 1}, {&other, 0, 1, 0}, {&window, 1, 0, 0}, {&other, 1, 1, 1}};
  for (const Case& c : cases) {
    InMainMenu = c.inMainMenu;
    TextEntryActive = c.before;
    ShowMenu(c.shown, menus);
    EXPECT_EQ(TextEntryActive, c.after) << c.shown->name << " in main menu " << c.inMainMenu;
  }
}

TEST_F(MenuTest, MinimisingShrinksTheShorterWayAcrossAndRestoresTheExactSize) {
  struct Case {
    float w, h, minW, minH;
  };
  const Case cases[] = {{0.4f, 0.3f, 0.025f, 0.3f}, {0.3f, 0.3f, 0.025f, 0.3f}, {0.2f, 0.6f, 0.2f, 0.033333335f}};
  for (const Case& c : cases) {
    Menu m;
    m.w = c.w, m.h = c.h;
    m.SetMinimized(1);
    EXPECT_FLOAT_EQ(m.w, c.minW);
    EXPECT_FLOAT_EQ(m.h, c.minH);
    m.SetMinimized(1);  // on twice changes nothing
    EXPECT_FLOAT_EQ(m.w, c.minW);
    m.SetMinimized(0);
    EXPECT_EQ(m.w, c.w);
    EXPECT_EQ(m.h, c.h);
    m.SetMinimized(0);
    EXPECT_EQ(m.w, c.w);
    EXPECT_EQ(m.minimised, 0);
  }
}

TEST_F(MenuTest, TheFileListHoldsMatchingFilesInNameOrderAndAFailedSearchKeepsIt) {
  fs.AddFile("/game/save_game/reef.sav", "x");
  fs.AddFile("/game/save_game/Abyss.SAV", "x");
  fs.AddFile("/game/save_game/me.apf", "x");
  fs.AddFolder("/game/save_game/folder.sav");
  Menu& m = AddMenu("load_save");
  ASSERT_TRUE(EnterGameFolder("save_game"));
  m.FillFileList("*.sav");
  EXPECT_EQ(m.fileList, (std::vector<std::string>{"Abyss.SAV", "reef.sav"}));
  EXPECT_EQ(m.fileCount, 2);
  m.FillFileList("*.none");
  EXPECT_EQ(m.fileCount, 2);

  struct Row {
    int scroll, row;
    const char* text;
  };
  const Row rows[] = {{0, 0, "Abyss"}, {0, 1, "reef"}, {0, 2, ""}, {1, 0, "reef"}, {1, -2, ""}, {5, 0, ""}};
  for (const Row& r : rows) {
    m.listScroll = r.scroll;
    EXPECT_STREQ(m.GetListRow(r.row), r.text) << r.scroll << "+" << r.row;
  }
  // Names of four characters or fewer keep them; five lose the last four.
  m.fileList = {"a.sav", "abcd", ""};
  m.fileCount = 3;
  m.listScroll = 0;
  EXPECT_STREQ(m.GetListRow(0), "a");
  EXPECT_STREQ(m.GetListRow(1), "abcd");
  EXPECT_STREQ(m.GetListRow(2), "");
  EXPECT_EQ(m.GetListRow(0), ListRowText);
  Menu empty;
  EXPECT_STREQ(empty.GetListRow(0), "");
}

TEST_F(MenuTest, ButtonsWithTheSameImageShareOneTextureAndAReleasedMenuReloadsAtItsNextDraw) {
  AddImage("panel.bmp");
  AddImage("Ok_off.bmp");
  AddImage("ok_on.bmp");
  Menu& left = AddMenu("left");
  std::snprintf(left.texture, sizeof left.texture, "PANEL.BMP");
  Button& a = AddButton(left, "Ok", 0, 0, 0.1f, 0.1f);
  a.clickable = 1;
  Menu& right = AddMenu("right");
  std::snprintf(right.texture, sizeof right.texture, "panel.bmp");
  Button& b = AddButton(right, "ok", 0, 0, 0.1f, 0.1f);
  b.clickable = 1;

  left.Draw(device, nullptr, nullptr);
  right.Draw(device, nullptr, nullptr);
  EXPECT_EQ(UiTextureCache.size(), 3u);  // one entry per file, whatever the case
  EXPECT_EQ(left.textureIndex, right.textureIndex);
  EXPECT_EQ(a.offTextureIndex, b.offTextureIndex);
  EXPECT_EQ(a.textureIndex, b.textureIndex);
  EXPECT_EQ(LiveTextures(), 3);
  EXPECT_EQ(CountLoadedUiTextures(), 3);
  EXPECT_EQ(Cwd(), "/game");

  // Releasing one menu empties the shared entries; the other menu loads them again when it
  // is drawn, and the released one when it is drawn again.
  left.ReleaseTextures();
  EXPECT_EQ(left.loaded, 0);
  EXPECT_EQ(left.textureIndex, -1);
  EXPECT_EQ(a.textureIndex, -1);
  EXPECT_EQ(CountLoadedUiTextures(), 0);
  EXPECT_EQ(LiveTextures(), 0);
  right.Draw(device, nullptr, nullptr);
  EXPECT_EQ(CountLoadedUiTextures(), 3);
  EXPECT_EQ(TexturesMade(), 6);
  left.Draw(device, nullptr, nullptr);
  EXPECT_EQ(a.textureIndex, b.textureIndex);
  EXPECT_EQ(TexturesMade(), 6);  // found loaded again: nothing new
  EXPECT_EQ(UiTextureCache.size(), 3u);

  // The main-menu screens and the game's menus release apart; hidden ones only when asked.
  left.SetName("_left");
  ReleaseGameMenuTextures(menus, 1);
  EXPECT_EQ(right.loaded, 1);
  right.state = kMenuHidden;
  ReleaseGameMenuTextures(menus, 1);
  EXPECT_EQ(right.loaded, 0);
  EXPECT_EQ(left.loaded, 1);
  ReleaseMainMenuTextures(menus);
  EXPECT_EQ(left.loaded, 0);
  EXPECT_EQ(LiveTextures(), 0);
}

TEST_F(MenuTest, TheDeviceReleaseEmptiesTheCacheAndOnlyLoadedMenusReloadTheirImages) {
  AddImage("panel.bmp");
  AddImage("x_off.bmp");
  Menu& drawn = AddMenu("drawn");
  std::snprintf(drawn.texture, sizeof drawn.texture, "panel.bmp");
  Button& x = AddButton(drawn, "x", 0, 0, 0.1f, 0.1f);
  Menu& never = AddMenu("never");
  std::snprintf(never.texture, sizeof never.texture, "panel.bmp");
  drawn.Draw(device, nullptr, nullptr);
  ASSERT_EQ(LiveTextures(), 2);

  ReleaseUiTextures();
  EXPECT_TRUE(UiTextureCache.empty());
  EXPECT_EQ(UiQuadBuffer, nullptr);
  EXPECT_EQ(LiveTextures(), 0);
  device->SetStreamSource(0, nullptr, 0);
  EXPECT_EQ(graphics.Count(gfx::ObjectKind::VertexBuffer).Live(), 0);
  // The indices the elements keep name nothing now: nothing is drawn through them.
  EXPECT_EQ(UiTextureAt(x.offTextureIndex), nullptr);

  CreateUiQuadBuffer(device);
  for (Menu* m = menus.head; m != nullptr; m = m->next) m->ReloadTextures(device);
  EXPECT_EQ(LiveTextures(), 2);
  EXPECT_EQ(never.textureIndex, -1);
  EXPECT_EQ(never.loaded, 0);
  EXPECT_NE(UiTextureAt(drawn.textureIndex), nullptr);
  EXPECT_NE(UiTextureAt(x.offTextureIndex), nullptr);
}

TEST_F(MenuTest, MissingImagesDrawUntexturedAndAreTriedAgain) {
  AddImage("go_off.bmp");
  Menu& m = AddMenu("m");
  std::snprintf(m.texture, sizeof m.texture, "later.bmp");
  Button& go = AddButton(m, "go", 0.1f, 0.1f, 0.1f, 0.1f);
  go.clickable = 1;  // its "on" image is missing
  go.state = kButtonHovered;
  graphics.draws.clear();
  m.Draw(device, nullptr, nullptr);
  ASSERT_EQ(graphics.draws.size(), 2u);
  EXPECT_EQ(graphics.draws[0].state.textures[0], nullptr);  // no background yet
  EXPECT_EQ(graphics.draws[1].state.textures[0], nullptr);  // hovered: the missing "on" image
  go.state = kButtonNormal;
  AddImage("later.bmp");
  m.Draw(device, nullptr, nullptr);
  EXPECT_NE(graphics.draws[2].state.textures[0], nullptr);  // the background appeared
  EXPECT_NE(graphics.draws[3].state.textures[0], nullptr);  // the "off" image
  EXPECT_EQ(UiTextureCache.size(), 3u);

  // A name too long for a cache entry gets no image, and the cache no entry.
  Button& longName = AddButton(m, std::string(130, 'q').c_str(), 0, 0, 0.1f, 0.1f);
  longName.clickable = 1;
  longName.LoadTextures(device);
  EXPECT_EQ(longName.textureIndex, -1);
  EXPECT_EQ(longName.offTextureIndex, -1);
  EXPECT_EQ(UiTextureCache.size(), 3u);
}

TEST_F(MenuTest, AMenuDrawsItsBackgroundAndButtonsWithTheInterfaceStatesAndRestoresThem) {
  Menu& m = AddMenu("m", 0.25f, 0.5f, 0.5f, 0.25f);
  AddButton(m, "a", 0.1f, 0.1f, 0.1f, 0.05f);
  AddButton(m, "hidden", 0.1f, 0.1f, 0.1f, 0.05f, false);
  Button& b = AddButton(m, "b", 0.2f, 0.0f, 0.05f, 0.1f);
  graphics.draws.clear();
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  m.Draw(device, nullptr, nullptr);
  ASSERT_EQ(graphics.draws.size(), 3u);
  for (const RecordingGraphics::Draw& d : graphics.draws) {
    EXPECT_EQ(d.call.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(d.call.primitiveCount, 2u);
    EXPECT_EQ(d.state.vertexShader, kUiVertexFormat);
    EXPECT_EQ(d.state.render[D3DRS_FOGENABLE], 0u);
    EXPECT_EQ(d.state.render[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(d.state.render[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(d.state.render[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
    EXPECT_EQ(d.state.render[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(d.state.render[D3DRS_ZFUNC], DWORD(D3DCMP_ALWAYS));
    EXPECT_EQ(d.state.render[D3DRS_ALPHATESTENABLE], 1u);
    EXPECT_EQ(d.state.stage[0][D3DTSS_ALPHAOP], DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(d.state.stage[0][D3DTSS_ADDRESSU], DWORD(D3DTADDRESS_CLAMP));
  }
  // The last quad is b's: at (menu + button) x screen (less half a pixel), opaque white, z 0,
  // rhw 0.5.
  const std::vector<UiVertex> quad = LastQuad();
  EXPECT_FLOAT_EQ(quad[0].x, 359.5f);
  EXPECT_FLOAT_EQ(quad[0].y, 299.5f);
  EXPECT_FLOAT_EQ(quad[2].x, 399.5f);
  EXPECT_FLOAT_EQ(quad[2].y, 359.5f);
  EXPECT_EQ(quad[1].diffuse, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(quad[3].rhw, 0.5f);
  EXPECT_FLOAT_EQ(quad[2].u, 1.0f);
  EXPECT_EQ(RenderStateOf(device, D3DRS_LIGHTING), 1u);
  EXPECT_EQ(RenderStateOf(device, D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(RenderStateOf(device, D3DRS_ZFUNC), DWORD(D3DCMP_LESSEQUAL));
  EXPECT_EQ(RenderStateOf(device, D3DRS_SOFTWAREVERTEXPROCESSING), 0u);
  EXPECT_EQ(StageStateOf(device, 0, D3DTSS_ADDRESSV), DWORD(D3DTADDRESS_WRAP));
  EXPECT_EQ(StageStateOf(device, 0, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));

  // Minimised: the background's left strip and only the two size buttons.
  AddButton(m, "minimize", 0.0f, 0.0f, 0.02f, 0.02f);
  m.SetMinimized(1);
  graphics.draws.clear();
  m.Draw(device, nullptr, nullptr);
  ASSERT_EQ(graphics.draws.size(), 2u);
  EXPECT_FLOAT_EQ(LastQuad()[2].x, 200.0f + 16.0f - 0.5f);
  m.SetMinimized(0);
  // Hidden: nothing at all.
  m.state = kMenuHidden;
  graphics.draws.clear();
  m.Draw(device, nullptr, nullptr);
  EXPECT_TRUE(graphics.draws.empty());
  (void)b;
}

TEST_F(MenuTest, AWindowOpenedFromTheMainMenuStandsOverTheMainMenusScene) {
  AddImage("scene.bmp");
  AddImage("logo_off.bmp");
  Menu& title = AddMenu("_title", 0.0f, 0.0f, 1.0f, 1.0f);
  Menu& main = AddMenu("_mainmenu", 0.0f, 0.0f, 1.0f, 1.0f);
  std::snprintf(main.texture, sizeof main.texture, "scene.bmp");
  AddButton(main, "logo", 0.1f, 0.1f, 0.2f, 0.1f);
  Menu& profiles = AddMenu("_player", 0.0f, 0.0f, 1.0f, 1.0f);
  Menu& options = AddMenu("options", 0.25f, 0.1f, 0.5f, 0.7f);
  // What is up besides the window; whether the main menu's scene is drawn behind it (one
  // whole-screen quad of its picture, none of its buttons).
  struct Case {
    const char* what;
    std::int32_t title, main, profiles;
    bool backdrop;
  };
  const Case cases[] = {
      {"the window alone", kMenuHidden, kMenuHidden, kMenuHidden, true},
      {"the window alone, the title left shown", kMenuShown, kMenuHidden, kMenuHidden, true},
      {"the main menu up", kMenuHidden, kMenuShown, kMenuHidden, false},
      {"the profile screen up", kMenuHidden, kMenuHidden, kMenuShown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    title.state = c.title;
    main.state = c.main;
    profiles.state = c.profiles;
    options.state = kMenuShown;
    graphics.draws.clear();
    DrawMainMenuBackdrop(device, menus);
    if (!c.backdrop) {
      EXPECT_TRUE(graphics.draws.empty());
      continue;
    }
    ASSERT_EQ(graphics.draws.size(), 1u);
    EXPECT_NE(graphics.draws[0].state.textures[0], nullptr);
    EXPECT_EQ(graphics.draws[0].state.textures[0], UiTextureAt(main.textureIndex));
    const std::vector<UiVertex> quad = LastQuad();
    EXPECT_FLOAT_EQ(quad[0].x, -0.5f);
    EXPECT_FLOAT_EQ(quad[2].x, 799.5f);
    EXPECT_FLOAT_EQ(quad[2].y, 599.5f);
    EXPECT_EQ(main.state, kMenuHidden);  // still hidden, so it takes no input
  }
}

TEST_F(MenuTest, AMinimisedMenuShowsTheEdgeStripOfItsBackground) {
  Menu& wide = AddMenu("wide", 0.0f, 0.0f, 0.6f, 0.2f);
  Menu& tall = AddMenu("tall", 0.7f, 0.0f, 0.2f, 0.6f);
  struct Case {
    Menu* menu;
    float u1, v1;
  };
  for (const Case& c : {Case{&wide, 0.025f, 1.0f}, Case{&tall, 1.0f, 0.025f}}) {
    c.menu->SetMinimized(1);
    c.menu->Draw(device, nullptr, nullptr);
    const std::vector<UiVertex> quad = LastQuad();
    EXPECT_FLOAT_EQ(quad[2].u, c.u1) << c.menu->name;
    EXPECT_FLOAT_EQ(quad[2].v, c.v1) << c.menu->name;
  }
}

}  // namespace
