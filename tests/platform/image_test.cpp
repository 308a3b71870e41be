/*
 * Writes small BMP, PNG and JPEG files in memory, passes them to DecodeImage and compares the
 * result with texels written as 0xAARRGGBB, top row first. Decode checks the status and hands back
 * the image, so the same path serves good files and refused ones. Lossless formats go on to
 * ExpectTexels for an exact comparison, while JPEG goes through ExpectNear with a tolerance. The
 * last tests skip the decoder and call the colour key, mip and resampling functions on images
 * filled in by hand.
 */
#include "platform/image/image.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "tests/support/jpeg_writer.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                        kBlack = 0xFF000000, kGrey = 0xFF808080;
// The order matters: tests name colours by index, so {1, 2, 3} is red, green, blue and {4, 0, 5}
// is white, black, grey.
const std::vector<std::uint32_t> kPalette = {kBlack, kRed, kGreen, kBlue, kWhite, kGrey};

// A wrong status is recorded but does not stop the test, and the image is returned either way, so
// callers can also check what a refused file leaves behind.
DecodedImage Decode(const std::string& file, ImageStatus expected = ImageStatus::Ok) {
  DecodedImage image;
  EXPECT_EQ(DecodeImage(file.data(), file.size(), image), expected);
  return image;
}

void ExpectTexels(const DecodedImage& image, unsigned w, unsigned h, const std::vector<std::uint32_t>& texels) {
  EXPECT_EQ(image.width, w);
  EXPECT_EQ(image.height, h);
  // Stops before the loop can index past the shorter vector. It leaves only this helper; the
  // calling test carries on.
  ASSERT_EQ(image.texels.size(), texels.size());
  for (std::size_t i = 0; i < texels.size(); ++i)
    EXPECT_EQ(image.texels[i], texels[i]) << "texel " << i << std::hex << " got " << image.texels[i];
}

