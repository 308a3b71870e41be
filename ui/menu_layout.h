// The layout files of the interface, both data files of the game folder: "menu.txt" lists
// every menu with its buttons (names, rectangles, flags, tooltips) and is written back with
// the menus' current places and order; "button.txt" says which action buttons switch which
// buttons and menus on, and is only read.
//
// "menu.txt" is a stream of keys and values. "[MENU]" starts a menu, "[BUTTON]" the keys
// of a button, which "[BUTTON_END]" makes; the reader keeps one set of current values that
// both kinds of block write, so a block that leaves a key out takes the value the last block
// gave (only the tooltip starts empty in every button). "button.txt" holds
// "[ACTION_BUTTON] name" followed by one "[ENABLE_BUTTON] names [ENABLE_BUTTON_END]" (buttons
// of the action button's menu) or "[ENABLE_MENU] names [ENABLE_MENU_END]" block. Both end at
// "[END]" or at the end of the text; tokens that are no key are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/menu.h"

// The most the layout reader takes, far beyond any screen's worth: a text with more menus,
// a menu with more buttons or more buttons in all is refused whole. Tokens hold 99
// characters (a longer one is read past and counts as empty), names of "button.txt" 63.
struct MenuLayoutLimits {
  static constexpr std::int32_t kMenus = 1000;
  static constexpr std::int32_t kButtonsPerMenu = 10000;
  static constexpr std::int32_t kButtons = 20000;
  static constexpr size_t kTokenSize = 100;
};

enum class MenuLayoutRead {
  kComplete,  // read up to "[END]"
  kCut,       // the text ended first; what it held is kept
  kRefused,   // more menus or buttons than the reader takes: none of the text's are kept
};

// Appends the menus of a "menu.txt" text to the list. Every menu starts as its ON_BY_DEFAULT
// says; building buttons ('t' names in the menu "r") and category buttons ("mc" names)
// start hidden; "load_save" and "_player" show ten list rows.
MenuLayoutRead ReadMenuLayout(std::string_view text, MenuList& menus);
// Gives the elements of the list the enable links of a "button.txt" text. `report` gets a
// line for every name that matches nothing and every element whose ten link slots are
// taken (the link is dropped).
void ReadMenuLinks(std::string_view text, MenuList& menus, const std::function<void(const char* line)>& report);
// The "menu.txt" text of the list: every menu in list order (restored first when
// minimised) with its buttons. Buttons without a name are left out: read back, they would
// take the name, and so the actions, of the button before them.
std::string WriteMenuLayout(MenuList& menus);

// The menus of the game folder's "menu.txt" and the links of its "button.txt", appended to
// the list; without "menu.txt" there are none and "button.txt" is not read. Lines about
// refused texts and dropped links go to the launch log. Ends at RootPath.
void LoadMenus(MenuList& menus);
// Writes "menu.txt" from the list through a temporary file, so a failed write keeps the
// previous layout. Nothing is written for a list that was not read whole (a missing,
// refused or cut-short file, which writing back would lose). 1 when written, else 0.
std::int32_t SaveMenus(MenuList& menus);
