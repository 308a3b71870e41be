// The texture generator: its recipe format, the demo recipes' file sets, seamless tiles,
// looping frames, caustics on mid grey, emblems on the colour key, and BMP files the
// game's reader takes.
#include "tools/texture_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/image/image.h"

namespace {

int Channel(std::uint32_t texel, int shift) { return static_cast<int>((texel >> shift) & 0xFF); }
int Difference(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift : {16, 8, 0}) sum += std::abs(Channel(a, shift) - Channel(b, shift));
  return sum;
}
double MeanDifference(const TextureImage& a, const TextureImage& b) {
  double sum = 0;
  for (size_t i = 0; i < a.texels.size(); ++i) sum += Difference(a.texels[i], b.texels[i]);
  return sum / static_cast<double>(a.texels.size());
}

// The demo recipes of content/textures, in file-name order.
std::vector<TextureRecipe> DemoRecipes() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(BRINEMOOR_SOURCE_DIR "/content/textures"))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<TextureRecipe> all;
  for (const auto& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    for (const TextureRecipe& r : ParseTextureRecipes(text.str(), errors)) all.push_back(r);
    EXPECT_TRUE(errors.empty()) << file << ": " << (errors.empty() ? "" : errors[0]);
  }
  return all;
}

const TextureRecipe& Named(const std::vector<TextureRecipe>& recipes, const std::string& name) {
  for (const TextureRecipe& r : recipes)
    if (r.name == name) return r;
  static TextureRecipe none;
  ADD_FAILURE() << "no recipe " << name;
  return none;
}