TEST(ImageBmp, EveryDepthAndLayoutDecodesToTheSameTexels) {
  const std::vector<std::uint32_t> picture = {kRed, kGreen, kBlue, kWhite, kBlack, kGrey};
  const std::vector<std::vector<std::uint32_t>> indices = {{1, 2, 3}, {4, 0, 5}};
  // Nothing is masked, so each argument must fit its field: 0 to 31 here, and 0 to 63 for the
  // green of g565.
  auto g555 = [](unsigned r, unsigned g, unsigned b) { return (r << 10) | (g << 5) | b; };
  auto g565 = [](unsigned r, unsigned g, unsigned b) { return (r << 11) | (g << 5) | b; };
  // Clears the alpha byte, leaving blue in the lowest byte. The 32-bit case later adds 0x12 in
  // that byte to show that it is ignored when no alpha mask is given.
  auto bgr = [](std::uint32_t c) { return c & 0xFFFFFF; };
  struct Case {
    const char* name;
    // Spec values are width, height (negative for top-down), bits per pixel, compression, header
    // size, channel masks and palette.
    BmpSpec spec;
    // Rows are listed in picture order whichever way the file stores them: the 24-bit cases pass
    // the same rows with heights 2 and -2 and expect the same texels.
    std::vector<std::vector<std::uint32_t>> rows;
    std::vector<std::uint32_t> expected;
    bool alpha = false;
  };
  // Narrow channels must widen to the full 0 to 255 range. Five bits of 16 give 16 * 255 / 31 =
  // 132 (0x84), six bits of 32 give 130 (0x82), and four bits of 8 give 0x88. That is why the grey
  // texel is 0xFF848484 in 555 but 0xFF848284 in 565. In the 4444 case 0x800F splits into alpha 8
  // and blue 15, hence 0x880000FF, and a texel with zero alpha keeps its colour.
  const Case cases[] = {
      {"1 bit",
       {3, 2, 1, 0, 40, {}, {kBlack, kWhite}},
       {{1, 0, 1}, {0, 1, 1}},
       {kWhite, kBlack, kWhite, kBlack, kWhite, kWhite}},
      {"4 bits", {3, 2, 4, 0, 40, {}, kPalette}, indices, picture},
      {"8 bits", {3, 2, 8, 0, 40, {}, kPalette}, indices, picture},
      {"8 bits, core header", {3, 2, 8, 0, 12, {}, kPalette}, indices, picture},
      {"8 bits, top-down", {3, -2, 8, 0, 40, {}, kPalette}, indices, picture},
      {"16 bits 555",
       {3, 2, 16, 0, 40, {}, {}},
       {{g555(31, 0, 0), g555(0, 31, 0), g555(0, 0, 31)}, {g555(31, 31, 31), 0, g555(16, 16, 16)}},
       {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF848484}},
      {"16 bits 565 in bit fields",
       {3, 2, 16, 3, 40, {0xF800, 0x07E0, 0x001F}, {}},
       {{g565(31, 0, 0), g565(0, 63, 0), g565(0, 0, 31)}, {g565(31, 63, 31), 0, g565(16, 32, 16)}},
       {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF848284}},
      {"16 bits 4444 with alpha, V4 header",
       {3, 2, 16, 3, 108, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}},
       {{0xFF00, 0xF0F0, 0x800F}, {0xFFFF, 0xF000, 0x0888}},
       {kRed, kGreen, 0x880000FF, kWhite, kBlack, 0x00888888},
       true},
      {"24 bits",
       {3, 2, 24, 0, 40, {}, {}},
       {{bgr(kRed), bgr(kGreen), bgr(kBlue)}, {bgr(kWhite), 0, bgr(kGrey)}},
       picture},
      {"24 bits, top-down",
       {3, -2, 24, 0, 40, {}, {}},
       {{bgr(kRed), bgr(kGreen), bgr(kBlue)}, {bgr(kWhite), 0, bgr(kGrey)}},
       picture},
      {"32 bits, unused high byte",
       {3, 2, 32, 0, 40, {}, {}},
       {{bgr(kRed), bgr(kGreen), bgr(kBlue)}, {bgr(kWhite) | 0x12000000, 0, bgr(kGrey)}},
       picture},
      {"32 bits with alpha, V5 header",
       {3, 2, 32, 3, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}},
       {{kRed, kGreen, 0x400000FF}, {kWhite, kBlack, 0x00808080}},
       {kRed, kGreen, 0x400000FF, kWhite, kBlack, 0x00808080},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedImage image = Decode(MakeBmp(c.spec, PackRows(c.spec, c.rows)));
    EXPECT_EQ(image.format, ImageFileFormat::Bmp);
    EXPECT_EQ(image.hasAlpha, c.alpha);
    ExpectTexels(image, 3, 2, c.expected);
  }
}

// In this encoding a non-zero count byte starts a run, and a zero byte is an escape: 0 ends the
// row, 1 ends the picture, 2 moves by the next two bytes, and 3 or more introduces that many
// literal indices, padded to an even number of bytes.
TEST(ImageBmp, RunLengthEncodings) {
  const struct {
    const char* name;
    BmpSpec spec;
    // Built with an explicit length, because the data holds zero bytes and a plain C string would
    // end at the first one.
    std::string data;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      // Bottom row literal (4 0 5), then three one-texel runs, then the end.
      {"RLE8 literals and runs",
       {3, 2, 8, 1, 40, {}, kPalette},
       std::string("\0\3\4\0\5\0\0\0\1\1\1\2\1\3\0\1", 16),
       {kRed, kGreen, kBlue, kWhite, kBlack, kGrey}},
      // A run fills the bottom row; a move skips two texels of the top row.
      {"RLE8 move",
       {4, 2, 8, 1, 40, {}, kPalette},
       std::string("\4\2\0\0\0\2\2\0\2\3\0\1", 12),
       {kBlack, kBlack, kBlue, kBlue, kGreen, kGreen, kGreen, kGreen}},
      // Nibble runs alternate their two indices; a three-nibble literal is padded.
      {"RLE4",
       {3, 2, 4, 2, 40, {}, kPalette},
       std::string("\3\x40\0\0\0\3\x12\x30\0\1", 10),
       {kRed, kGreen, kBlue, kWhite, kBlack, kWhite}},
      {"RLE8 cut short keeps what it has",
       {3, 2, 8, 1, 40, {}, kPalette},
       std::string("\3\1", 2),
       {kBlack, kBlack, kBlack, kRed, kRed, kRed}},
  };
  // Texels that no run reaches come out opaque black, both those skipped by the move and the top
  // row of the shortened file, which still decodes with status Ok.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTexels(Decode(MakeBmp(c.spec, c.data)), static_cast<unsigned>(c.spec.width), 2, c.expected);
  }
}

