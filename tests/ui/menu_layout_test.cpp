// The layout files: every key of "menu.txt" read, written back and read again to the same
// menus; the values blocks take from the blocks before them; the name rules; the links of
// "button.txt"; hand-edited and hostile texts; the files in the game folder, their plain
// copies and the safe write-back.
#include <cmath>
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/menu_layout.h"

namespace {

// Every key of "menu.txt", two menus, a button that takes everything from the block before.
constexpr const char* kEveryKey = R"(
[MENU]
NAME bar
TEXTURE bar_back.bmp
POSITION 0.000000 0.900000
DIMENSION 1.000000 0.100000
CLICKABLE 1
ON_BY_DEFAULT 1
ENABLE_TOOLTIP_TEXT 1
TOOLTIP_TEXT_POSITION 0.010000 0.020000
TOOLTIP_TEXT_COLOR 200 210 220
[BUTTON]
NAME colony_funds
POSITION 0.100000 0.200000
DIMENSION 0.150000 0.050000
CLICKABLE 0
ON_BY_DEFAULT 1
ENABLE_DATA 1
TOOLTIP_TEXT_START The colony's   money TOOLTIP_TEXT_END
[BUTTON_END]
[BUTTON]
NAME mm16
CLICKABLE 1
ENABLE_DATA 0
TOOLTIP_TEXT_START Demolish a building TOOLTIP_TEXT_END
[BUTTON_END]
[BUTTON]
NAME rotate
[BUTTON_END]
[MENU]
NAME load_save
TEXTURE window.bmp
POSITION 0.250000 0.200000
DIMENSION 0.500000 0.600000
CLICKABLE 0
ON_BY_DEFAULT 0
[BUTTON]
NAME ls_item_0
POSITION 0.050000 0.100000
DIMENSION 0.300000 0.040000
ON_BY_DEFAULT 1
[BUTTON_END]
[END]
)";

std::vector<std::string> Names(const MenuList& menus) {
  std::vector<std::string> names;
  for (Menu* m = menus.head; m != nullptr; m = m->next) names.emplace_back(m->name);
  return names;
}

// Everything the writer keeps, compared between two lists (reals to six decimals).
void ExpectSameMenus(const MenuList& a, const MenuList& b) {
  ASSERT_EQ(Names(a), Names(b));
  for (Menu *m = a.head, *n = b.head; m != nullptr; m = m->next, n = n->next) {
    SCOPED_TRACE(m->name);
    EXPECT_STREQ(m->texture, n->texture);
    for (auto [p, q] : {std::pair{m->x, n->x},
                        {m->y, n->y},
                        {m->w, n->w},
                        {m->h, n->h},
                        {m->tooltipPos[0], n->tooltipPos[0]},
                        {m->tooltipPos[1], n->tooltipPos[1]}})
      EXPECT_NEAR(p, q, 1e-6);
    EXPECT_EQ(m->clickable, n->clickable);
    EXPECT_EQ(m->onByDefault, n->onByDefault);
    EXPECT_EQ(m->state, n->state);
    EXPECT_EQ(m->enableTooltipText, n->enableTooltipText);
    EXPECT_EQ(std::vector<int>(m->tooltipColour, m->tooltipColour + 3),
              std::vector<int>(n->tooltipColour, n->tooltipColour + 3));
    EXPECT_EQ(m->visibleRows, n->visibleRows);
    ASSERT_EQ(m->buttonCount, n->buttonCount);
    for (Button *c = m->buttons, *d = n->buttons; c != nullptr; c = c->next, d = d->next) {
      SCOPED_TRACE(c->name);
      EXPECT_STREQ(c->name, d->name);
      for (auto [p, q] : {std::pair{c->x, d->x}, {c->y, d->y}, {c->w, d->w}, {c->h, d->h}}) EXPECT_NEAR(p, q, 1e-6);
      EXPECT_EQ(c->clickable, d->clickable);
      EXPECT_EQ(c->onByDefault, d->onByDefault);
      EXPECT_EQ(c->state, d->state);
      EXPECT_EQ(c->enableData, d->enableData);
      EXPECT_STREQ(c->tooltip, d->tooltip);
    }
  }
}

