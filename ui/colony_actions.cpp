/*
 * Turns a pressed panel button, given by name, into one step of running the colony: research,
 * personnel, budget, loans, sales, comments or a waiting request. Handlers that recognise buttons
 * compare the name first and return false without changing anything when it is not theirs, so a
 * caller can try them in turn. The research functions share SelectedResearch, which ChooseResearch
 * sets and BuyChosenResearch reads. Both sell-button functions find their good through one helper,
 * so whether a button counts as idle and what it sells always agree.
 */
#include "ui/colony_actions.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "app/core/game_state.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/event_queue.h"
#include "colony/loans.h"
#include "colony/messages.h"
#include "colony/modifiers.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "ui/goods_rows.h"
#include "ui/menu.h"
#include "ui/menu_input.h"

// An index into ResearchTypes, not an item's id. It starts on the first item, which
// BuyChosenResearch takes if nothing was chosen yet and the item is available.
std::int32_t SelectedResearch = 0;
std::int32_t SelectedPersonnel = -1;

namespace {

constexpr float kSliderStep = 0.05f;

bool Is(const char* name, const char* field) { return std::strcmp(name, field) == 0; }

ResearchType* ResearchAt(std::int32_t index) {
  if (ResearchTypes == nullptr || index < 0 || index >= ResearchTypeCount) return nullptr;
  return &ResearchTypes[index];
}

// An unavailable item the colony may take up now: affordable, and its first required
// building (the only one looked at) works somewhere or names no type.
bool MayBecomeAvailable(const ResearchType& item) {
  if (item.basicCost > ColonyState.funds) return false;
  if (item.requiredBuildingCount <= 0 || item.requiredBuildings == nullptr) return true;
  const std::int32_t type = FindBuildingTypeById(item.requiredBuildings[0]);
  return type < 0 || BuildingTypes[type]->activeCount > 0;
}

// Hides a menu the way the panels close: state 0, link depth 0.
void Hide(Menu& menu) {
  menu.state = kMenuHidden;
  menu.linkDepth = 0;
}

}  // namespace

void ApplyResearchEffects(std::int32_t research) {
  const ResearchType* item = ResearchAt(research);
  if (item == nullptr || item->modifiers == nullptr) return;
  for (std::int32_t i = 0; i < item->modifierCount; ++i) ApplyModifierGlobal(item->modifiers[i]);
}

bool ChooseResearch(const char* buttonName, Menu& clicked, MenuList& menus) {
  if (std::strncmp(buttonName, "x_r", 3) != 0) return false;
  // At most two characters go into three zeroed bytes, so the text always ends: "x_r7" gives 7 and
  // "x_r123" gives 12.
  char digits[3] = {};
  std::strncpy(digits, buttonName + 3, 2);
  const std::int32_t id = static_cast<std::int32_t>(std::strtol(digits, nullptr, 10));
  Menu* research = nullptr;
  for (Menu* m = menus.head; m != nullptr; m = m->next) {
    if (research == nullptr && Is(m->name, "research")) {
      research = m;
      m->state = kMenuShown;
      m->linkDepth = 0;
      for (std::int32_t i = 0; i < ResearchTypeCount && ResearchTypes != nullptr; ++i) {
        ResearchType& item = ResearchTypes[i];
        // No break here: the loop must reach every item to raise its state. A state below 0 is
        // unavailable, 0 available and 1 bought.
        if (item.id == id) SelectedResearch = i;
        if (item.state < 0 && MayBecomeAvailable(item)) item.state = 0;
      }
      ActiveMenuId = m->id;
    } else if (!m->onByDefault && m != &clicked) {
      Hide(*m);
    }
  }
  // Left until the loop is done, since putting a menu on top may reorder the list the loop is
  // following.
  if (research != nullptr) ShowMenu(research, menus);
  return true;
}

void BuyChosenResearch() {
  ResearchType* item = ResearchAt(SelectedResearch);
  if (item == nullptr || item->state != 0) return;
  // Once bought, the state is no longer 0, so a further press neither applies the effects nor pays
  // again.
  item->state = 1;
  ApplyResearchEffects(SelectedResearch);
  ColonyState.funds -= item->basicCost;
}

bool ChoosePersonnel(const Menu& menu, const char* buttonName) {
  if (strcasecmp(menu.name, "personnel") != 0 || strncasecmp(buttonName, "butt_", 5) != 0) return false;
  for (std::int32_t i = 0; i < PersonnelTypeCount && PersonnelTypes != nullptr; ++i) {
    if (strcasecmp(buttonName + 5, PersonnelTypes[i].name) == 0) {
      SelectedPersonnel = i;
      return true;
    }
  }
  return false;
}