TEST(ImageBmp, BrokenFilesAreRefused) {
  const BmpSpec plain{3, 2, 24, 0, 40, {}, {}};
  // A row of three 24-bit pixels takes 9 bytes and is padded to 12, so two rows need 24.
  const std::string good = MakeBmp(plain, std::string(24, '\0'));
  BmpSpec wide = plain, odd = plain, rleTopDown{3, -2, 8, 1, 40, {}, kPalette}, zero = plain;
  // This file carries no row data at all, yet TooLarge is expected and not Corrupt, so the size
  // limit has to be tested before the length of the data.
  wide.width = 20000;
  odd.bits = 7;
  zero.width = 0;
  const struct {
    const char* name;
    std::string file;
    ImageStatus status;
  } cases[] = {
      {"rows cut short", good.substr(0, good.size() - 1), ImageStatus::Corrupt},
      {"header cut short", good.substr(0, 30), ImageStatus::Corrupt},
      {"too wide", MakeBmp(wide, ""), ImageStatus::TooLarge},
      {"zero width", MakeBmp(zero, ""), ImageStatus::Corrupt},
      {"unknown depth", MakeBmp(odd, std::string(24, '\0')), ImageStatus::Corrupt},
      {"run-length top-down", MakeBmp(rleTopDown, std::string("\0\1", 2)), ImageStatus::Corrupt},
      {"not an image", "GIF89a......", ImageStatus::UnknownFormat},
      {"empty", "", ImageStatus::UnknownFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedImage image = Decode(c.file, c.status);
    // A refused file must leave no partial picture: no texels and a zero width.
    EXPECT_TRUE(image.texels.empty());
    EXPECT_EQ(image.width, 0u);
  }
}

// The palette holds two entries, so indices 9 and 200 lie outside it. They must give opaque black
// without failing the file.
TEST(ImageBmp, PaletteIndexPastThePaletteReadsBlack) {
  const BmpSpec spec{3, 2, 8, 0, 40, {}, {kRed, kGreen}};
  ExpectTexels(Decode(MakeBmp(spec, PackRows(spec, {{0, 1, 9}, {200, 0, 1}}))), 3, 2,
               {kRed, kGreen, kBlack, kBlack, kRed, kGreen});
}

// A PNG of 0xAARRGGBB texels, stored as RGBA or RGB (alpha dropped).
std::string WritePng(unsigned w, unsigned h, png_uint_32 format, const std::vector<std::uint32_t>& bgra) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = w;
  png.height = h;
  png.format = format;
  std::vector<std::uint8_t> stored;
  for (std::uint32_t c : bgra) {
    // libpng wants the bytes in the order red, green, blue, alpha, so 0x40112233 is stored as 11
    // 22 33 40.
    if (format == PNG_FORMAT_RGBA) {
      stored.insert(stored.end(),
                    {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), std::uint8_t(c >> 24)});
    } else {
      stored.insert(stored.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
    }
  }
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed. The second call writes, and the string
  // is then cut to the number of bytes actually written. A row stride of 0 means the rows are
  // tightly packed.
  EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, stored.data(), 0, nullptr));
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, stored.data(), 0, nullptr));
  out.resize(size);
  return out;
}