using MenuLayoutTest = UiTest;

TEST_F(MenuLayoutTest, EveryKeyIsReadAndWrittenBackToTheSameMenus) {
  ASSERT_EQ(ReadMenuLayout(kEveryKey, menus), MenuLayoutRead::kComplete);
  ASSERT_EQ(Names(menus), (std::vector<std::string>{"bar", "load_save"}));
  const Menu& bar = *menus.head;
  EXPECT_STREQ(bar.texture, "bar_back.bmp");
  EXPECT_FLOAT_EQ(bar.y, 0.9f);
  EXPECT_FLOAT_EQ(bar.w, 1.0f);
  EXPECT_EQ(bar.clickable, 1);
  EXPECT_EQ(bar.onByDefault, 1);
  EXPECT_EQ(bar.state, kMenuShown);
  EXPECT_EQ(bar.enableTooltipText, 1);
  EXPECT_FLOAT_EQ(bar.tooltipPos[1], 0.02f);
  EXPECT_EQ(bar.tooltipColour[2], 220);
  EXPECT_EQ(bar.visibleRows, 5);
  ASSERT_EQ(bar.buttonCount, 3);
  const Button& funds = *bar.buttons;
  EXPECT_FLOAT_EQ(funds.x, 0.1f);
  EXPECT_FLOAT_EQ(funds.h, 0.05f);
  EXPECT_EQ(funds.state, kButtonNormal);
  EXPECT_STREQ(funds.tooltip, "The colony's money ");  // each word and one blank
  // "mm16" and "rotate" take the rectangle and flags of the block before them.
  const Button& demolish = *funds.next;
  const Button& rotate = *demolish.next;
  EXPECT_FLOAT_EQ(demolish.x, 0.1f);
  EXPECT_FLOAT_EQ(rotate.w, 0.15f);
  EXPECT_EQ(rotate.clickable, 1);
  EXPECT_EQ(rotate.enableData, 0);
  EXPECT_EQ(rotate.onByDefault, 1);
  EXPECT_STREQ(rotate.tooltip, "");  // the one value every button starts without
  EXPECT_EQ(menus.Find("load_save")->visibleRows, 10);

  // Written and read again: the same menus; written again: the same text.
  const std::string written = WriteMenuLayout(menus);
  MenuList again;
  ASSERT_EQ(ReadMenuLayout(written, again), MenuLayoutRead::kComplete);
  ExpectSameMenus(menus, again);
  EXPECT_EQ(WriteMenuLayout(again), written);
  EXPECT_NE(written.find("TOOLTIP_TEXT_START The colony's money  TOOLTIP_TEXT_END\n"), std::string::npos);
  EXPECT_NE(written.find("POSITION 0.000000 0.900000\n"), std::string::npos);
  EXPECT_EQ(written.substr(written.size() - 6), "[END]\n");
}

