// Inside the panel texts: the helpers their groups share, and the screens' groups
// (ui/screen_text.cpp) that ComposePanelText tries between the colony's and economy's own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "ui/panel_text.h"

struct Modifier;

// The text of one of the fixed printf formats of the panels and its values.
template <typename... Values>
std::string Printed(const char* format, Values... values) {
  char text[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  const int length = std::snprintf(text, sizeof text, format, values...);
#pragma GCC diagnostic pop
  if (length < 0) return {};
  if (static_cast<size_t>(length) < sizeof text) return text;
  // A value that outgrows the buffer (a long name) is printed whole all the same.
  std::string whole(static_cast<size_t>(length) + 1, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  std::snprintf(whole.data(), whole.size(), format, values...);
#pragma GCC diagnostic pop
  whole.resize(static_cast<size_t>(length));
  return whole;
}

// The nearest whole number: a small negative value that rounds to zero shows as "0", not
// printf's "-0".
inline std::string Whole(float value) {
  std::string text = Printed("%.0f", static_cast<double>(value));
  if (text == "-0") text = "0";
  return text;
}
// The 32-bit counts are printed as longs, as the "%ld" of the panels expects.
inline std::string Count(std::int32_t value) { return Printed("%ld", static_cast<long>(value)); }
inline PanelText Text(std::string text, D3DCOLOR colour, bool small = false) {
  return PanelText{std::move(text), colour, small, PanelDraw::kText};
}
inline bool Is(const char* name, const char* field) { return std::strcmp(name, field) == 0; }
// A copy of a fixed-size name (read no further than its field) with every '_' a blank:
// the stored name, which saves and modifiers key on, stays as it is.
inline std::string Blanked(const char* name, size_t field) {
  std::string shown(name, strnlen(name, field));
  for (char& c : shown)
    if (c == '_') c = ' ';
  return shown;
}

// "+5     text\n" per modifier not beginning with '_': the signed value, "%" for a percent
// one, blanks up to the seventh column, the display text.
std::string EffectList(const Modifier* modifiers, std::int32_t count);

// The screens' groups, in the places of the order where they are tried.
enum class ScreenGroup {
  kDescription,           // "desc_*" of the selected building type
  kInfo,                  // "inf_*" of the building under the cursor
  kPersonnelCount,        // "butt_<personnel type>"
  kPersonnelDescription,  // "personnel_desc"
  kStandardPlayer,        // the typed player name
  kResearch,              // "research_*" of the chosen item
  kCharacter,             // "player" and "character_*"
};
std::optional<PanelText> ScreenField(ScreenGroup group, const char* name);
// The last group: the message texts, the missions, the treasure found, the file lists and
// the summary.
class Menu;
std::optional<PanelText> ListAndSummaryField(const char* name, std::int32_t visibleRows, Menu& menu);
