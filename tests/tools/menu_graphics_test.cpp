// The interface's picture generator: one picture per file, sized by the layout at 800 x 600,
// "on" pictures for clickable buttons only, the looks checked against the layout, labels that
// fit, the colour key kept for what is meant to be transparent, and the demo layout drawn
// without a complaint.
#include "tools/menu_graphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/image/image.h"
#include "tools/pixel_font.h"

namespace {

constexpr const char* kLayout =
    "[MENU] NAME win TEXTURE win.bmp POSITION 0.25 0.25 DIMENSION 0.5 0.5 "
    "[BUTTON] NAME go POSITION 0 0 DIMENSION 0.125 0.05 CLICKABLE 1 [BUTTON_END] "
    "[BUTTON] NAME caption CLICKABLE 0 DIMENSION 0.25 0.03 [BUTTON_END] "
    "[BUTTON] NAME figure [BUTTON_END] "
    "[MENU] NAME other TEXTURE win.bmp DIMENSION 0.1 0.1 "
    "[BUTTON] NAME go DIMENSION 0.5 0.5 CLICKABLE 1 [BUTTON_END] [END]";
constexpr const char* kLook =
    "# looks\n"
    "menu win window A WINDOW\n"
    "go button GO   # a comment\n"
    "caption label left TWO WORDS\n";

std::map<std::string, MenuImage> ByFile(const std::vector<MenuImage>& images) {
  std::map<std::string, MenuImage> out;
  for (const MenuImage& image : images) out[image.file] = image;
  return out;
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MenuGraphics, EachFileIsPlannedOnceAtTheSizeItsElementTakes) {
  std::vector<std::string> errors;
  const auto images = ByFile(PlanMenuImages(kLayout, kLook, errors));
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(images.size(), 5u);  // win.bmp, go_off, go_on, caption_off, figure_off
  const MenuImage& win = images.at("win.bmp");
  EXPECT_TRUE(win.menu);
  EXPECT_EQ(win.kind, "window");
  EXPECT_EQ(win.width, 400);
  EXPECT_EQ(win.height, 300);  // the first menu to name the file decides it
  EXPECT_EQ(images.at("go_off.bmp").width, 100);
  EXPECT_EQ(images.at("go_off.bmp").height, 30);
  EXPECT_TRUE(images.at("go_on.bmp").on);
  EXPECT_EQ(images.at("go_on.bmp").words, (std::vector<std::string>{"GO"}));
  // A button the look leaves out is a field; later blocks take the last block's values.
  EXPECT_EQ(images.at("caption_off.bmp").kind, "label");
  EXPECT_EQ(images.at("caption_off.bmp").height, 18);
  EXPECT_EQ(images.count("caption_on.bmp"), 0u);
  EXPECT_EQ(images.at("figure_off.bmp").kind, "field");
}

TEST(MenuGraphics, LooksThatDoNotMatchTheLayoutAreReported) {
  struct Case {
    std::string look;
    std::string error;
  };
  const Case cases[] = {
      {"", "go: a clickable button without a look"},
      {"go button GO\nghost button BOO\n", "look of a button the layout has not: ghost"},
      {"go button GO\nmenu nowhere window\n", "look of a menu the layout has not: nowhere"},
      {"go sparkle GO\n", "look line 1: unknown kind 'sparkle'"},
      {"go icon star\n", "look line 1: unknown icon"},
      {"go button A FAR TOO LONG LABEL\n", "go_off.bmp: \"A FAR TOO LONG LABEL\" does not fit"},
      {"go button G~O\n", "go_off.bmp: \"G~O\" holds a character the font has not"},
      {"go\n", "look line 1: too short"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    PlanMenuImages(kLayout, c.look, errors);
    bool found = false;
    for (const std::string& e : errors) found = found || e == c.error;
    EXPECT_TRUE(found) << c.look << " should report: " << c.error;
  }
}

TEST(MenuGraphics, TransparentPartsAreTheKeyAndVisiblePartsNeverAre) {
  std::vector<std::string> errors;
  for (const MenuImage& image : PlanMenuImages(kLayout, kLook, errors)) {
    const TextureImage picture = DrawMenuImage(image);
    ASSERT_EQ(picture.width, image.width) << image.file;
    size_t keyed = 0;
    for (std::uint32_t texel : picture.texels) keyed += texel == 0;
    if (image.kind == "field") {
      EXPECT_EQ(keyed, picture.texels.size()) << image.file;
    } else if (image.kind == "label") {
      EXPECT_GT(keyed, picture.texels.size() / 2) << image.file;  // letters on nothing
      EXPECT_LT(keyed, picture.texels.size()) << image.file;
      // Each letter's stroke is ringed by visible texels, never next to the key: a
      // stretched picture blends its strokes with the ring, not with the transparent key.
      int bare = 0;  // stroke texels next to the key or the picture's edge
      for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
          const std::uint32_t t = picture.At(x, y);
          if ((t >> 16 & 0xFF) + (t >> 8 & 0xFF) + (t & 0xFF) < 300) continue;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = x + dx, ny = y + dy;
              const bool inside = nx >= 0 && ny >= 0 && nx < picture.width && ny < picture.height;
              bare += !inside || picture.At(nx, ny) == 0u;
            }
        }
      EXPECT_EQ(bare, 0) << image.file;
    } else {
      EXPECT_LT(keyed, 16u) << image.file;  // at most the cut corners of a box
    }
  }
  // A lit button is brighter than the same button at rest; its letters are there in both.
  const MenuImage off{"b_off.bmp", 100, 30, "button", {"GO"}, false, false};
  MenuImage on = off;
  on.on = true;
  auto brightness = [](const TextureImage& p) {
    double sum = 0;
    for (std::uint32_t t : p.texels) sum += (t >> 16 & 0xFF) + (t >> 8 & 0xFF) + (t & 0xFF);
    return sum / p.texels.size();
  };
  EXPECT_GT(brightness(DrawMenuImage(on)), brightness(DrawMenuImage(off)) + 20);
  // The backdrop is drawn at half its size: the filtering spreads it over the screen.
  const TextureImage backdrop = DrawMenuImage(MenuImage{"b.bmp", 800, 600, "backdrop", {}, true, false});
  EXPECT_EQ(backdrop.width, 400);
  EXPECT_EQ(backdrop.height, 300);
}