TEST_F(MenuLayoutTest, AbsentKeysKeepTheirDefaultsAndBlocksTakeWhatTheLastOneGave) {
  ASSERT_EQ(ReadMenuLayout("[MENU] NAME a ON_BY_DEFAULT 1 POSITION 0.5 0.25 "
                           "[BUTTON] [BUTTON_END] "
                           "[BUTTON] NAME b DIMENSION 0.1 0.2 ON_BY_DEFAULT 0 TOOLTIP_TEXT_START x TOOLTIP_TEXT_END "
                           "[BUTTON_END] [BUTTON] NAME c [BUTTON_END] "
                           "[MENU] [END]",
                           menus),
            MenuLayoutRead::kComplete);
  const Menu& a = *menus.head;
  EXPECT_EQ(a.visibleRows, 5);
  EXPECT_EQ(std::vector<int>(a.tooltipColour, a.tooltipColour + 3), (std::vector<int>{255, 20, 20}));
  EXPECT_EQ(a.enableTooltipText, 0);
  EXPECT_STREQ(a.texture, "");
  ASSERT_EQ(a.buttonCount, 3);
  // The first button takes the menu's name, place and visibility; buttons show data unless
  // told otherwise.
  const Button& first = *a.buttons;
  EXPECT_STREQ(first.name, "a");
  EXPECT_FLOAT_EQ(first.x, 0.5f);
  EXPECT_EQ(first.state, kButtonNormal);
  EXPECT_EQ(first.enableData, 1);
  EXPECT_EQ(first.clickable, 0);
  const Button& c = *first.next->next;
  EXPECT_FLOAT_EQ(c.w, 0.1f);
  EXPECT_EQ(c.state, kButtonHidden);
  EXPECT_STREQ(c.tooltip, "");
  // A menu block without keys is a menu of the defaults, hidden.
  const Menu& second = *a.next;
  EXPECT_STREQ(second.name, "");
  EXPECT_EQ(second.state, kMenuHidden);
  EXPECT_FLOAT_EQ(second.w, 0.0f);
  EXPECT_EQ(second.buttonCount, 0);
}

TEST_F(MenuLayoutTest, BuildingAndCategoryButtonsStartHidden) {
  ASSERT_EQ(ReadMenuLayout("[MENU] NAME r ON_BY_DEFAULT 1 [BUTTON] NAME t12 [BUTTON_END] [BUTTON] NAME mc3 "
                           "[BUTTON_END] [BUTTON] NAME rotate [BUTTON_END] [BUTTON] NAME T12 [BUTTON_END] "
                           "[MENU] NAME rr ON_BY_DEFAULT 1 [BUTTON] NAME t12 [BUTTON_END] [BUTTON] NAME mcX "
                           "[BUTTON_END] [MENU] NAME _player [END]",
                           menus),
            MenuLayoutRead::kComplete);
  struct Case {
    const char* menu;
    const char* button;
    std::int32_t state;
  };
  const Case cases[] = {{"r", "t12", kButtonHidden}, {"r", "mc3", kButtonHidden},  {"r", "rotate", kButtonNormal},
                        {"r", "T12", kButtonNormal}, {"rr", "t12", kButtonNormal}, {"rr", "mcX", kButtonHidden}};
  for (const Case& c : cases) {
    const Button* b = menus.Find(c.menu)->FindButton(c.button);
    ASSERT_NE(b, nullptr) << c.button;
    EXPECT_EQ(b->state, c.state) << c.menu << "/" << c.button;
    EXPECT_EQ(b->onByDefault, 1) << c.menu << "/" << c.button;
  }
  EXPECT_EQ(menus.Find("_player")->visibleRows, 10);
  EXPECT_EQ(menus.Find("rr")->visibleRows, 5);
}