TEST(ImagePng, ColourAndAlphaSurvive) {
  // The translucent texels must return unchanged, which would fail if colours were multiplied by
  // alpha on the way.
  const std::vector<std::uint32_t> texels = {kRed, 0x8000FF00, 0x00000000, kWhite, kBlack, 0x40112233};
  const DecodedImage rgba = Decode(WritePng(3, 2, PNG_FORMAT_RGBA, texels));
  EXPECT_EQ(rgba.format, ImageFileFormat::Png);
  EXPECT_TRUE(rgba.hasAlpha);
  ExpectTexels(rgba, 3, 2, texels);

  const DecodedImage rgb = Decode(WritePng(3, 2, PNG_FORMAT_RGB, texels));
  EXPECT_FALSE(rgb.hasAlpha);
  // Without stored alpha each texel reads as opaque, so 0x8000FF00 returns as kGreen and
  // 0x00000000 as kBlack.
  ExpectTexels(rgb, 3, 2, {kRed, kGreen, kBlack, kWhite, kBlack, 0xFF112233});

  const std::string file = WritePng(3, 2, PNG_FORMAT_RGB, texels);
  Decode(file.substr(0, file.size() / 2), ImageStatus::Corrupt);
}

// Compares byte by byte, alpha included, so an error in one channel cannot hide in the size of the
// whole number.
void ExpectNear(std::uint32_t got, std::uint32_t want, int tolerance) {
  for (int c = 0; c < 4; ++c)
    EXPECT_NEAR(static_cast<int>((got >> (8 * c)) & 0xFF), static_cast<int>((want >> (8 * c)) & 0xFF), tolerance)
        << std::hex << got << " vs " << want;
}

TEST(ImageJpeg, ColourAndGreyFilesDecodeOpaque) {
  // 16 x 8: left half red, right half blue.
  std::vector<std::uint8_t> rgb;
  for (unsigned y = 0; y < 8; ++y)
    for (unsigned x = 0; x < 16; ++x)
      rgb.insert(rgb.end(), {std::uint8_t(x < 8 ? 255 : 0), 0, std::uint8_t(x < 8 ? 0 : 255)});
  const DecodedImage colour = Decode(WriteJpeg(16, 8, 3, rgb));
  EXPECT_EQ(colour.format, ImageFileFormat::Jpeg);
  EXPECT_FALSE(colour.hasAlpha);
  ASSERT_EQ(colour.width, 16u);
  ASSERT_EQ(colour.height, 8u);
  // Both samples lie away from the red and blue border, where lossy compression blurs the colours
  // most.
  ExpectNear(colour.At(2, 4), kRed, 12);
  ExpectNear(colour.At(13, 4), kBlue, 12);

  const DecodedImage grey = Decode(WriteJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 0x80)));
  ExpectNear(grey.At(4, 4), kGrey, 3);

  const std::string file = WriteJpeg(16, 8, 3, rgb);
  Decode(file.substr(0, 20), ImageStatus::Corrupt);
  // The first three bytes are enough for the file to be taken as a JPEG, so the answer is Corrupt
  // and not UnknownFormat.
  Decode(std::string("\xFF\xD8\xFF\x00\x00\x00", 6), ImageStatus::Corrupt);
}

// Every scan of a JPEG is decoded over the whole picture, and a repeated scan can be a few
// bytes: a file of more scans than an encoder writes is refused when they begin.
TEST(ImageJpeg, ProgressiveFilesAreReadUpToTheScanLimit) {
  std::vector<std::uint8_t> grey(32 * 32);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i * 5);
  const std::string progressive = WriteJpeg(32, 32, 1, grey, true);
  const std::string baseline = WriteJpeg(32, 32, 1, grey);
  const DecodedImage a = Decode(progressive), b = Decode(baseline);
  ASSERT_EQ(a.texels.size(), 32u * 32u);
  ExpectNear(a.At(7, 3), b.At(7, 3), 4);

  int scans = 0;
  // Counts start-of-scan markers. A plain search works because JPEG follows a 0xFF inside
  // compressed data with a zero byte, so FF DA does not occur there by chance.
  for (std::size_t at = progressive.find("\xFF\xDA"); at != std::string::npos;
       at = progressive.find("\xFF\xDA", at + 2))
    ++scans;
  // With s scans already present, adding kMaxJpegScans - s reaches the limit exactly and must
  // pass; one more must be refused.
  Decode(RepeatLastScan(progressive, kMaxJpegScans - scans));
  Decode(RepeatLastScan(progressive, kMaxJpegScans - scans + 1), ImageStatus::TooLarge);
}