TEST(MenuGraphics, TheFontHoldsWhatTheLabelsUse) {
  EXPECT_TRUE(FontHolds("SAVE/LOAD 0123456789 %+-.,:!?'()&$=<> abc"));
  EXPECT_FALSE(FontHolds("~"));
  EXPECT_EQ(PixelTextWidth("AB", 1), 11);
  EXPECT_EQ(PixelTextWidth("A B", 2), 2 * (6 + 4 + 5));
  EXPECT_EQ(PixelTextWidth("", 3), 0);
  // 'I' and 'T' differ, lower case is drawn as capitals.
  EXPECT_NE(GlyphRows('I')[0], GlyphRows('T')[0]);
  EXPECT_EQ(GlyphRows('t'), GlyphRows('T'));
}

TEST(MenuGraphics, TheDemoLayoutIsDrawnWithoutAComplaintAndEveryPictureReadsBack) {
  const std::string layout = Read(BRINEMOOR_SOURCE_DIR "/content/data/menu.txt");
  const std::string look = Read(BRINEMOOR_SOURCE_DIR "/content/menus/look.txt");
  ASSERT_FALSE(layout.empty());
  std::vector<std::string> errors;
  const std::vector<MenuImage> images = PlanMenuImages(layout, look, errors);
  EXPECT_TRUE(errors.empty()) << errors.size() << " complaints, the first: " << errors.front();
  EXPECT_GT(images.size(), 800u);
  std::set<std::string> files;
  for (const MenuImage& image : images) files.insert(image.file);
  for (const char* file : {"backer1.bmp", "title.bmp", "backdrop.bmp", "mainmenu_start_off.bmp",
                           "mainmenu_start_on.bmp", "desc_build_on.bmp", "camera_lock_on.bmp", "t8_off.bmp",
                           "mc4_on.bmp", "smiley_e_2_off.bmp", "summary_gold_off.bmp"})
    EXPECT_TRUE(files.count(file)) << file;
  // Every picture of a few kinds reads back through the game's image reader at its size.
  std::set<std::string> kinds;
  for (const MenuImage& image : images) {
    if (!kinds.insert(image.kind + (image.on ? "+" : "")).second) continue;
    const std::string bmp = TextureBmp(DrawMenuImage(image));
    DecodedImage decoded;
    ASSERT_EQ(DecodeImage(bmp.data(), bmp.size(), decoded), ImageStatus::Ok) << image.file;
    EXPECT_EQ(decoded.width, unsigned(image.kind == "backdrop" ? image.width / 2 : image.width)) << image.file;
  }
  EXPECT_GE(kinds.size(), 15u);
}

}  // namespace