TEST_F(MenuLayoutTest, LinksGoToTheFirstMatchAndEachBlockNeedsItsOwnActionButton) {
  ASSERT_EQ(ReadMenuLayout("[MENU] NAME tools [BUTTON] NAME open [BUTTON_END] [BUTTON] NAME extra [BUTTON_END] "
                           "[BUTTON] NAME extra [BUTTON_END] "
                           "[MENU] NAME desc [BUTTON] NAME open [BUTTON_END] [BUTTON] NAME extra [BUTTON_END] "
                           "[MENU] NAME desc [END]",
                           menus),
            MenuLayoutRead::kComplete);
  std::vector<std::string> lines;
  ReadMenuLinks(
      "stray [ACTION_BUTTON] open [ENABLE_BUTTON] extra ghost [ENABLE_BUTTON_END] "
      "[ENABLE_MENU] desc [ENABLE_MENU_END] "
      "[ACTION_BUTTON] open [ENABLE_MENU] desc nowhere [ENABLE_MENU_END] "
      "[ACTION_BUTTON] missing [ENABLE_MENU] desc [ENABLE_MENU_END] [END] "
      "[ACTION_BUTTON] open [ENABLE_MENU] tools [ENABLE_MENU_END]",
      menus, [&](const char* line) { lines.emplace_back(line); });
  Menu& tools = *menus.head;
  Menu& desc = *tools.next;
  Menu& secondDesc = *desc.next;
  // The buttons of the action button's own menu (the first "open"), the first of a name.
  EXPECT_TRUE(tools.buttons->next->HasEnableLink("open"));
  EXPECT_FALSE(tools.buttons->next->next->HasEnableLink("open"));
  EXPECT_FALSE(desc.buttons->next->HasEnableLink("open"));
  // The menu block after the button block had no action button of its own; the next one
  // links the first "desc" only; nothing past "[END]" is read.
  EXPECT_TRUE(desc.HasEnableLink("open"));
  EXPECT_FALSE(secondDesc.HasEnableLink("open"));
  EXPECT_FALSE(tools.HasEnableLink("open"));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "button.txt: no button \"ghost\" for \"open\": link dropped",
                       "button.txt: no menu \"nowhere\" for \"open\": link dropped",
                       "button.txt: no action button \"missing\" for \"missing\": link dropped",
                   }));
  int links = 0;
  for (const char* slot : desc.enableLinks) links += slot[0] != '\0';
  EXPECT_EQ(links, 1);

  // A menu holds ten links: the eleventh action button is told of.
  std::string many = "[MENU] NAME many ";
  std::string blocks;
  for (int i = 0; i < 11; ++i) {
    many += "[BUTTON] NAME open" + std::to_string(i) + " [BUTTON_END] ";
    blocks += "[ACTION_BUTTON] open" + std::to_string(i) + " [ENABLE_MENU] many [ENABLE_MENU_END] ";
  }
  MenuList full;
  ReadMenuLayout(many + "[END]", full);
  lines.clear();
  ReadMenuLinks(blocks, full, [&](const char* line) { lines.emplace_back(line); });
  EXPECT_EQ(lines,
            (std::vector<std::string>{"button.txt: no free link slot in \"many\" for \"open10\": link dropped"}));
  EXPECT_TRUE(full.head->HasEnableLink("open9"));
}

TEST_F(MenuLayoutTest, HandEditedTextsNeverBreakTheReader) {
  const std::string longToken(150, 'L');
  struct Case {
    std::string text;
    MenuLayoutRead result;
    int menus;
  };
  const Case cases[] = {
      // Keys before any menu are ignored; the text may end anywhere.
      {"NAME x TEXTURE y.bmp ENABLE_TOOLTIP_TEXT 1 TOOLTIP_TEXT_COLOR 1 2 3 [BUTTON_END] [MENU] NAME m",
       MenuLayoutRead::kCut, 1},
      {"[MENU] NAME m [BUTTON] NAME b TOOLTIP_TEXT_START never ends", MenuLayoutRead::kCut, 1},
      {"[MENU] POSITION", MenuLayoutRead::kCut, 1},
      {"[MENU] NAME " + longToken + " TEXTURE " + longToken + " [BUTTON] NAME " + longToken + " [BUTTON_END] [END]",
       MenuLayoutRead::kComplete, 1},
      {"[MENU] POSITION abc 0.5 CLICKABLE x ON_BY_DEFAULT [END]", MenuLayoutRead::kComplete, 1},
      {"", MenuLayoutRead::kCut, 0},
  };
  for (const Case& c : cases) {
    MenuList list;
    EXPECT_EQ(ReadMenuLayout(c.text, list), c.result) << c.text.substr(0, 60);
    EXPECT_EQ(list.Count(), c.menus) << c.text.substr(0, 60);
  }
  // Overlong words count as empty; unreadable numbers leave the values as they were.
  MenuList list;
  ReadMenuLayout("[MENU] NAME " + longToken + " POSITION abc 0.5 [BUTTON] NAME b " + "TOOLTIP_TEXT_START " +
                     std::string(600, 'w') + " TOOLTIP_TEXT_END [BUTTON_END] [END]",
                 list);
  EXPECT_STREQ(list.head->name, "");
  EXPECT_FLOAT_EQ(list.head->x, 0.0f);
  EXPECT_FLOAT_EQ(list.head->y, 0.0f);  // "abc" was no number: "0.5" is read as a key and skipped
  EXPECT_EQ(std::string(list.head->buttons->tooltip).size(), 511u);
  // Unreadable tooltip settings are 0.
  ReadMenuLayout("[MENU] NAME t TOOLTIP_TEXT_COLOR 5 x ENABLE_TOOLTIP_TEXT no [END]", list);
  const Menu* t = list.Find("t");
  EXPECT_EQ(std::vector<int>(t->tooltipColour, t->tooltipColour + 3), (std::vector<int>{5, 0, 0}));
  EXPECT_EQ(t->enableTooltipText, 0);
}

