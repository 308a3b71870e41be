/*
 * Turns layout text into the linked list of menus and their buttons, gives those elements their
 * enable links, and turns the list back into text. LoadMenus runs the two reads in a fixed order,
 * because ReadMenuLinks looks names up in a list that ReadMenuLayout must have filled first. It
 * also sets menus.layoutComplete, which SaveMenus demands before it writes. While reading, one
 * CurrentValues lives across the blocks and MakeButton copies it into each button. When a limit is
 * passed, the read takes its own menus out of the list again.
 */
#include "ui/menu_layout.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "app/core/data_file.h"
#include "app/core/logs.h"
#include "app/core/root_path.h"
#include "common/tokens.h"

namespace {

using Token = char[MenuLayoutLimits::kTokenSize];

bool Is(const char* token, const char* key) { return std::strcmp(token, key) == 0; }

// The values the blocks of "menu.txt" write; each block takes what the last one left.
struct CurrentValues {
  Token name = {};
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  std::int32_t clickable = 0;
  std::int32_t onByDefault = 0;
  // Starts at 1, so buttons ahead of the first ENABLE_DATA key get 1; once a key has changed it,
  // the new value stays for the buttons after it.
  std::int32_t enableData = 1;
  char tooltip[kTooltipSize] = {};
};

// Null for an empty list. Reading starts from this menu, so button blocks ahead of the first
// "[MENU]" of a text go to the menu that already ended the list.
Menu* LastMenu(const MenuList& menus) {
  Menu* last = menus.head;
  while (last != nullptr && last->next != nullptr) last = last->next;
  return last;
}

// The button of the block just ended, on the last menu; false past the limits.
bool MakeButton(Menu& menu, const CurrentValues& current, std::int32_t& made) {
  // Checked before the button is made, so a menu takes exactly kButtonsPerMenu buttons and the
  // next one refuses the text.
  if (menu.buttonCount >= MenuLayoutLimits::kButtonsPerMenu || made >= MenuLayoutLimits::kButtons) return false;
  ++made;
  Button* b = menu.AddButton(current.name, current.x, current.y, current.w, current.h);
  // A button that could not be added is passed over and reading goes on; false is kept for the
  // limits, since it makes the caller drop the menus of the text.
  if (b == nullptr) return true;
  b->SetTooltip(current.tooltip);
  b->clickable = current.clickable;
  b->state = current.onByDefault ? kButtonNormal : kButtonHidden;
  b->linkDepth = 0;
  b->onByDefault = current.onByDefault;
  b->enableData = current.enableData;
  // The building buttons of the build menu and the category buttons wait for a category.
  const bool buildingButton = b->name[0] == 't' && std::strcmp(menu.name, "r") == 0;
  const bool categoryButton = std::strncmp(b->name, "mc", 2) == 0;
  // Overrides the state set from ON_BY_DEFAULT but leaves onByDefault as read, so WriteMenuLayout
  // writes the file's own value back. The "mc" prefix counts in every menu, the 't' only in the
  // menu "r".
  if (buildingButton || categoryButton) {
    b->state = kButtonHidden;
    b->linkDepth = 0;
  }
  return true;
}

void ScanPair(TokenReader& reader, float& a, float& b) {
  reader.ScanFloat(a);
  reader.ScanFloat(b);
}

// The elements of the list by name, for the links: the first menu of each name, the first
// button of each name (searching the menus in list order) with its menu, and the first
// button of each name in each menu.
class ElementsByName {
 public:
  // emplace keeps the entry that is already there, which is what makes the first element of a name
  // win. The maps hold plain pointers into the list, so no menu or button may be deleted while
  // this object is in use.
  explicit ElementsByName(const MenuList& menus) {
    for (Menu* m = menus.head; m != nullptr; m = m->next) {
      menus_.emplace(m->name, m);
      for (Button* b = m->buttons; b != nullptr; b = b->next) {
        first_.emplace(b->name, std::pair{m, b});
        inMenu_.emplace(Key(m, b->name), b);
      }
    }
  }
  Menu* FindMenu(const char* name) const {
    const auto found = menus_.find(name);
    return found == menus_.end() ? nullptr : found->second;
  }
  // Also sets `owner`, to null when nothing is found, so a menu from an earlier search does not
  // linger there.
  Button* FindButton(const char* name, Menu*& owner) const {
    const auto found = first_.find(name);
    owner = found == first_.end() ? nullptr : found->second.first;
    return found == first_.end() ? nullptr : found->second.second;
  }
  Button* FindButtonIn(const Menu* menu, const char* name) const {
    const auto found = inMenu_.find(Key(menu, name));
    return found == inMenu_.end() ? nullptr : found->second;
  }

