// What the buttons of the panels that run the colony do: the research window (choosing and
// buying research), the personnel window, the budget sliders, the loan window, the market
// and storage window "production" (selling, automatic selling, its rows' scrolling and
// bookkeeping), the comments log and the special-request popup. Each is one step of the
// menu input for the button it is named after; those that take a name return whether the
// name was theirs.
#pragma once

#include <cstdint>

class Menu;
struct MenuList;

// The research item last chosen in the research window (nothing resets it), and the
// personnel type chosen in the personnel window (-1 none).
extern std::int32_t SelectedResearch;
extern std::int32_t SelectedPersonnel;

// Every modifier of the research item, in order, applied to the whole colony.
void ApplyResearchEffects(std::int32_t research);

// A research item's button "x_r<id>" (at most two digits read): the "research" menu shown
// and put on top, the item of that id chosen (none: the choice stays), every unavailable
// item the colony can now afford and whose first required building works (or names no
// type) made available, every other menu that is not on by default except `clicked`
// hidden.
bool ChooseResearch(const char* buttonName, Menu& clicked, MenuList& menus);
// "research_status": the chosen item bought when it is available: its effects applied and
// its cost paid (the funds are not tested). Nothing for an item bought or unavailable, or a
// choice that names no item.
void BuyChosenResearch();

// "butt_<personnel type>" (any case) in the menu named "personnel" (any case): that type
// chosen.
bool ChoosePersonnel(const Menu& menu, const char* buttonName);

// One step of a held budget slider "<item>_up" / "<item>_down": its factor moved by 0.05,
// held between 0 and 1, and the month's expenses worked out again.
bool StepBudgetSlider(const char* buttonName);

// "loan_accept", "loan_paybackall_<0..2>", "loan_amount_up", "loan_amount_down".
bool RunLoanAction(const char* buttonName);

// One sale step of a held "item_<r>_sell_<m>" (any case) in the menu named "production":
// the good of row listScroll + r sold on market m; a row past the goods sells nothing.
bool SellGoodsRow(const Menu& menu, const char* buttonName);
// A sell button of the market window whose row shows no good (past the goods): it is not
// drawn, so that an empty row offers no sale.
bool IsIdleSellButton(const Menu& menu, const char* buttonName);
// "auto_sell": the automatic monthly sale switched on or off.
void ToggleAutoSell();
// The production window opened: its rows from the first, and the resources' sales on the
// three markets counted from 0.
void OpenProductionWindow(Menu& production);
// The production window closed: a good keeps its row while it has stock (listed), the
// others lose theirs when their stock is gone; the rows from the first again.
void CloseProductionWindow(Menu& production);
// "scroll_up" and "scroll_down" (held): one row, within the goods' rows.
void ScrollGoodsRows(Menu& menu, std::int32_t direction);

// "comments_latest" and "comments_summary": the log in queue order or by pending count,
// from its start; "comments_up" / "comments_down" (held): one line.
bool RunCommentsAction(const char* buttonName);

// "special_yes" (answer 1) and "special_no" (answer -1): the waiting request answered (none
// waiting: no answer), then the popup hidden, the building choice and tool dropped, and
// every menu and button that is not on by default hidden.
bool AnswerSpecialRequest(const char* buttonName, Menu& popup, MenuList& menus);