TEST_F(MenuLayoutTest, MoreMenusOrButtonsThanTheReaderTakesAreRefusedWhole) {
  std::string many;
  for (int i = 0; i <= MenuLayoutLimits::kMenus; ++i) many += "[MENU] NAME m" + std::to_string(i) + " ";
  EXPECT_EQ(ReadMenuLayout(many, menus), MenuLayoutRead::kRefused);
  EXPECT_EQ(menus.head, nullptr);

  std::string full = "[MENU] NAME big [BUTTON] NAME b ";
  for (int i = 0; i <= MenuLayoutLimits::kButtonsPerMenu; ++i) full += "[BUTTON_END] ";
  EXPECT_EQ(ReadMenuLayout(full, menus), MenuLayoutRead::kRefused);
  EXPECT_EQ(menus.head, nullptr);

  // Buttons in all, over menus that each hold fewer than their limit.
  std::string spread;
  for (int i = 0; i <= MenuLayoutLimits::kButtons / 5000; ++i) {
    spread += "[MENU] NAME m" + std::to_string(i) + " [BUTTON] NAME b ";
    for (int j = 0; j < 5000; ++j) spread += "[BUTTON_END] ";
  }
  EXPECT_EQ(ReadMenuLayout(spread, menus), MenuLayoutRead::kRefused);
  EXPECT_EQ(menus.head, nullptr);

  std::string fits;
  for (int i = 0; i < MenuLayoutLimits::kMenus; ++i) fits += "[MENU] ";
  EXPECT_EQ(ReadMenuLayout(fits + "[END]", menus), MenuLayoutRead::kComplete);
  EXPECT_EQ(menus.Count(), MenuLayoutLimits::kMenus);
}

TEST_F(MenuLayoutTest, TheWriterRestoresMinimisedMenusAndLeavesOutUnnamedButtons) {
  ASSERT_EQ(ReadMenuLayout("[MENU] NAME m DIMENSION 0.4 0.3 [BUTTON] NAME a [BUTTON_END] [END]", menus),
            MenuLayoutRead::kComplete);
  Menu& m = *menus.head;
  m.SetMinimized(1);
  Button* unnamed = m.AddButton("", 0.3f, 0.3f, 0.1f, 0.1f);
  ASSERT_NE(unnamed, nullptr);
  const std::string written = WriteMenuLayout(menus);
  EXPECT_EQ(m.minimised, 0);
  EXPECT_FLOAT_EQ(m.w, 0.4f);
  EXPECT_NE(written.find("DIMENSION 0.400000 0.300000"), std::string::npos);
  // Read back, the unnamed button would have come back as a second "a".
  MenuList again;
  ReadMenuLayout(written, again);
  ASSERT_EQ(again.head->buttonCount, 1);
  EXPECT_STREQ(again.head->buttons->name, "a");
}

// ---- The files of the game folder ----

