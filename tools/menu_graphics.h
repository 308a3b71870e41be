// The pictures of the interface in "menu_graphics", made from the layout itself: every menu's
// background (its TEXTURE), every button's "<name>_off.bmp" and every clickable button's
// "<name>_on.bmp", each as many pixels as its rectangle covers on an 800 x 600 screen. How
// each one looks comes from a look file, one line per element:
//   menu NAME KIND [TITLE]     title, backdrop, window, bar, backer, clear or cross
//   NAME KIND [WORDS]          button LABEL, tab LABEL, label left|center TEXT, toggle,
//                              switch, row, data LABEL, icon SHAPE, smiley MOOD RATING,
//                              medal METAL, bar COLOUR, picture, panel TITLE, heading TEXT
// ('#' starts a comment). A button the look file leaves out is a text field: its picture is
// transparent. Pure black is the colour key of the game's menu textures: it shows as
// transparent, and nothing meant to be seen is drawn in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/texture_synth.h"

// The screen the layout's fractions are turned into pixels on.
constexpr int kMenuScreenWidth = 800;
constexpr int kMenuScreenHeight = 600;

struct MenuImage {
  std::string file;
  int width = 0, height = 0;
  std::string kind;                // of the look file; "field" for a button it leaves out
  std::vector<std::string> words;  // what follows the kind
  bool menu = false;               // a menu's background
  bool on = false;                 // a clickable button's "on" picture
};

// The pictures of a "menu.txt" text with the looks of a look text, one per file name (the
// first element that names a file decides it). `errors` gets a line for each look that is
// unknown or names nothing, each clickable button without a look and each label that does
// not fit its rectangle.
std::vector<MenuImage> PlanMenuImages(std::string_view layout, const std::string& look,
                                      std::vector<std::string>& errors);
// The picture itself.
TextureImage DrawMenuImage(const MenuImage& image);

// The icon shapes and menu kinds the look file may name.
const std::vector<std::string>& MenuIconShapes();
