// The panels' actions on the colony: research chosen and bought, personnel chosen, the
// budget sliders, the loans, the production window's sales and rows, the comments log and
// the answers to special requests.
#include <string>
#include <vector>

#include "app/core/game_state.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/loans.h"
#include "colony/messages.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "tests/ui/ui_fixture.h"
#include "ui/colony_actions.h"
#include "ui/goods_rows.h"
#include "ui/menu_actions.h"
#include "ui/panel_text.h"

namespace {

constexpr const char* kTypes =
    "[OBJECT_START] [ID] 10 [MODEL_NAME] lab [COST] 100 "
    "[OBJECT_START] [ID] 11 [MODEL_NAME] dock [COST] 100 [END]";

// Item 0 (id 3) needs a lab (only the first required building counts), item 1 (id 7) needs
// nothing, item 2 (id 8) needs a type that does not exist.
constexpr const char* kResearch =
    "[RESEARCH_TYPE] Deep_drills [RESEARCH_ID] 3 [BASIC_COST] 1000 [REQUIRED_BUILDINGS] 10 99 -1 "
    "[MODIFIER] Funds 500 0 -1 "
    "[RESEARCH_TYPE] Kelp_farms [RESEARCH_ID] 7 [BASIC_COST] 1001 "
    "[RESEARCH_TYPE] Sonar [RESEARCH_ID] 8 [BASIC_COST] 10 [REQUIRED_BUILDINGS] 42 -1";

class ColonyActionsTest : public ColonyPanelTest {
 protected:
  void SetUp() override {
    ColonyPanelTest::SetUp();
    ASSERT_EQ(ReadBuildingTypes(kTypes, DisasterNames{}, nullptr), BuildingReadResult::kComplete);
    ReadResearchTypes(kResearch);
    ASSERT_EQ(ResearchTypeCount, 3);
    for (std::int32_t i = 0; i < ResearchTypeCount; ++i) ResearchTypes[i].state = -1;
    ReadPersonnelTypes("[PERSONEL_TYPE] [BEGIN] Engineers [PERSONEL_TYPE] [BEGIN] Divers [END]");
    ReadResourceTypes("[RESOURCE] Nodules 1 40.0 [RESOURCE] Sand 1 65.0 [END]", Economy);
    ReadTreasureTypes("[TREASURE] bell Bronze_bell 800.0 [END]", Economy);
  }
  void TearDown() override {
    Requests.Clear();
    Comments.Clear();
    ColonyPanelTest::TearDown();
  }
};

TEST_F(ColonyActionsTest, ResearchButtonsRefreshAvailabilityAndChoose) {
  Menu& bar = AddMenu("bar");
  bar.onByDefault = 1;
  Menu& list = AddMenu("research_list");
  Menu& research = AddMenu("research");
  research.state = kMenuHidden;
  Menu& other = AddMenu("budget");
  ColonyState.funds = 1000.0f;
  BuildingTypes[0]->placedCount = 1;  // a lab placed, not yet working

  ASSERT_TRUE(ChooseResearch("x_r7", list, menus));
  EXPECT_EQ(SelectedResearch, 1);
  EXPECT_EQ(research.state, kMenuShown);
  EXPECT_EQ(ActiveMenuId, research.id);
  Menu* top = menus.head;
  while (top->next != nullptr) top = top->next;
  EXPECT_EQ(top, &research);            // put on top
  EXPECT_EQ(other.state, kMenuHidden);  // another popup closes
  EXPECT_EQ(list.state, kMenuShown);    // the clicked menu stays
  EXPECT_EQ(bar.state, kMenuShown);
  // Cost exactly the funds but its lab does not work; one more than the funds; a required
  // type that does not exist counts as none.
  EXPECT_EQ(ResearchTypes[0].state, -1);
  EXPECT_EQ(ResearchTypes[1].state, -1);
  EXPECT_EQ(ResearchTypes[2].state, 0);

  // The lab works (its second required building is still missing); a button whose number
  // names no item keeps the choice.
  BuildingTypes[0]->activeCount = 1;
  ASSERT_TRUE(ChooseResearch("x_r55", list, menus));
  EXPECT_EQ(SelectedResearch, 1);
  EXPECT_EQ(ResearchTypes[0].state, 0);
  EXPECT_EQ(ResearchTypes[1].state, -1);
  ColonyState.funds = 1001.0f;
  ASSERT_TRUE(ChooseResearch("x_r3", list, menus));
  EXPECT_EQ(SelectedResearch, 0);
  EXPECT_EQ(ResearchTypes[1].state, 0);
  EXPECT_FALSE(ChooseResearch("research_status", list, menus));
}

TEST_F(ColonyActionsTest, BuyingResearchOnlyOnceAndOnlyWhenAvailable) {
  struct Case {
    std::int32_t selected;
    std::int32_t state;
    std::int32_t stateAfter;
    float fundsAfter;
  };
  // From 2000 funds: item 0 costs 1000 and adds 500 when bought.
  const Case cases[] = {
      {0, 0, 1, 1500.0f}, {0, 1, 1, 2000.0f}, {0, -1, -1, 2000.0f}, {5, 0, 0, 2000.0f}, {-1, 0, 0, 2000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << " " << c.state);
    ColonyState.funds = 2000.0f;
    ResearchTypes[0].state = c.state;
    SelectedResearch = c.selected;
    BuyChosenResearch();
    EXPECT_EQ(ResearchTypes[0].state, c.stateAfter);
    EXPECT_FLOAT_EQ(ColonyState.funds, c.fundsAfter);
  }
  // No research table at all: nothing is touched.
  FreeResearchTypes();
  SelectedResearch = 0;
  ColonyState.funds = 2000.0f;
  BuyChosenResearch();
  EXPECT_FLOAT_EQ(ColonyState.funds, 2000.0f);
}

TEST_F(ColonyActionsTest, PersonnelChosenByNameInThePersonnelWindowOnly) {
  Menu& personnel = AddMenu("Personnel");
  Menu& other = AddMenu("budget");
  EXPECT_FALSE(ChoosePersonnel(other, "butt_divers"));
  EXPECT_EQ(SelectedPersonnel, -1);
  EXPECT_TRUE(ChoosePersonnel(personnel, "BUTT_divers"));
  EXPECT_EQ(SelectedPersonnel, 1);
  EXPECT_FALSE(ChoosePersonnel(personnel, "butt_cooks"));
  EXPECT_EQ(SelectedPersonnel, 1);
}

TEST_F(ColonyActionsTest, SlidersStepWithinTheirBounds) {
  // From 0.7, six steps up reach 1 and it stays there; every slider has its own factor.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(StepBudgetSlider("colony_ads_up"));
  EXPECT_FLOAT_EQ(Economy.sliderFactors[kAdsFactor], 1.0f);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(StepBudgetSlider("security_military_expense_down"));
  EXPECT_FLOAT_EQ(Economy.sliderFactors[kMilitaryFactor], 0.0f);
  ASSERT_TRUE(StepBudgetSlider("expenses_research_down"));
  EXPECT_NEAR(Economy.sliderFactors[kResearchFactor], 0.65f, 1e-6f);
  EXPECT_FLOAT_EQ(Economy.sliderFactors[kPrisonFactor], kStartingFactor);
  EXPECT_FALSE(StepBudgetSlider("colony_ads"));
  EXPECT_FALSE(StepBudgetSlider("colony_ads_upward"));
}

TEST_F(ColonyActionsTest, LoanButtonsTakeChangeAndRepay) {
  ColonyState.funds = 0.0f;
  LoanSlot& offer = ColonyState.loanTable->slots[kOfferSlot];
  ASSERT_TRUE(RunLoanAction("loan_amount_up"));
  EXPECT_FLOAT_EQ(offer.amount, 60000.0f);
  ASSERT_TRUE(RunLoanAction("loan_amount_down"));
  ASSERT_TRUE(RunLoanAction("loan_amount_down"));
  EXPECT_FLOAT_EQ(offer.amount, 40000.0f);
  ASSERT_TRUE(RunLoanAction("loan_accept"));
  EXPECT_EQ(ColonyState.loanTable->slots[0].active, 1);
  EXPECT_FLOAT_EQ(ColonyState.funds, 40000.0f);
  EXPECT_FALSE(RunLoanAction("loan_paybackall_3"));
  EXPECT_FALSE(RunLoanAction("loan_paybackall_"));
  ASSERT_TRUE(RunLoanAction("loan_paybackall_0"));
  EXPECT_EQ(ColonyState.loanTable->slots[0].active, 0);
}

TEST_F(ColonyActionsTest, SellingARowUntilItsStockIsGone) {
  // Nodules (no stock, not listed), Sand (5) and the bell (1): row 0 is Sand, row 1 the bell.
  Economy.resources[1].stock = 5.0f;
  Economy.treasures[0].stock = 1.0f;
  Menu& production = AddMenu("production");
  ColonyState.funds = 0.0f;
  ASSERT_EQ(GoodsRowCount(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SellGoodsRow(production, "ITEM_1_sell_2"));
  EXPECT_FLOAT_EQ(Economy.treasures[0].stock, 0.0f);
  EXPECT_FLOAT_EQ(ColonyState.funds, Economy.treasures[0].prices[2]);
  EXPECT_FLOAT_EQ(Economy.resources[1].stock, 5.0f);
  // The row's text and its sale name the same good.
  Button& name = *production.AddButton("item_0", 0, 0, 0.1f, 0.1f);
  EXPECT_EQ(ComposePanelText(name, production.visibleRows, production.listScroll, production)->text, "Sand");
  EXPECT_TRUE(SellGoodsRow(production, "item_0_sell_0"));
  EXPECT_FLOAT_EQ(Economy.resources[1].stock, 0.0f);
  // Past the rows, another market or another window: no sale.
  EXPECT_TRUE(SellGoodsRow(production, "item_4_sell_0"));
  EXPECT_FALSE(SellGoodsRow(production, "item_0_sell_3"));
  EXPECT_FALSE(SellGoodsRow(production, "item_9_sell_0"));  // past the visible rows
  Menu& other = AddMenu("market");
  EXPECT_FALSE(SellGoodsRow(other, "item_0_sell_0"));
}

TEST_F(ColonyActionsTest, TheMarketWindowDrawsSellButtonsOnlyOnRowsThatShowAGood) {
  // Sand (5) and the bell (1) fill rows 0 and 1 of three; row 2 is empty.
  Economy.resources[1].stock = 5.0f;
  Economy.treasures[0].stock = 1.0f;
  struct Case {
    const char* window;
    std::int32_t scroll;
    std::vector<const char*> drawn;
  };
  const Case cases[] = {
      {"production", 0, {"item_0_sell_0", "item_1_sell_2", "auto_sell"}},
      {"production", 1, {"item_0_sell_0", "auto_sell"}},  // the bell at row 0, nothing below
      {"market", 0, {"item_0_sell_0", "item_1_sell_2", "item_2_sell_1", "auto_sell"}},  // no goods rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " scrolled " + std::to_string(c.scroll));
    Menu& window = AddMenu(c.window);
    window.visibleRows = 3;
    window.listScroll = c.scroll;
    std::vector<Button*> buttons;
    for (const char* name : {"item_0_sell_0", "item_1_sell_2", "item_2_sell_1", "auto_sell"}) {
      AddImage(std::string(name) + "_off.bmp");
      buttons.push_back(window.AddButton(name, 0.0f, 0.0f, 0.1f, 0.1f));
      buttons.back()->enableData = 0;
    }
    graphics.draws.clear();
    window.Draw(device, nullptr, nullptr);
    // The background, then one quad per drawn button, each with its own image.
    std::vector<std::string> drawn;
    for (size_t i = 1; i < graphics.draws.size(); ++i)
      for (Button* b : buttons)
        if (graphics.draws[i].state.textures[0] == UiTextureAt(b->offTextureIndex)) drawn.emplace_back(b->name);
    EXPECT_EQ(drawn, std::vector<std::string>(c.drawn.begin(), c.drawn.end()));
    window.state = kMenuHidden;
  }
}

TEST_F(ColonyActionsTest, ProductionWindowRowsAcrossOpeningAndClosing) {
  Menu& production = AddMenu("production");
  production.visibleRows = 1;
  Economy.resources[0].stock = 3.0f;
  Economy.resources[1].stock = 2.0f;
  Economy.resources[0].sold[1] = 400.0f;
  production.listScroll = 4;
  OpenProductionWindow(production);
  EXPECT_EQ(production.listScroll, 0);
  EXPECT_FLOAT_EQ(Economy.resources[0].sold[1], 0.0f);

  ScrollGoodsRows(production, -1);
  EXPECT_EQ(production.listScroll, 0);
  ScrollGoodsRows(production, 1);
  EXPECT_EQ(production.listScroll, 1);
  ScrollGoodsRows(production, 1);  // two rows, one shown: no further
  EXPECT_EQ(production.listScroll, 1);

  // Nodules had stock at the closing: sold out, it keeps its row until the next closing;
  // Sand was never listed and leaves the rows at once.
  CloseProductionWindow(production);
  EXPECT_EQ(production.listScroll, 0);
  Economy.resources[0].stock = 0.0f;
  EXPECT_EQ(GoodsRowCount(), 2);
  Economy.resources[1].listed = 0;
  Economy.resources[1].stock = 0.0f;
  Economy.resources[1].listed = 1;  // as a draw of its row would
  CloseProductionWindow(production);
  EXPECT_EQ(GoodsRowCount(), 0);

  ToggleAutoSell();
  EXPECT_EQ(Economy.autoSell, 1);
  ToggleAutoSell();
  EXPECT_EQ(Economy.autoSell, 0);
}

TEST_F(ColonyActionsTest, CommentsOrderAndScrolling) {
  Comments.scrollPosition = 3;
  ASSERT_TRUE(RunCommentsAction("comments_summary"));
  EXPECT_EQ(Comments.orderFlag, kLogByPendingCount);
  EXPECT_EQ(Comments.scrollPosition, 0);
  Comments.scrollPosition = 2;
  ASSERT_TRUE(RunCommentsAction("comments_latest"));
  EXPECT_EQ(Comments.orderFlag, kLogInQueueOrder);
  EXPECT_EQ(Comments.scrollPosition, 0);
  ASSERT_TRUE(RunCommentsAction("comments_up"));
  EXPECT_EQ(Comments.scrollPosition, 0);  // not before the start
  EXPECT_FALSE(RunCommentsAction("comments"));
}

TEST_F(ColonyActionsTest, AnswersCloseThePopupEvenWithNoRequestWaiting) {
  Menu& bar = AddMenu("bar");
  bar.onByDefault = 1;
  Button& fixed = AddButton(bar, "build", 0, 0, 0.1f, 0.1f, true);
  Button& extra = AddButton(bar, "extra", 0, 0, 0.1f, 0.1f, false);
  extra.state = kButtonNormal;
  extra.linkDepth = 2;
  Menu& window = AddMenu("budget");
  Menu& popup = AddMenu("special_requests");
  popup.onByDefault = 1;  // hidden even so
  ActivePopupMenu = &popup;
  SelectedBuildingType = 4;
  ToolMode = 2;
  Requests.Clear();  // no request waits
  ASSERT_TRUE(AnswerSpecialRequest("special_no", popup, menus));
  EXPECT_EQ(popup.state, kMenuHidden);
  EXPECT_EQ(window.state, kMenuHidden);
  EXPECT_EQ(bar.state, kMenuShown);
  EXPECT_EQ(fixed.state, kButtonNormal);
  EXPECT_EQ(extra.state, kButtonHidden);
  EXPECT_EQ(extra.linkDepth, 0);
  EXPECT_EQ(SelectedBuildingType, 0);
  EXPECT_EQ(ToolMode, 0);
  EXPECT_EQ(ActiveMenuId, -1);
  EXPECT_EQ(ActivePopupMenu, nullptr);
  EXPECT_FALSE(AnswerSpecialRequest("special_maybe", popup, menus));
}

TEST_F(ColonyActionsTest, TheButtonsReachTheirActionsThroughTheMenuInputsTables) {
  Menu& production = AddMenu("production");
  Economy.resources[1].stock = 500.0f;
  ColonyState.funds = 0.0f;
  const auto click = [&](const char* name) {
    Button& b = AddButton(production, name, 0, 0, 0.1f, 0.1f);
    RunClickedAction(production, b, menus);
  };
  const auto repeat = [&](const char* name) {
    Button& b = AddButton(production, name, 0, 0, 0.1f, 0.1f);
    RunRepeatedAction(production, b, menus);
  };
  click("auto_sell");
  EXPECT_EQ(Economy.autoSell, 1);
  ResearchTypes[1].state = 0;
  SelectedResearch = 1;
  ColonyState.funds = 2000.0f;
  click("research_status");
  EXPECT_EQ(ResearchTypes[1].state, 1);
  EXPECT_FLOAT_EQ(ColonyState.funds, 999.0f);
  click("loan_amount_up");
  EXPECT_FLOAT_EQ(ColonyState.loanTable->slots[kOfferSlot].amount, 60000.0f);
  click("comments_summary");
  EXPECT_EQ(Comments.orderFlag, kLogByPendingCount);
  repeat("colony_ecology_down");
  EXPECT_NEAR(Economy.sliderFactors[kEcologyFactor], 0.65f, 1e-6f);
  repeat("item_0_sell_1");
  EXPECT_FLOAT_EQ(Economy.resources[1].stock, 300.0f);
}

}  // namespace
