/*
 * Tests small math and string helpers and the lookup of media files. The cases sit at the edges: a
 * point whose w vanishes, vectors whose cosine would leave the range of acos, copies without room
 * for a terminator, and names longer than the output buffer. The lookup runs in an in-memory
 * folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/core/d3d_helpers.h"
#include "platform/d3dx/d3dx8math.h"
#include "tests/support/memory_game_folder.h"

namespace {

TEST(TransformPoint, DividesByWAndRefusesAVanishingW) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  m._14 = 1;  // w = x + 1
  const D3DVECTOR in{1, 1, 1};
  D3DVECTOR out{9, 9, 9};
  // For the point (1,1,1) w is 2, so y is (1 + 2) / 2 = 1.5 and z is (1 + 3) / 2 = 2.
  EXPECT_EQ(TransformPoint(&out, &in, &m), S_OK);
  EXPECT_FLOAT_EQ(out.x, 1.0f);  // (1 + 1) / 2
  EXPECT_FLOAT_EQ(out.y, 1.5f);
  EXPECT_FLOAT_EQ(out.z, 2.0f);

  // w = -1 + 1 = 0: nothing is written.
  const D3DVECTOR onPlane{-1, 5, 5};
  out = {9, 9, 9};
  EXPECT_EQ(TransformPoint(&out, &onPlane, &m), E_INVALIDARG);
  // This variant reports nothing, so a caller can tell a refused point only by the output keeping
  // its old value.
  TransformPointSilent(&out, &onPlane, &m);
  EXPECT_EQ(out.x, 9.0f);
  EXPECT_EQ(out.y, 9.0f);
  EXPECT_EQ(out.z, 9.0f);
  TransformPointSilent(&out, &in, &m);
  EXPECT_FLOAT_EQ(out.z, 2.0f);
}

TEST(AngleBetweenVectors, KeepsTheQuotientInsideItsRange) {
  // Equal unit vectors do not give exactly 0: the expected quotient is 1 / 1.0001, whose angle is
  // about 0.014. The same small term makes a zero vector give 0 / 0.0001 = 0, a right angle, and
  // not a division by zero.
  const float tiny = std::acos(1.0f / 1.0001f);
  const struct {
    const char* name;
    D3DVECTOR a, b;
    float expected, tolerance;
  } cases[] = {
      {"equal unit vectors", {0, 1, 0}, {0, 1, 0}, tiny, 1e-4f},
      {"opposite unit vectors", {1, 0, 0}, {-1, 0, 0}, 3.14159265f - tiny, 1e-4f},
      {"perpendicular", {2, 0, 0}, {0, 0, 3}, 1.5707963f, 1e-5f},
      {"a zero vector", {0, 0, 0}, {1, 2, 3}, 1.5707963f, 1e-6f},
      // Long parallel vectors whose rounded quotient exceeds 1 unless clamped.
      {"long parallel vectors", {4798.5f, 5816.7998f, 5044.0f}, {516181.5f, 625721.438f, 542590.25f}, 0.0f, 1e-3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float angle = AngleBetweenVectors(c.a, c.b);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(angle, c.expected, c.tolerance);
  }
  EXPECT_GT(AngleBetweenVectors({0, 1, 0}, {0, 1, 0}), 0.0f);
  EXPECT_LT(AngleBetweenVectors({1, 0, 0}, {-1, 0, 0}), 3.14159265f);
}

TEST(SmallHelpers, SinCosAndBoundedCopy) {
  const float angle = 0.5f;
  float s = 0, c = 0;
  SinCos(&angle, &s, &c);
  EXPECT_FLOAT_EQ(s, std::sin(0.5f));
  EXPECT_FLOAT_EQ(c, std::cos(0.5f));

  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // A count of -1 copies the whole string with its terminator.
  CopyStringBounded(buffer, "abc", -1);
  EXPECT_STREQ(buffer, "abc");
  std::memset(buffer, 'x', sizeof buffer);
  CopyStringBounded(buffer, "abcdef", 3);
  EXPECT_EQ(std::string(buffer, 4), "abcx");  // no terminator, as strncpy
  CopyStringBounded(buffer, "ab", 5);
  EXPECT_EQ(std::string(buffer, 6), std::string("ab\0\0\0x", 6));  // padded
  CopyStringBounded(nullptr, "ab", -1);
  CopyStringBounded(buffer, nullptr, -1);
  // Neither call with a null pointer touches the buffer, so the "ab" from before is still there.
  EXPECT_EQ(buffer[0], 'a');
}

class LocateMediaFileTest : public MemoryGameFolder {};

TEST_F(LocateMediaFileTest, FindsTheNameOrReturnsItUnchanged) {
  fs.AddFile("/game/models/hull.x", "xof");
  SetCurrentDirectoryA("/game/models");
  EXPECT_STREQ(GetSdkMediaFolder(), "");

  char out[kMediaPathSize];
  EXPECT_EQ(LocateMediaFile(out, "hull.x"), S_OK);
  EXPECT_STREQ(out, "hull.x");
  EXPECT_EQ(LocateMediaFile(out, "..\\models\\hull.x"), S_OK);
  // The lookup fails but still hands the name back, so the caller can use or report it.
  EXPECT_EQ(LocateMediaFile(out, "missing.bmp"), E_FAIL);
  EXPECT_STREQ(out, "missing.bmp");
  EXPECT_EQ(LocateMediaFile(nullptr, "hull.x"), E_INVALIDARG);
  EXPECT_EQ(LocateMediaFile(out, nullptr), E_INVALIDARG);

  // A name longer than the buffer is cut to it and not tried.
  const std::string longName(300, 'n');
  EXPECT_EQ(LocateMediaFile(out, longName.c_str()), E_FAIL);
  // The cut name is terminated inside the buffer: its length is one less than the buffer's size.
  EXPECT_EQ(std::strlen(out), kMediaPathSize - 1);
}

}  // namespace