 private:
  // The menu's address in decimal, a slash, then the name: a menu at 4096 with a button "ok" gives
  // "4096/ok". The digits hold no slash, so two different pairs cannot give the same key.
  static std::string Key(const Menu* menu, const char* name) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(menu)) + '/' + name;
  }
  std::unordered_map<std::string, Menu*> menus_;
  std::unordered_map<std::string, std::pair<Menu*, Button*>> first_;
  std::unordered_map<std::string, Button*> inMenu_;
};

// One line about a dropped link: what was not found, and the action button it was for.
void ReportDropped(const std::function<void(const char*)>& report, const char* what, const char* name,
                   const char* action) {
  if (!report) return;
  // snprintf cuts a line that would not fit here.
  char line[MenuLayoutLimits::kTokenSize + kUiNameSize + 96];
  std::snprintf(line, sizeof line, "button.txt: %s \"%s\" for \"%s\": link dropped", what, name, action);
  report(line);
}

}  // namespace

MenuLayoutRead ReadMenuLayout(std::string_view text, MenuList& menus) {
  TokenReader reader(text);
  CurrentValues current;
  Menu* first = nullptr;  // the first menu of this text
  Menu* last = LastMenu(menus);
  std::int32_t added = 0, buttonsMade = 0;
  // menuMode tells where a key goes: in a menu block it sets the menu as well as the current
  // values, in a button block the current values alone.
  bool menuMode = false, refused = false, ended = false;
  Token token;
  while (!refused && reader.Next(token, sizeof token)) {
    if (Is(token, "[END]")) {
      ended = true;
      break;
    }
    if (Is(token, "[MENU]")) {
      if (added >= MenuLayoutLimits::kMenus) {
        refused = true;
        break;
      }
      // The current values are not copied into a new menu; a key its block leaves out keeps what
      // Append gave it.
      Menu* menu = menus.Append();
      if (menu == nullptr) continue;
      ++added;
      if (first == nullptr) first = menu;
      last = menu;
      menuMode = true;
    } else if (Is(token, "[BUTTON]")) {
      menuMode = false;
    } else if (Is(token, "NAME")) {
      reader.ReadWord(current.name, sizeof current.name);
      if (menuMode && last != nullptr) {
        last->SetName(current.name);
        // The row count is not part of the text, so it has to be worked out from the name at each
        // read.
        if (Is(current.name, "load_save") || Is(current.name, "_player")) last->visibleRows = kLongListVisibleRows;
      }
    } else if (Is(token, "TEXTURE")) {
      Token value;
      reader.ReadWord(value, sizeof value);
      if (menuMode && last != nullptr) std::snprintf(last->texture, sizeof last->texture, "%s", value);
    } else if (Is(token, "POSITION")) {
      ScanPair(reader, current.x, current.y);
      if (menuMode && last != nullptr) {
        last->x = current.x;
        last->y = current.y;
      }
    } else if (Is(token, "DIMENSION")) {
      ScanPair(reader, current.w, current.h);
      if (menuMode && last != nullptr) {
        last->w = current.w;
        last->h = current.h;
      }
    } else if (Is(token, "CLICKABLE")) {
      reader.ScanInt(current.clickable);
      if (menuMode && last != nullptr) last->clickable = current.clickable;
    } else if (Is(token, "ON_BY_DEFAULT")) {
      reader.ScanInt(current.onByDefault);
      if (menuMode && last != nullptr) {
        last->onByDefault = last->state = current.onByDefault;
        last->linkDepth = 0;
      }
    } else if (Is(token, "ENABLE_DATA")) {
      reader.ScanInt(current.enableData);
    } else if (Is(token, "TOOLTIP_TEXT_START")) {
      reader.ReadLongText("TOOLTIP_TEXT_END", current.tooltip, sizeof current.tooltip, false);
    } else if (Is(token, "ENABLE_TOOLTIP_TEXT")) {
      // The three tooltip text keys belong to the menu and skip the menuMode test, so they reach
      // the last menu even from inside a button block and leave nothing behind for later blocks.
      std::int32_t value = 0;
      reader.ScanInt(value);
      if (last != nullptr) last->enableTooltipText = value;
    } else if (Is(token, "TOOLTIP_TEXT_POSITION")) {
      float a = 0.0f, b = 0.0f;
      ScanPair(reader, a, b);
      if (last != nullptr) {
        last->tooltipPos[0] = a;
        last->tooltipPos[1] = b;
      }
    } else if (Is(token, "TOOLTIP_TEXT_COLOR")) {
      std::int32_t rgb[3] = {0, 0, 0};
      for (std::int32_t& channel : rgb) reader.ScanInt(channel);
      if (last != nullptr) std::memcpy(last->tooltipColour, rgb, sizeof rgb);
    } else if (Is(token, "[BUTTON_END]")) {
      if (last != nullptr && !MakeButton(*last, current, buttonsMade)) refused = true;
      // Emptied after the button has its copy; otherwise a button without a tooltip would show the
      // one before it.
      current.tooltip[0] = '\0';
    }
  }
  if (!refused) return ended ? MenuLayoutRead::kComplete : MenuLayoutRead::kCut;

  // Refused: the menus of this text go again.
  Menu** link = &menus.head;
  while (*link != nullptr && *link != first) link = &(*link)->next;
  while (*link != nullptr) {
    Menu* gone = *link;
    *link = gone->next;
    // Cleared before the delete, or the popup pointer would lead to freed memory.
    if (ActivePopupMenu == gone) ActivePopupMenu = nullptr;
    delete gone;
  }
  return MenuLayoutRead::kRefused;
}