bool StepBudgetSlider(const char* buttonName) {
  static constexpr struct {
    const char* item;
    SliderFactor factor;
  } kSliders[] = {{"colony_ads", kAdsFactor},
                  {"colony_ecology", kEcologyFactor},
                  {"colony_nuclear", kNuclearFactor},
                  {"expenses_maintenance", kMaintenanceFactor},
                  {"expenses_fireprotection", kFireFactor},
                  {"expenses_unemployment", kUnemploymentFactor},
                  {"expenses_research", kResearchFactor},
                  {"security_prison_expense", kPrisonFactor},
                  {"security_military_expense", kMilitaryFactor}};
  for (const auto& slider : kSliders) {
    const size_t length = std::strlen(slider.item);
    if (std::strncmp(buttonName, slider.item, length) != 0) continue;
    // The rest must be exactly "_up" or "_down"; with another ending the search goes on and the
    // name ends up refused.
    const char* end = buttonName + length;
    float step;
    if (Is(end, "_up")) {
      step = kSliderStep;
    } else if (Is(end, "_down")) {
      step = -kSliderStep;
    } else {
      continue;
    }
    float& factor = Economy.sliderFactors[slider.factor];
    factor += step;
    // 0.98 and a step up give 1.03, held at 1; 0.02 and a step down give -0.03, held at 0.
    if (factor < 0.0f) {
      factor = 0.0f;
    } else if (factor > 1.0f) {
      factor = 1.0f;
    }
    Economy.ComputeExpenses();
    return true;
  }
  return false;
}

bool RunLoanAction(const char* buttonName) {
  if (Is(buttonName, "loan_accept")) {
    AcceptLoanOffer();
  } else if (Is(buttonName, "loan_amount_up")) {
    ChangeLoanOffer(kLoanOfferStep);
  } else if (Is(buttonName, "loan_amount_down")) {
    ChangeLoanOffer(-kLoanOfferStep);
  } else if (std::strncmp(buttonName, "loan_paybackall_", 16) == 0 && buttonName[16] >= '0' &&
             buttonName[16] < '0' + kTakenLoanSlots && buttonName[17] == '\0') {
    // The sixteen matched characters make index 16 readable, and the digit must be the last
    // character: "loan_paybackall_2" pays back slot 2, while "loan_paybackall_12" is refused.
    PayBackLoan(buttonName[16] - '0');
  } else {
    return false;
  }
  return true;
}

namespace {

// The good of the row of the market window's sell button `buttonName` (none past the goods)
// and its market; false when the name is no sell button of a row the window shows.
bool SellButtonRow(const Menu& menu, const char* buttonName, GoodsRow& goods, std::int32_t& market) {
  if (!Is(menu.name, "production")) return false;
  std::int32_t row = 0;
  // The row in the name counts from the top of the window, so it is checked against the visible
  // rows before the scroll is added: scroll 4 and row 2 name the good at position 6.
  if (ParseGoodsField(buttonName, row, market) != GoodsField::kSell || row >= menu.visibleRows) return false;
  goods = GoodsAt(menu.listScroll + row);
  return true;
}

}  // namespace

bool IsIdleSellButton(const Menu& menu, const char* buttonName) {
  GoodsRow goods;
  std::int32_t market = 0;
  return SellButtonRow(menu, buttonName, goods, market) && goods.goods == nullptr;
}

bool SellGoodsRow(const Menu& menu, const char* buttonName) {
  GoodsRow goods;
  std::int32_t market = 0;
  if (!SellButtonRow(menu, buttonName, goods, market)) return false;
  // The name was a sell button's, so the press counts as handled though nothing is sold.
  if (goods.goods == nullptr) return true;
  if (goods.treasure) {
    Economy.SellTreasure(goods.index, market);
  } else {
    Economy.SellResource(goods.index, market);
  }
  return true;
}

void ToggleAutoSell() { Economy.autoSell = Economy.autoSell ? 0 : 1; }

void OpenProductionWindow(Menu& production) {
  production.listScroll = 0;
  for (std::int32_t i = 0; i < Economy.resourceCount && Economy.resources != nullptr; ++i)
    for (float& sold : Economy.resources[i].sold) sold = 0.0f;
}

void CloseProductionWindow(Menu& production) {
  // Sets which goods stay listed, which GoodsAt reads, so row numbers can change here; the scroll
  // goes back to 0 with them.
  ListStockedGoods();
  production.listScroll = 0;
}

// Any direction that is not negative scrolls down. With 12 goods and 10 visible rows the scroll
// stops at 2, when the last good is in the bottom row.
void ScrollGoodsRows(Menu& menu, std::int32_t direction) {
  if (direction < 0) {
    if (menu.listScroll > 0) --menu.listScroll;
  } else if (GoodsRowCount() > menu.listScroll + menu.visibleRows) {
    ++menu.listScroll;
  }
}

bool RunCommentsAction(const char* buttonName) {
  if (Is(buttonName, "comments_latest") || Is(buttonName, "comments_summary")) {
    // Both buttons also go back to the start, since a scroll position in one order need not point
    // at the same line in the other.
    Comments.orderFlag = Is(buttonName, "comments_summary") ? kLogByPendingCount : kLogInQueueOrder;
    Comments.scrollPosition = 0;
  } else if (Is(buttonName, "comments_up")) {
    Comments.Scroll(-1);
  } else if (Is(buttonName, "comments_down")) {
    Comments.Scroll(1);
  } else {
    return false;
  }
  return true;
}

bool AnswerSpecialRequest(const char* buttonName, Menu& popup, MenuList& menus) {
  std::int32_t answer;
  if (Is(buttonName, "special_yes")) {
    answer = 1;
  } else if (Is(buttonName, "special_no")) {
    answer = -1;
  } else {
    return false;
  }
  Requests.AnswerMessage(GameEvents, answer);
  Hide(popup);
  SelectedBuildingType = 0;
  ToolMode = 0;
  ActiveMenuId = -1;
  ActivePopupMenu = nullptr;
  CloseNonDefaultMenusAndButtons(menus);
  return true;
}