TEST(ImageServices, ColourKeyMakesMatchingTexelsTransparentBlack) {
  DecodedImage image;
  image.width = 4;
  image.height = 1;
  image.texels = {kBlack, 0xFF000001, kRed, kBlack};
  // A key of 0 switches keying off, so opaque black stays and hasAlpha stays false.
  ApplyColourKey(image, 0);
  EXPECT_FALSE(image.hasAlpha);
  EXPECT_EQ(image.texels[0], kBlack);
  // The whole value has to match: 0xFF000001 differs by one in blue and is kept.
  ApplyColourKey(image, 0xFF000000);
  EXPECT_TRUE(image.hasAlpha);
  EXPECT_EQ(image.texels, (std::vector<std::uint32_t>{0, 0xFF000001, kRed, 0}));
}

TEST(ImageServices, MipFiltersAndChainLength) {
  DecodedImage row;
  row.width = 4;
  row.height = 1;
  for (std::uint32_t v : {0u, 80u, 160u, 240u}) row.texels.push_back(0xFF000000 | v << 16 | v << 8 | v);
  // For the row 0, 80, 160, 240, point sampling takes the second texel of each pair, and the box
  // averages pairs to 40 and 200. The triangle gives (0 + 3 * 0 + 3 * 80 + 160) / 8 = 50 on the
  // left and (80 + 3 * 160 + 3 * 240 + 240) / 8 = 190 on the right.
  const struct {
    MipFilter filter;
    std::uint32_t left, right;
  } cases[] = {
      {MipFilter::Point, 80, 240},
      {MipFilter::Box, 40, 200},
      {MipFilter::Triangle, 50, 190},  // (1 3 3 1) / 8 with mirrored edges
  };
  for (const auto& c : cases) {
    const DecodedImage half = Downsample(row, c.filter);
    ASSERT_EQ(half.width, 2u);
    ASSERT_EQ(half.height, 1u);
    EXPECT_EQ(half.At(0, 0), 0xFF000000 | c.left << 16 | c.left << 8 | c.left);
    EXPECT_EQ(half.At(1, 0), 0xFF000000 | c.right << 16 | c.right << 8 | c.right);
  }
  // Enlarging with the tent interpolates linearly between texel centres.
  DecodedImage pair;
  pair.width = 2;
  pair.height = 1;
  pair.texels = {0xFF000000, 0xFFF0F0F0};
  // The new centres fall a quarter and three quarters of the way between the old ones, giving 60
  // (0x3C) and 180 (0xB4) out of 240. The outer two lie beyond the old centres and keep the edge
  // values.
  const DecodedImage wide = Resample(pair, 4, 1, MipFilter::Triangle);
  ASSERT_EQ(wide.texels.size(), 4u);
  EXPECT_EQ(wide.texels, (std::vector<std::uint32_t>{0xFF000000, 0xFF3C3C3C, 0xFFB4B4B4, 0xFFF0F0F0}));

  EXPECT_EQ(FullMipCount(256, 64), 9u);
  // Each level halves and rounds down, never below 1: 5 x 3, 2 x 1, 1 x 1 makes three.
  EXPECT_EQ(FullMipCount(5, 3), 3u);
  EXPECT_EQ(FullMipCount(1, 1), 1u);
}

}  // namespace