void ReadMenuLinks(std::string_view text, MenuList& menus, const std::function<void(const char* line)>& report) {
  const ElementsByName elements(menus);
  TokenReader reader(text);
  // Set by "[ACTION_BUTTON]" and used up by the next enable block; null means that the names of a
  // block have nothing to link to.
  Button* action = nullptr;
  Menu* actionMenu = nullptr;
  Token token, name;
  while (reader.Next(token, sizeof token) && !Is(token, "[END]")) {
    if (Is(token, "[ACTION_BUTTON]")) {
      reader.ReadWord(name, sizeof name);
      action = elements.FindButton(name, actionMenu);
      if (action == nullptr) {
        ReportDropped(report, "no action button", name, name);
      } else if (std::strlen(action->name) >= kEnableLinkSize) {
        // The length must stay below kEnableLinkSize to leave room for the ending zero.
        ReportDropped(report, "a name too long for a link", name, name);
        action = nullptr;
      }
    } else if (Is(token, "[ENABLE_BUTTON]")) {
      // The names are read even without an action button, so the reader ends up behind the block
      // and does not take them for keys.
      while (reader.NextListItem("[ENABLE_BUTTON_END]", name, sizeof name)) {
        if (action == nullptr) continue;
        if (Button* target = elements.FindButtonIn(actionMenu, name)) {
          if (!target->AddEnableLink(action->name)) ReportDropped(report, "no free link slot in", name, action->name);
        } else {
          ReportDropped(report, "no button", name, action->name);
        }
      }
      action = nullptr;
    } else if (Is(token, "[ENABLE_MENU]")) {
      while (reader.NextListItem("[ENABLE_MENU_END]", name, sizeof name)) {
        if (action == nullptr) continue;
        // Menus are looked up in the whole list, while the buttons above must be in the action
        // button's own menu.
        if (Menu* target = elements.FindMenu(name)) {
          if (!target->AddEnableLink(action->name)) ReportDropped(report, "no free link slot in", name, action->name);
        } else {
          ReportDropped(report, "no menu", name, action->name);
        }
      }
      action = nullptr;
    }
  }
}

