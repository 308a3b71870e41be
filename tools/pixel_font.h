// The lettering of the generated interface pictures: a 5 x 7 pixel font of capitals, digits
// and the punctuation the labels use, drawn at a whole-number scale.
#pragma once

#include <cstdint>
#include <string>

// The rows of a character, top row first, five columns each (bit 4 is the left column);
// null for a character the font does not hold. Lower-case letters are drawn as capitals.
const std::uint8_t* GlyphRows(char c);

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Pixels a text takes across at a scale: six columns a character (five and a gap), four
// for a blank, no gap after the last.
int PixelTextWidth(const std::string& text, int scale);
// Whether every character of the text has a glyph.
bool FontHolds(const std::string& text);