TEST(TextureRecipes, AWellFormedBlockIsReadWithEveryValue) {
  std::vector<std::string> errors;
  const auto recipes = ParseTextureRecipes(
      "# a comment\n[kelp]\nfiles k%02d.bmp 3 9   # trailing comment\nfolder scene_graphics\nsize 32\n"
      "style silt\npalette 000000 FFffFF 102030\nfrequency 6\noctaves 2\nseed 9\nwidth 0.2\nframes 12\n"
      "shapes star gear\n",
      errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(recipes.size(), 1u);
  const TextureRecipe& r = recipes[0];
  EXPECT_EQ(r.name, "kelp");
  EXPECT_EQ(r.pattern, "k%02d.bmp");
  EXPECT_EQ(r.first, 3);
  EXPECT_EQ(r.last, 9);
  EXPECT_EQ(r.folder, "scene_graphics");
  EXPECT_EQ(r.size, 32);
  EXPECT_EQ(r.palette, (std::vector<std::uint32_t>{0x000000, 0xFFFFFF, 0x102030}));
  EXPECT_EQ(r.frequency, 6);
  EXPECT_EQ(r.octaves, 2);
  EXPECT_EQ(r.seed, 9u);
  EXPECT_DOUBLE_EQ(r.width, 0.2);
  EXPECT_EQ(r.frames, 12);
  EXPECT_EQ(r.shapes, (std::vector<std::string>{"star", "gear"}));
  EXPECT_EQ(TextureFileName(r, 4), "k04.bmp");
  EXPECT_EQ(TextureFileName(r, 12), "k12.bmp");
}

TEST(TextureRecipes, MalformedBlocksAreReportedAndSkipped) {
  const std::string good = "files a%d.bmp 1 2\nsize 16\nstyle sand\npalette 101010 202020\n";
  const std::map<std::string, std::string> broken = {
      {"unknown key", "colour red\n"},
      {"bad colour", "palette 1234 202020\n"},
      {"one colour", "palette 101010\n"},
      {"two conversions", "files a%d%d.bmp 1 2\n"},
      {"a conversion other than a number", "files a%s.bmp 1 2\n"},
      {"a path", "files ../a%d.bmp 1 2\n"},
      {"a folder outside", "folder ../etc\n"},
      {"unknown style", "style lava\n"},
      {"too small", "size 4\n"},
      {"reversed range", "files a%d.bmp 5 2\n"},
      {"several files without a number", "files a.bmp 1 3\n"},
      {"no number", "size big\n"},
  };
  for (const auto& [why, line] : broken) {
    std::vector<std::string> errors;
    const auto recipes = ParseTextureRecipes("[x]\n" + good + line + "[y]\n" + good, errors);
    EXPECT_FALSE(errors.empty()) << why;
    ASSERT_EQ(recipes.size(), 1u) << why;
    EXPECT_EQ(recipes[0].name, "y") << why;
  }
  std::vector<std::string> errors;
  EXPECT_TRUE(ParseTextureRecipes("size 3\n", errors).empty());
  EXPECT_EQ(errors.size(), 1u);
}

TEST(TextureRecipes, TheDemoRecipesMakeEveryFileTheGameLoads) {
  std::map<std::string, std::set<std::string>> files;
  for (const TextureRecipe& r : DemoRecipes()) {
    for (int n = r.first; n <= r.last; ++n) files[r.folder].insert(TextureFileName(r, n));
  }
  std::set<std::string> land;
  char name[32];
  // The default names, and the two missions' sets of their own.
  for (const std::string prefix : {"", "reef_", "trench_"}) {
    for (int i = 1; i <= 17; ++i) land.insert(prefix + std::to_string(i) + ".bmp");
    for (int i = 0; i <= 12; ++i) land.insert(prefix + (prefix.empty() ? "" : "wave") + std::to_string(i) + ".bmp");
    for (int i = 0; i <= 31; ++i) {
      std::snprintf(name, sizeof name, "%02d.bmp", i);
      land.insert(prefix + (prefix.empty() ? "" : "c") + name);
    }
  }
  EXPECT_EQ(files["land_graphics"], land);
  std::set<std::string> pictures = {"Engineers.bmp",       "Scientists.bmp",      "Guards.bmp",
                                    "character_pic_1.bmp", "character_pic_2.bmp", "mouse.bmp"};
  for (int i = 1; i <= 5; ++i) pictures.insert("x_r" + std::to_string(i) + "_p.bmp");
  // The captain screen's ten skill levels.
  for (int i = 1; i <= 10; ++i) pictures.insert("level_" + std::to_string(i) + ".bmp");
  // The advisor's portrait: the eight frames the messages load for her.
  for (int i = 0; i < 8; ++i) pictures.insert("Maren_" + std::to_string(i) + ".bmp");
  EXPECT_EQ(files["other_graphics"], pictures);
  // The particles' frames, the emitters' of the demo's terrain objects, the explosions'.
  std::set<std::string> scene = {"spark_0.bmp",       "bubble2_0.bmp",     "smoke_0.bmp",      "bubble_0.bmp",
                                 "vent_bubble_0.bmp", "vent_bubble_1.bmp", "wreck_smoke_0.bmp"};
  for (int i = 0; i <= 9; ++i) scene.insert("shine_" + std::to_string(i) + ".bmp");
  for (int i = 0; i <= 19; ++i) scene.insert("ex_" + std::to_string(i) + ".bmp");
  for (int i = 0; i <= 11; ++i) scene.insert("airex_" + std::to_string(i) + ".bmp");
  EXPECT_EQ(files["scene_graphics"], scene);
  EXPECT_EQ(files.size(), 3u);
}

TEST(TextureRecipes, APortraitTalksOnAPlateThatIsTransparentAround) {
  std::vector<std::string> errors;
  const std::vector<TextureRecipe> recipes = ParseTextureRecipes(
      "[p]\nfiles P_%d.bmp 0 7\nfolder other_graphics\nsize 64\nstyle portrait\n"
      "palette 0a2a3c 1e5a70 d9a988 3a2418 1f6f78 1a0e0a\n",
      errors);
  ASSERT_EQ(recipes.size(), 1u) << (errors.empty() ? "" : errors[0]);
  std::set<std::vector<std::uint32_t>> distinct;
  for (int frame = 0; frame < 8; ++frame) {
    const TextureImage image = SynthesiseTexture(recipes[0], frame);
    // The corners are the colour key; the plate holds no pure black.
    EXPECT_EQ(image.At(0, 0), 0u);
    EXPECT_EQ(image.At(63, 63), 0u);
    for (int y = 8; y < 56; ++y) EXPECT_NE(image.At(32, y), 0u);
    distinct.insert(image.texels);
  }
  // Each frame moves the mouth or the eyes: no two alike but the shut-mouth pair.
  EXPECT_GE(distinct.size(), 7u);
}

TEST(TextureRecipes, UnderTheDefaultNamesTheLandTexturesAreWrittenLast) {
  // Land "10.bmp" .. "17.bmp" share their names with caustic frames: the land must win.
  const auto recipes = DemoRecipes();
  std::map<std::string, std::string> lastWriter;
  for (const TextureRecipe& r : recipes) {
    if (r.folder != "land_graphics") continue;
    for (int n = r.first; n <= r.last; ++n) lastWriter[TextureFileName(r, n)] = r.style;
  }
  for (int i = 1; i <= 17; ++i) EXPECT_NE(lastWriter[std::to_string(i) + ".bmp"], "caustic") << i;
  EXPECT_EQ(lastWriter["0.bmp"], "surface");
  EXPECT_EQ(lastWriter["09.bmp"], "caustic");
}

TEST(TextureSynthesis, TilesHaveNoSeamAndFilesReadBack) {
  for (const TextureRecipe& r : DemoRecipes()) {
    if (r.style == "emblem" || r.style == "pointer" || r.style == "glow") continue;
    const TextureImage image = SynthesiseTexture(r, r.first);
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(r.size == 64 || r.size == 128);
    ASSERT_EQ(image.width, r.size);
    // Across the wrapped edges the picture changes no more than across the inner column
    // and row boundaries that change most (a seam would stand out above them all).
    const int n = r.size;
    auto columnStep = [&](int a, int b) {
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += Difference(image.At(a, i), image.At(b, i));
      return sum;
    };
    auto rowStep = [&](int a, int b) {
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += Difference(image.At(i, a), image.At(i, b));
      return sum;
    };
    double columnMost = 0, rowMost = 0;
    for (int k = 0; k + 1 < n; ++k) {
      columnMost = std::max(columnMost, columnStep(k, k + 1));
      rowMost = std::max(rowMost, rowStep(k, k + 1));
    }
    EXPECT_LE(columnStep(n - 1, 0), 1.1 * columnMost);
    EXPECT_LE(rowStep(n - 1, 0), 1.1 * rowMost);

    const std::string bmp = TextureBmp(image);
    DecodedImage decoded;
    ASSERT_EQ(DecodeImage(bmp.data(), bmp.size(), decoded), ImageStatus::Ok);
    ASSERT_EQ(decoded.width, static_cast<unsigned>(n));
    EXPECT_EQ(decoded.At(3, 5) & 0xFFFFFF, image.At(3, 5));
  }
}

// Particle and explosion pictures stand on the colour key: black at the corners, lit at
// the centre (never the key there); an explosion dims frame by frame.
TEST(TextureSynthesis, GlowPicturesAreLitInTheMiddleOfTheColourKey) {
  int glows = 0;
  for (const TextureRecipe& r : DemoRecipes()) {
    if (r.style != "glow") continue;
    SCOPED_TRACE(r.name);
    ++glows;
    const TextureImage image = SynthesiseTexture(r, r.first);
    const int n = r.size;
    for (const auto& [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}}) EXPECT_EQ(image.At(x, y), 0u);
    const bool bubble = !r.shapes.empty() && r.shapes.front() == "bubble";
    // A bubble is lit on its ring, the others at their centre.
    const std::uint32_t lit = bubble ? image.At(n / 2, n / 2 - n * 38 / 100) : image.At(n / 2, n / 2);
    EXPECT_NE(lit, 0u);
  }
  EXPECT_GE(glows, 4);
  const auto recipes = DemoRecipes();
  const TextureRecipe& ex = Named(recipes, "explosion");
  auto brightness = [&](int frame) {
    const TextureImage image = SynthesiseTexture(ex, frame);
    std::uint32_t brightest = 0;
    for (std::uint32_t t : image.texels) brightest = std::max(brightest, t >> 16 & 0xFF);
    return brightest;
  };
  EXPECT_GT(brightness(2), brightness(ex.last));
}