std::string WriteMenuLayout(MenuList& menus) {
  std::string out;
  char line[kUiNameSize + kTooltipSize + 64];
  // Formats one line into the shared buffer and appends it; the values must match the format in
  // number and type.
  auto put = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof line, format, values...);
    out += line;
  };
  for (Menu* m = menus.head; m != nullptr; m = m->next) {
    m->SetMinimized(0);
    out += "[MENU]\n";
    if (m->name[0] != '\0') put("NAME %s\n", m->name);
    if (m->texture[0] != '\0') put("TEXTURE %s\n", m->texture);
    // "%f" writes six decimals, so 0.1234567 is read back as 0.123457.
    put("POSITION %f %f\n", m->x, m->y);
    put("DIMENSION %f %f\n", m->w, m->h);
    put("CLICKABLE %d\n", m->clickable);
    put("ON_BY_DEFAULT %d\n", m->onByDefault);
    put("ENABLE_TOOLTIP_TEXT %d\n", m->enableTooltipText);
    put("TOOLTIP_TEXT_POSITION %f %f\n", m->tooltipPos[0], m->tooltipPos[1]);
    put("TOOLTIP_TEXT_COLOR %d %d %d\n\n", m->tooltipColour[0], m->tooltipColour[1], m->tooltipColour[2]);
    for (Button* b = m->buttons; b != nullptr; b = b->next) {
      if (b->name[0] == '\0') continue;
      out += "[BUTTON]\n";
      put("NAME %s\n", b->name);
      put("POSITION %f %f\n", b->x, b->y);
      put("DIMENSION %f %f\n", b->w, b->h);
      put("CLICKABLE %d\n", b->clickable);
      put("ON_BY_DEFAULT %d\n", b->onByDefault);
      put("ENABLE_DATA %d\n", b->enableData);
      put("TOOLTIP_TEXT_START %s TOOLTIP_TEXT_END\n", b->tooltip);
      out += "[BUTTON_END]\n\n";
    }
  }
  // Without this end mark the next read would report kCut, and SaveMenus would then refuse to
  // write.
  out += "[END]\n";
  return out;
}

void LoadMenus(MenuList& menus) {
  EnterRootFolder();
  std::string text;
  if (!LoadDataFile(nullptr, "menu.txt", "menu.dec", text)) return;
  const MenuLayoutRead read = ReadMenuLayout(text, menus);
  if (read == MenuLayoutRead::kRefused) {
    LaunchLine("menu.txt: more menus or buttons than the game takes; no menus read");
    return;
  }
  // Set before "button.txt" is tried, so missing links do not stop the layout from being saved. A
  // text that holds just "[END]" is read to its end but leaves an empty list, which does not count
  // as complete.
  menus.layoutComplete = read == MenuLayoutRead::kComplete && menus.head != nullptr;
  if (!LoadDataFile(nullptr, "button.txt", "button.dec", text)) return;
  ReadMenuLinks(text, menus, [](const char* line) { LaunchLine(line); });
}

std::int32_t SaveMenus(MenuList& menus) {
  EnterRootFolder();
  if (!menus.layoutComplete || menus.head == nullptr) return 0;
  // The whole text is built before the file is opened.
  const std::string text = WriteMenuLayout(menus);
  DataFileSave save(nullptr, "menu.txt", "menu.dec");
  if (save.File() == nullptr) return 0;
  std::fputs(text.c_str(), save.File());
  return save.Commit() ? 1 : 0;
}
