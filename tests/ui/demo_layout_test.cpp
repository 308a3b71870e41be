// The demo layout of content/data: read whole with every link found, every menu and element
// the interface's code acts on present, the build menu covering the demo's building types,
// and every element on the screen and inside its menu.
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/tokens.h"
#include "tests/ui/ui_fixture.h"
#include "ui/menu_layout.h"

namespace {

std::string ContentText(const std::string& file) {
  std::ifstream in(std::string(BRINEMOOR_CONTENT_DATA) + "/" + file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DemoLayoutTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(ReadMenuLayout(ContentText("menu.txt"), menus), MenuLayoutRead::kComplete);
    ReadMenuLinks(ContentText("button.txt"), menus, [this](const char* line) { dropped.emplace_back(line); });
  }
  const Button* Find(const char* menu, const char* button) {
    const Menu* m = menus.Find(menu);
    return m == nullptr ? nullptr : m->FindButton(button);
  }
  std::vector<std::string> dropped;
};

TEST_F(DemoLayoutTest, EveryLinkFindsItsButtonsAndMenus) {
  EXPECT_TRUE(dropped.empty()) << dropped.front();
  struct Link {
    const char* target;  // a menu, or "menu/button"
    const char* action;
  };
  const Link links[] = {
      {"_player", "mainmenu_start"},
      {"load_save", "loadgame"},
      {"options", "mainmenu_options"},
      {"_missions", "player_ok"},
      {"_sandbox", "to_sandbox"},
      {"_missions", "to_campaign"},
      {"_mainmenu", "back_main"},
      {"_mainmenu", "back2main"},
      {"summary", "end_summary"},
      {"production", "open_production"},
      {"personnel", "open_personnel"},
      {"research", "open_research"},
      {"comments", "open_comments"},
      {"status", "open_status"},
      {"budget", "b1"},
      {"expenses", "b2"},
      {"loans", "b3"},
      {"security", "b4"},
      {"disasters", "open_disasters"},
      {"load_save", "loadsave"},
      {"load_save", "loadsave1"},
      {"options", "options_video"},
      {"options", "options_audio"},
      {"help", "colony_help"},
      {"desc", "details"},
      {"desc", "inf_details_1"},
      {"r/mc4", "build"},
      {"r/mc25", "build"},
  };
  for (const Link& l : links) {
    const std::string target = l.target;
    const size_t slash = target.find('/');
    const UiElement* element = slash == std::string::npos
                                   ? static_cast<const UiElement*>(menus.Find(l.target))
                                   : Find(target.substr(0, slash).c_str(), target.substr(slash + 1).c_str());
    ASSERT_NE(element, nullptr) << l.target;
    EXPECT_TRUE(element->HasEnableLink(l.action)) << l.target << " by " << l.action;
  }
}

TEST_F(DemoLayoutTest, EveryNamedMenuAndElementIsThere) {
  std::vector<std::pair<std::string, std::vector<std::string>>> wanted = {
      {"_title", {}},
      {"_mainmenu", {"mainmenu_start", "loadgame", "mainmenu_exit"}},
      {"_player",
       {"standard_player", "new_player", "player_ok", "button_x", "player", "character_next", "character_previous",
        "character_pic", "character_title", "character_desc", "character_skill_points", "ls_scroll_up",
        "ls_scroll_down"}},
      {"_missions", {"ID_mis1", "ID_mis2", "ID_mis3", "mission_desc", "start_mission", "button_x"}},
      {"_sandbox", {"ID_san1", "sandbox_desc", "start_sandbox", "button_x"}},
      {"options", {"camera_lock",           "options_music_enable", "options_effects_enable",
                   "options_particle",      "options_caustic",      "options_object",
                   "options_terrain",       "options_videomode",    "options_filtering",
                   "options_dither",        "options_specular",     "options_distance",
                   "options_distance_down", "options_distance_up",  "options_music",
                   "options_music_minus",   "options_music_plus",   "options_effects",
                   "options_effects_minus", "options_effects_plus", "button_x"}},
      {"load_save", {"ls_enter", "load", "save", "ls_scroll_up", "ls_scroll_down", "button_x"}},
      {"bar",
       {"colony_time", "colony_funds", "colony_population", "_total_colony_population", "colony_electricity",
        "colony_water", "colony_oxygen", "colony_population_s", "colony_electricity_s", "colony_water_s",
        "colony_oxygen_s"}},
      {"ratings", {"colony_morale", "colony_attraction", "colony_environment"}},
      {"tools",
       {"neutral", "mm13", "mm14", "mm15", "mm16", "hunting", "rotate", "back_main", "loadsave", "options_video",
        "colony_help", "b1", "b2", "b3", "b4", "minimize"}},
      {"view",
       {"gamespeed_0", "gamespeed_1", "gamespeed_2", "gamespeed_3", "gamespeed_4", "orbit_l", "orbit_r", "move_up",
        "move_down", "zoomin", "zoomout", "_top_view", "options_audio"}},
      {"r", {"details", "desc_build"}},
      {"desc",
       {"desc_x", "desc_build", "desc_p", "desc_name", "desc_cost", "desc_life", "desc_people", "desc_water",
        "desc_power", "desc_oxygen", "desc_desc", "desc_effect"}},
      {"inf",
       {"inf_name", "inf_status", "inf_water", "inf_oxygen", "inf_power", "inf_people", "inf_life", "inf_details",
        "inf_on", "inf_off", "inf_build", "inf_details_1", "enter_bld", "make"}},
      {"production",
       {"scroll_up", "scroll_down", "auto_sell", "storage_capacity", "storage_use", "storage_available", "button_x"}},
      {"personnel", {"butt_Engineers", "butt_Scientists", "butt_Guards", "personnel_pic", "personnel_desc"}},
      {"research",
       {"x_r1", "x_r5", "x_r0_p", "research_name", "research_cost", "research_status", "research_description",
        "research_required", "research_bonus_1", "research_bonus_2"}},
      {"comments", {"comments_text", "comments_up", "comments_down", "comments_latest", "comments_summary"}},
      {"special_requests", {"special_text", "special_yes", "special_no"}},
      {"summary",
       {"summary_buildings", "summary_population", "summary_morale", "summary_attraction", "summary_environment",
        "summary_income", "summary_remaining", "summary_elapsed", "summary_rating", "summary_score", "summary_skill",
        "summary_gold", "summary_silver", "summary_bronze", "button_x"}},
      {"mission_failed", {"end_summary", "back2main"}},
      {"mission_complete", {"end_summary", "back2main"}},
      {"treasure", {"treasure_desc", "button_x"}},
      {"cross", {}},
      {"disasters", {"d2", "d7", "d9", "d11", "d12", "d13", "d15", "d17", "button_x"}},
      {"budget",
       {"colony_AS", "colony_mining", "colony_manufacturing", "colony_research", "colony_tourism",
        "colony_public_trans", "colony_public_trans_percent", "colony_sea_trans", "colony_sea_trans_percent",
        "colony_number_tourists", "colony_tourism_buildings", "colony_attraction_value", "colony_expenses"}},
      {"expenses", {"expenses_tax", "expenses_total"}},
      {"loans",
       {"loan_amount", "loan_interest", "loan_total_years", "loan_monthly_payback", "loan_max_amount", "loan_accept",
        "loan_amount_up", "loan_amount_down", "colony_loans"}},
      {"security",
       {"security_prisoners", "security_maxprisoners", "security_prison_total_income", "security_military_total_income",
        "score"}},
      {"status", {"status_morale", "status_attraction", "status_environment", "_total_environment_buildings"}},
      {"help", {}},
  };
  auto add = [&](const std::string& menu, const std::string& name) {
    for (auto& [m, names] : wanted)
      if (m == menu) names.push_back(name);
  };
  for (int i = 0; i < 10; ++i) {
    add("_player", "ls_item_" + std::to_string(i));
    add("load_save", "ls_item_" + std::to_string(i));
  }
  for (const char* skill : {"charm", "smarts", "compassion", "strength", "leadership"}) {
    add("_player", std::string(skill) + "_level");
    for (const char* field : {"_add", "_cost", "_bonus_1", "_bonus_2"})
      add("_player", std::string("character_") + skill + field);
  }
  for (const char* rating : {"m", "a", "e"})
    for (int face = 0; face < 3; ++face) add("ratings", std::string("smiley_") + rating + "_" + std::to_string(face));
  for (const char* rating : {"morale", "attraction", "environment"}) {
    for (const char* colour : {"g", "r"})
      for (int bar = 0; bar < 5; ++bar)
        add("desc", std::string("desc_") + rating + "_" + colour + "_" + std::to_string(bar));
    add("status", std::string("status_total_") + rating);
    for (const char* category : {"operations", "utilities", "production", "environment", "tourism", "security",
                                 "landfill", "landmark", "colony"})
      add("status", std::string("status_") + category + "_" + rating);
  }
  for (int row = 0; row < 5; ++row) {
    add("production", "item_" + std::to_string(row));
    add("production", "storage_" + std::to_string(row));
    for (int market = 0; market < 3; ++market)
      for (const char* field : {"_price_", "_sold_", "_sell_"})
        add("production", "item_" + std::to_string(row) + field + std::to_string(market));
  }
  for (int k = 0; k < 3; ++k)
    for (const char* field : {"loan_amount_%d", "loan_payoff_%d", "loan_amount_due_%d", "loan_monthly_payback_%d",
                              "loan_amount_paid_%d", "loan_paybackall_%d"}) {
      char name[64];
      std::snprintf(name, sizeof name, field, k);
      add("loans", name);
    }
  for (const char* factor : {"colony_ads", "colony_ecology", "colony_nuclear", "expenses_maintenance",
                             "expenses_fireprotection", "expenses_unemployment", "expenses_research"})
    for (const char* end : {"", "_percent", "_down", "_up"}) add("expenses", std::string(factor) + end);
  for (const char* factor : {"security_prison_expense", "security_military_expense"})
    for (const char* end : {"", "_percent", "_down", "_up"}) add("security", std::string(factor) + end);

  for (const auto& [menu, names] : wanted) {
    const Menu* m = menus.Find(menu.c_str());
    ASSERT_NE(m, nullptr) << menu;
    for (const std::string& name : names) EXPECT_NE(m->FindButton(name.c_str()), nullptr) << menu << "/" << name;
  }
  // Only the main menu and the game's bars are shown at the start; the long lists show ten.
  std::vector<std::string> shown;
  for (const Menu* m = menus.head; m != nullptr; m = m->next)
    if (m->state > 0) shown.emplace_back(m->name);
  EXPECT_EQ(shown, (std::vector<std::string>{"_mainmenu", "bar", "ratings", "tools", "view", "r"}));
  EXPECT_EQ(menus.Find("load_save")->visibleRows, 10);
  EXPECT_EQ(menus.Find("_player")->visibleRows, 10);
  EXPECT_STREQ(menus.Find("desc")->texture, "backer1.bmp");
}

TEST_F(DemoLayoutTest, TheBuildMenuHasACategoryForEachGroupAndAButtonForEachType) {
  // The demo's building types: "[ID]" and "[GROUP]" of each block, in the order of the file.
  const std::string buildings = ContentText("buildings.inf");
  TokenReader reader(buildings);
  std::map<int, int> groupOf;
  std::string token;
  int id = -1;
  while (reader.Next(token)) {
    if (token == "[ID]") id = reader.ReadInt();
    if (token == "[GROUP]" && id >= 0) groupOf[id] = reader.ReadInt();
    if (token == "[MODEL_NAME]") {
      reader.Next(token);
      if (token == "b0") groupOf[-id] = 0;  // the landmark: its button is "t0"
    }
  }
  ASSERT_GE(groupOf.size(), 20u);
  const Menu& r = *menus.Find("r");
  for (const auto& [typeId, group] : groupOf) {
    if (typeId < 0) continue;
    const bool landmark = groupOf.count(-typeId) > 0;
    const std::string button = "t" + std::to_string(landmark ? 0 : typeId);
    const std::string category = "mc" + std::to_string(group);
    const Button* t = r.FindButton(button.c_str());
    const Button* c = r.FindButton(category.c_str());
    ASSERT_NE(t, nullptr) << button;
    ASSERT_NE(c, nullptr) << category;
    // Both wait hidden for the build button and the category; the building sits on its
    // category's row.
    EXPECT_EQ(t->state, kButtonHidden) << button;
    EXPECT_EQ(c->state, kButtonHidden) << category;
    EXPECT_FLOAT_EQ(t->y, c->y) << button;
    EXPECT_GT(t->x, c->x + c->w - 1e-6f) << button;
  }
}

// The advisor's message is drawn over everything at a fixed place: the portrait in the top
// left corner (80 x 80 pixels of 800 x 600) and the text across the top from beside it,
// two lines of the 10-point text with its shadow. No element of a game's menu lies under
// it, so that a message never hides a control or a figure.
TEST_F(DemoLayoutTest, NoElementOfTheGamesMenusLiesUnderTheAdvisorsMessage) {
  struct Rect {
    float left, top, right, bottom;
  };
  const Rect message[] = {{0.0f, 0.0f, 0.1f, 0.1333333f}, {0.0f, 0.0f, 1.0f, 0.0666667f}};
  const auto overlaps = [](const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  for (const Menu* m = menus.head; m != nullptr; m = m->next) {
    if (m->name[0] == '_') continue;  // the main menu's screens show no message
    for (const Button* b = m->buttons; b != nullptr; b = b->next) {
      const Rect r{m->x + b->x, m->y + b->y, m->x + b->x + b->w, m->y + b->y + b->h};
      for (const Rect& place : message) EXPECT_FALSE(overlaps(r, place)) << m->name << "/" << b->name;
    }
  }
}

TEST_F(DemoLayoutTest, NoWindowOfAGameCoversTheTooltipLine) {
  // In a game the first menu in draw order that shows tooltips, one always up, draws every
  // tooltip at its own place (and clears it); a window is put on top when it opens, so it is
  // drawn later and must leave the line free: the band of one line of text (13 pixels of an
  // 800 x 600 screen) from the line's start to the screen's right edge.
  const Menu* line = nullptr;
  for (const Menu* m = menus.head; m != nullptr && line == nullptr; m = m->next)
    if (m->name[0] != '_' && m->onByDefault && m->enableTooltipText) line = m;
  ASSERT_NE(line, nullptr);
  const float left = line->x + line->tooltipPos[0], top = line->y + line->tooltipPos[1];
  const float bottom = top + 13.0f / 600.0f;
  EXPECT_GE(top, 0.0f);
  EXPECT_LE(bottom, 1.0f);
  for (const Menu* m = menus.head; m != nullptr; m = m->next) {
    if (m->name[0] == '_' || m->onByDefault) continue;
    const bool covers = m->x + m->w > left && m->y < bottom && m->y + m->h > top + 1e-5f;
    EXPECT_FALSE(covers) << m->name << " reaches down to " << m->y + m->h << ", the line starts at " << top;
  }
}

TEST_F(DemoLayoutTest, EveryElementLiesOnTheScreenInsideItsMenuAndHasAName) {
  constexpr float kSlack = 1e-5f;
  for (const Menu* m = menus.head; m != nullptr; m = m->next) {
    SCOPED_TRACE(m->name);
    EXPECT_STRNE(m->name, "");
    EXPECT_STRNE(m->texture, "");
    EXPECT_GE(m->x, -kSlack);
    EXPECT_GE(m->y, -kSlack);
    EXPECT_LE(m->x + m->w, 1.0f + kSlack);
    EXPECT_LE(m->y + m->h, 1.0f + kSlack);
    std::set<std::string> names;
    for (const Button* b = m->buttons; b != nullptr; b = b->next) {
      EXPECT_TRUE(names.insert(b->name).second) << "two buttons named " << b->name;  // the first would hide the other
      EXPECT_GT(b->w, 0.0f) << b->name;
      EXPECT_GT(b->h, 0.0f) << b->name;
      EXPECT_GE(b->x, -kSlack) << b->name;
      EXPECT_GE(b->y, -kSlack) << b->name;
      if (std::strcmp(m->name, "r") == 0) {
        // The build menu is only its top row: its list hangs below it over the map, which
        // takes the clicks between the list's buttons and wherever the list is closed.
        EXPECT_LE(m->x + b->x + b->w, 1.0f + kSlack) << b->name;
        EXPECT_LE(m->y + b->y + b->h, 1.0f + kSlack) << b->name;
        continue;
      }
      EXPECT_LE(b->x + b->w, m->w + kSlack) << b->name;
      EXPECT_LE(b->y + b->h, m->h + kSlack) << b->name;
    }
  }
  // Written back and read again, the layout is the same (the game rewrites it at every exit).
  const std::string written = WriteMenuLayout(menus);
  MenuList again;
  ASSERT_EQ(ReadMenuLayout(written, again), MenuLayoutRead::kComplete);
  EXPECT_EQ(WriteMenuLayout(again), written);
  EXPECT_EQ(again.Count(), menus.Count());
}

}  // namespace