TEST(TextureSynthesis, CausticsAreBrightLinesOnMidGreyAndLoop) {
  const auto recipes = DemoRecipes();
  for (const char* name : {"caustics", "reef_caustics"}) {
    SCOPED_TRACE(name);
    const TextureRecipe& r = Named(recipes, name);
    ASSERT_EQ(r.last - r.first + 1, 32);
    const TextureImage frame0 = SynthesiseTexture(r, 0);
    size_t grey = 0, bright = 0;
    double mean = 0;
    for (std::uint32_t t : frame0.texels) {
      grey += t == 0x808080u;
      bright += Channel(t, 8) > 200;
      mean += Channel(t, 8);
      ASSERT_GE(Channel(t, 16), 128);
    }
    mean /= static_cast<double>(frame0.texels.size());
    EXPECT_GT(grey, frame0.texels.size() / 4);
    EXPECT_GT(bright, 0u);
    EXPECT_GE(mean, 128.0);
    EXPECT_LT(mean, 150.0);
    // The last frame leads back to the first as smoothly as the frames follow each other.
    const double step = MeanDifference(frame0, SynthesiseTexture(r, 1));
    const double back = MeanDifference(SynthesiseTexture(r, 31), frame0);
    EXPECT_GT(step, 0.0);
    EXPECT_LE(back, 2.0 * step + 1.0);
  }
}

TEST(TextureSynthesis, TheReefSurfaceRipplesThroughThirteenFramesAndBack) {
  const auto recipes = DemoRecipes();
  const TextureRecipe& r = Named(recipes, "reef_wave");
  ASSERT_EQ(r.last - r.first + 1, 13);
  const TextureImage frame0 = SynthesiseTexture(r, 0);
  const double step = MeanDifference(frame0, SynthesiseTexture(r, 1));
  const double back = MeanDifference(SynthesiseTexture(r, 12), frame0);
  EXPECT_GT(step, 1.0);
  EXPECT_LE(back, 2.0 * step + 1.0);
  // The default set's single frame is the first frame of the same kind of loop.
  const TextureRecipe& surface = Named(recipes, "surface");
  EXPECT_EQ(surface.frames, 13);
}

