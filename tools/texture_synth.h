// The procedural textures of the game folder: land, water-surface and caustic frames, the
// small emblems of the data tables and the mouse pointer, made from plain-text recipes
// (content/textures).
//
// A recipe file holds blocks; a block starts with "[name]" and holds "key values" lines
// ('#' starts a comment):
//   files PATTERN [FIRST LAST]  file names; PATTERN holds one "%d" or "%02d" for the number
//   folder NAME                 game-folder sub-folder ("land_graphics" unless given)
//   size N                      width and height in pixels (8 to 1024)
//   style NAME                  sand, silt, rock, gravel, surface, caustic, emblem,
//                               level (a skill level: the file's number in a ring of
//                               ten notches, as many lit), portrait (a speaker's face; eight frames that talk) or
//                               pointer (the mouse cursor: an arrow on the colour key)
//                               glow (a particle or explosion picture on black)
//   palette RRGGBB ...          colour stops from dark to light (at least two)
//   frequency N                 features across the tile (1 to 64)
//   octaves N                   layers of detail (1 to 8)
//   seed N                      varies the pattern; every file adds its number
//   width X                     caustic line width (0.01 to 1)
//   frames N                    loop length of animated styles (FIRST..LAST when absent)
//   shapes NAME ...             emblem symbols by file, in order: gear, flask, shield,
//                               atom, bolt, drop, leaf, star, diver, captain; glow:
//                               spark, bubble, smoke or fireball (grows and dims)
// Every texture tiles without a seam; animated frames loop; the same recipe always gives
// the same pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextureRecipe {
  std::string name;
  std::string pattern;
  int first = 0, last = 0;
  std::string folder = "land_graphics";
  int size = 64;
  std::string style;
  std::vector<std::uint32_t> palette;
  int frequency = 4;
  int octaves = 3;
  unsigned seed = 1;
  double width = 0.1;
  int frames = 0;
  std::vector<std::string> shapes;
};

// Texels as 0xRRGGBB, top row first.
struct TextureImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> texels;
  std::uint32_t At(int x, int y) const { return texels[static_cast<size_t>(y) * width + x]; }
};

// The blocks of a recipe text; a malformed line or block is reported and skipped.
std::vector<TextureRecipe> ParseTextureRecipes(const std::string& text, std::vector<std::string>& errors);
// The file name of number `number` (the pattern with the number put in).
std::string TextureFileName(const TextureRecipe& recipe, int number);
// The picture of number `number` of the recipe (FIRST..LAST).
TextureImage SynthesiseTexture(const TextureRecipe& recipe, int number);
// A 24-bit BMP file of the picture.
std::string TextureBmp(const TextureImage& image);

// Pieces the other generators share (with tools/picture_helpers.h): a colour word
// "RRGGBB", tiling value noise (0..1) over the unit tile, and a colour that is never the
// colour key (pure black).
bool ParseHexColour(const std::string& word, std::uint32_t& colour);
double TileNoise(double u, double v, int frequency, int octaves, std::uint32_t seed);
std::uint32_t NotColourKey(std::uint32_t colour);