TEST_F(MenuLayoutTest, TheLayoutIsReadFromItsStoredFilesWithoutLeavingPlainCopies) {
  AddStored("/game/menu.txt", kEveryKey);
  AddStored("/game/button.txt", "[ACTION_BUTTON] mm16 [ENABLE_MENU] load_save [ENABLE_MENU_END] [END]");
  fs.AddFile("/game/menu.dec", "[MENU] NAME stale [END]");  // an old plain copy is never read
  ASSERT_TRUE(EnterGameFolder("menu_graphics"));
  LoadMenus(menus);
  EXPECT_EQ(Names(menus), (std::vector<std::string>{"bar", "load_save"}));
  EXPECT_TRUE(menus.layoutComplete);
  EXPECT_TRUE(menus.Find("load_save")->HasEnableLink("mm16"));
  EXPECT_FALSE(fs.HasFile("/game/menu.dec"));
  EXPECT_FALSE(fs.HasFile("/game/button.dec"));
  EXPECT_EQ(Cwd(), "/game");

  // Without "menu.txt" there are no menus, and "button.txt" is not read.
  MenuList none;
  fs.Remove("/game/menu.txt");
  LoadMenus(none);
  EXPECT_EQ(none.head, nullptr);
  EXPECT_FALSE(none.layoutComplete);
  EXPECT_FALSE(fs.HasFile("/game/button.dec"));
  // Without "button.txt" the menus have no links.
  MenuList unlinked;
  AddStored("/game/menu.txt", kEveryKey);
  fs.Remove("/game/button.txt");
  LoadMenus(unlinked);
  EXPECT_EQ(unlinked.Count(), 2);
  EXPECT_FALSE(unlinked.Find("load_save")->HasEnableLink("mm16"));
}

TEST_F(MenuLayoutTest, SavingWritesTheStoredFileSafelyAndOnlyForALayoutReadWhole) {
  AddStored("/game/menu.txt", kEveryKey);
  LoadMenus(menus);
  Menu& bar = *menus.head;
  bar.x = 0.25f;  // moved by the player
  ShowMenu(&bar, menus);
  ASSERT_EQ(SaveMenus(menus), 1);
  EXPECT_FALSE(fs.HasFile("/game/menu.dec"));
  EXPECT_FALSE(fs.HasFile("/game/menu.txt.tmp"));
  MenuList again;
  LoadMenus(again);
  EXPECT_EQ(Names(again), (std::vector<std::string>{"load_save", "bar"}));  // the order on screen
  EXPECT_FLOAT_EQ(again.Find("bar")->x, 0.25f);
  ExpectSameMenus(menus, again);
  std::string stored;
  ASSERT_TRUE(fs.Contents("/game/menu.txt", stored));
  EXPECT_EQ(stored.find("[MENU]"), std::string::npos);  // stored encoded, not plain

  // A write that fails keeps the layout there was.
  fs.SetWriteBudget(100);
  bar.x = 0.75f;
  EXPECT_EQ(SaveMenus(menus), 0);
  fs.SetWriteBudget(-1);
  std::string after;
  ASSERT_TRUE(fs.Contents("/game/menu.txt", after));
  EXPECT_EQ(after, stored);
  EXPECT_FALSE(fs.HasFile("/game/menu.dec"));
  EXPECT_FALSE(fs.HasFile("/game/menu.txt.tmp"));

  // A layout cut short, or missing, is never written back over the file.
  AddStored("/game/menu.txt", "[MENU] NAME half [BUTTON] NAME b");
  MenuList cut;
  LoadMenus(cut);
  ASSERT_EQ(cut.Count(), 1);
  EXPECT_FALSE(cut.layoutComplete);
  EXPECT_EQ(SaveMenus(cut), 0);
  MenuList nothing;
  EXPECT_EQ(SaveMenus(nothing), 0);
  std::string halfFile;
  ASSERT_TRUE(fs.Contents("/game/menu.txt", halfFile));
  std::string plain = halfFile;
  TransformDataBytes(reinterpret_cast<unsigned char*>(plain.data()), plain.size(), 0);
  EXPECT_EQ(plain, "[MENU] NAME half [BUTTON] NAME b");
}

}  // namespace