TEST(TextureSynthesis, EmblemsStandOnTheColourKey) {
  for (const TextureRecipe& r : DemoRecipes()) {
    if (r.style != "emblem") continue;
    for (int n = r.first; n <= r.last; ++n) {
      SCOPED_TRACE(TextureFileName(r, n));
      const TextureImage image = SynthesiseTexture(r, n);
      ASSERT_EQ(image.width, 64);
      EXPECT_EQ(image.At(0, 0), 0u);
      EXPECT_EQ(image.At(63, 63), 0u);
      std::set<std::uint32_t> colours;
      for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
          const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
          if (dx * dx + dy * dy < 28.0 * 28.0) {
            ASSERT_NE(image.At(x, y), 0u) << x << "," << y;
          }
          colours.insert(image.At(x, y));
        }
      }
      EXPECT_GT(colours.size(), 3u);  // plate, ring and symbol
    }
  }
}

// Each level's picture lights as many of its ring's ten notches as its number, clockwise
// from the top, shows its figures inside the ring, and keeps the colour key around the
// plate.
TEST(TextureSynthesis, ALevelPictureLightsAsManyNotchesAsItsNumber) {
  const auto recipes = DemoRecipes();
  const TextureRecipe& levels = Named(recipes, "levels");
  ASSERT_EQ(levels.first, 1);
  ASSERT_EQ(levels.last, 10);
  const std::uint32_t unlit = levels.palette[2], lit = levels.palette[3], figures = levels.palette[4];
  std::set<std::vector<std::uint32_t>> distinct;
  for (int n = levels.first; n <= levels.last; ++n) {
    SCOPED_TRACE(n);
    const TextureImage image = SynthesiseTexture(levels, n);
    ASSERT_EQ(image.width, 64);
    EXPECT_EQ(image.At(0, 0), 0u);
    EXPECT_EQ(image.At(63, 0), 0u);
    EXPECT_EQ(image.At(0, 63), 0u);
    // The middle of each notch, on the ring at 0.84 of the plate's radius.
    for (int notch = 0; notch < 10; ++notch) {
      const double angle = (notch + 0.5) / 10.0 * 6.283185307179586;
      const int x = static_cast<int>(32 + 0.84 * 30.08 * std::sin(angle));
      const int y = static_cast<int>(32 - 0.84 * 30.08 * std::cos(angle));
      EXPECT_EQ(image.At(x, y), notch < n ? lit : unlit) << "notch " << notch;
    }
    // The figures stand inside the ring, clear of its notches.
    int figureTexels = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (image.At(x, y) == figures) {
          ++figureTexels;
          EXPECT_LT(std::hypot(x + 0.5 - 32, y + 0.5 - 32), 0.72 * 30.08) << x << "," << y;
        }
    EXPECT_GT(figureTexels, 20);
    distinct.insert(image.texels);
  }
  EXPECT_EQ(distinct.size(), 10u);
}

TEST(TextureSynthesis, TheMousePointerIsAnArrowOnTheColourKey) {
  const auto recipes = DemoRecipes();
  const TextureRecipe& mouse = Named(recipes, "mouse");
  EXPECT_EQ(TextureFileName(mouse, mouse.first), "mouse.bmp");
  EXPECT_EQ(mouse.folder, "other_graphics");
  const TextureImage image = SynthesiseTexture(mouse, mouse.first);
  ASSERT_EQ(image.width, 32);
  // The tip at the top left, the key right of it and at the far corner; a dark rim round
  // a light body.
  EXPECT_NE(image.At(2, 2), 0u);
  EXPECT_EQ(image.At(12, 2), 0u);
  EXPECT_EQ(image.At(31, 31), 0u);
  EXPECT_EQ(image.At(0, 16), 0u);
  const std::uint32_t rim = image.At(2, 16), body = image.At(5, 16);
  auto brightness = [](std::uint32_t c) { return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF); };
  EXPECT_LT(brightness(rim), 150u);
  EXPECT_GT(brightness(body), 500u);
}

TEST(TextureSynthesis, TheSameRecipeGivesTheSameFilesAndVariantsDiffer) {
  const auto recipes = DemoRecipes();
  const TextureRecipe& sand = Named(recipes, "sand");
  EXPECT_EQ(TextureBmp(SynthesiseTexture(sand, 2)), TextureBmp(SynthesiseTexture(sand, 2)));
  EXPECT_GT(MeanDifference(SynthesiseTexture(sand, 1), SynthesiseTexture(sand, 2)), 5.0);
}

}  // namespace
