// Any text as "menu.txt" and as "button.txt": no name, texture, tooltip or link outgrows its
// field, the counts stay within the reader's limits, the menus written back read again to
// the same text, and showing, minimising and hit-testing the menus read stays in bounds.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ui/menu_layout.h"

namespace {

void CheckField(const char* field, size_t capacity) {
  if (std::memchr(field, '\0', capacity) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  MenuList menus;
  if (ReadMenuLayout(text, menus) == MenuLayoutRead::kRefused && menus.head != nullptr) __builtin_trap();
  ReadMenuLinks(text, menus, [](const char* line) { CheckField(line, 1024); });
  if (menus.Count() > MenuLayoutLimits::kMenus) __builtin_trap();
  for (Menu* m = menus.head; m != nullptr; m = m->next) {
    CheckField(m->name, sizeof m->name);
    CheckField(m->texture, sizeof m->texture);
    for (const char* link : m->enableLinks) CheckField(link, kEnableLinkSize);
    if (m->buttonCount > MenuLayoutLimits::kButtonsPerMenu) __builtin_trap();
    std::int32_t counted = 0;
    for (Button* b = m->buttons; b != nullptr; b = b->next, ++counted) {
      CheckField(b->name, sizeof b->name);
      CheckField(b->tooltip, sizeof b->tooltip);
      for (const char* link : b->enableLinks) CheckField(link, kEnableLinkSize);
      if (!std::isfinite(b->x) || !std::isfinite(b->w)) __builtin_trap();
    }
    if (counted != m->buttonCount) __builtin_trap();
  }

  // Written back, the layout reads again whole and writes the same text; with zero bytes in
  // the input (which end a field) after one more round.
  const std::string written = WriteMenuLayout(menus);
  MenuList again, third;
  if (ReadMenuLayout(written, again) != MenuLayoutRead::kComplete) __builtin_trap();
  const std::string settled = WriteMenuLayout(again);
  if (text.find('\0') == std::string_view::npos && settled != written) __builtin_trap();
  if (ReadMenuLayout(settled, third) != MenuLayoutRead::kComplete || WriteMenuLayout(third) != settled)
    __builtin_trap();

  // The interface's own operations on what was read.
  for (Menu* m = menus.head; m != nullptr; m = m->next) {
    m->SetMinimized(1);
    m->HitTest(400, 300, 1, 0);
    m->SetMinimized(0);
    m->GetListRow(3);
  }
  if (menus.head != nullptr) ShowMenu(menus.head, menus);
  return 0;
}
