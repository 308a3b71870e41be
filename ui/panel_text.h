// The data texts of the panels: which text, colour and font a button with ENABLE_DATA shows
// is decided by its name alone, through ordered groups of fields (the first field whose name
// matches decides; a field whose condition fails, and a name no field knows, show nothing).
// Texts are made anew at every draw from the current figures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/d3d8.h"

class BitmapFont;
class Button;
class Menu;

// Text colours of the panels (ARGB, always opaque).
constexpr D3DCOLOR kPanelFigure = 0xFFC8C8DCu;     // the status bar's figures
constexpr D3DCOLOR kPanelDeficit = 0xFFFF1414u;    // a shortage
constexpr D3DCOLOR kPanelMoney = 0xFF14FF19u;      // amounts, options, loans, security
constexpr D3DCOLOR kPanelStatistic = 0xFFC8C8FFu;  // storage, category totals, rates
constexpr D3DCOLOR kPanelMarket = 0xFFFF1919u;     // prices and sales of a goods row
constexpr D3DCOLOR kPanelGoodsName = 0xFF19FF19u;  // a goods row's name

// How a field is drawn: its text, or the comments log or the waiting request, which draw
// their own lines at the field's place with the normal font.
enum class PanelDraw { kText, kCommentsLog, kRequestText };

struct PanelText {
  std::string text;
  D3DCOLOR colour = 0;
  bool small = false;  // drawn with the small font
  PanelDraw draw = PanelDraw::kText;
};

// The text the button's name stands for now; nothing for a field whose condition fails or a
// name no field knows. Showing a goods row marks its resource or treasure as listed.
std::optional<PanelText> ComposePanelText(const Button& button, std::int32_t visibleRows, std::int32_t listScroll,
                                          Menu& menu);

// The colour of a slider's factor: red falls and green rises with it, blue 50.
D3DCOLOR SliderGradient(float factor);
// "January 0" .. "December 0", "January 1", ... of a colony day (30-day months, 360-day
// years).
std::string MonthAndYear(float day);

// Where the panel texts are written: the font's DrawText unless replaced (the tests record
// the calls instead).
using PanelTextWriter = void (*)(BitmapFont* font, float x, float y, D3DCOLOR colour, const char* text);
extern PanelTextWriter WritePanelText;
