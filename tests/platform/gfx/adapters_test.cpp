/*
 * Asks the Direct3D 8 object what it reports about displays and formats, with no device created.
 * The first test resets the adapter source and the graphics backend to their defaults before
 * Direct3DCreate8, then uses early answers to bound later ones: the adapter count gives the first
 * invalid index, and the desktop mode is looked up in the mode list. Values that depend on the
 * machine are checked only as ranges, while the format rules are exact. The second test needs no
 * adapter and runs the format helpers over a table.
 */
#include "platform/gfx/adapters.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/gfx_backend.h"

namespace {

// The real source over SDL's displays (the offscreen video driver in tests).
TEST(SdlAdapters, DescribeTheDisplaysAndWhatTheGlBackendTakes) {
  SetAdapterSource(nullptr);
  SetGraphicsBackend(nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  ASSERT_GE(d3d->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER8 id{};
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_GT(std::strlen(id.Description), 0u);
  EXPECT_EQ(d3d->GetAdapterIdentifier(d3d->GetAdapterCount(), 0, &id), D3DERR_INVALIDCALL);

  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_GT(desktop.Width, 0u);
  // The enum values from R8G8B8 to A1R5G5B5 are consecutive and hold just the plain RGB formats,
  // so two comparisons accept 16, 24 and 32-bit desktops.
  EXPECT_GE(desktop.Format, D3DFMT_R8G8B8);
  EXPECT_LE(desktop.Format, D3DFMT_A1R5G5B5);
  const UINT modes = d3d->GetAdapterModeCount(0);
  ASSERT_GE(modes, 1u) << "at least the desktop mode";
  bool desktopListed = false;
  for (UINT m = 0; m < modes; ++m) {
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->EnumAdapterModes(0, m, &mode), D3D_OK);
    EXPECT_NE(mode.Format, D3DFMT_UNKNOWN);
    // Only the size is compared, because the list may hold the desktop size in several formats or
    // refresh rates.
    desktopListed |= mode.Width == desktop.Width && mode.Height == desktop.Height;
  }
  EXPECT_TRUE(desktopListed);
  D3DDISPLAYMODE none{};
  EXPECT_EQ(d3d->EnumAdapterModes(0, modes, &none), D3DERR_INVALIDCALL);

  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(
      d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8),
      D3D_OK);
  EXPECT_EQ(
      d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1),
      D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D16), D3D_OK);
  // The target's colour bits must match the display's: A8R8G8B8 passes with X8R8G8B8, but the
  // 16-bit target does not.
  EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_D16),
            D3DERR_NOTAVAILABLE);
  // The GL backend draws single-sampled only.
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, desktop.Format, TRUE, D3DMULTISAMPLE_NONE), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, desktop.Format, TRUE, D3DMULTISAMPLE_TYPE(2)),
            D3DERR_NOTAVAILABLE);
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
  d3d->Release();
}

TEST(DisplayFormats, BitsAndDepthStencilBits) {
  struct Case {
    D3DFORMAT format;
    int bpp, depth, stencil;
  } cases[] = {
      {D3DFMT_R8G8B8, 32, 0, 0},   {D3DFMT_A8R8G8B8, 32, 0, 0}, {D3DFMT_X8R8G8B8, 32, 0, 0}, {D3DFMT_R5G6B5, 16, 0, 0},
      {D3DFMT_X1R5G5B5, 16, 0, 0}, {D3DFMT_A1R5G5B5, 16, 0, 0}, {D3DFMT_D16, 32, 16, 0},     {D3DFMT_D15S1, 32, 15, 1},
      {D3DFMT_D24X8, 32, 24, 0},   {D3DFMT_D24S8, 32, 24, 8},   {D3DFMT_D24X4S4, 32, 24, 4}, {D3DFMT_D32, 32, 32, 0},
  };
  // The bits per pixel are not always the format's own size: R8G8B8 and D16 both report 32.
  for (const Case& c : cases) {
    EXPECT_EQ(FormatBitsPerPixel(c.format), c.bpp) << c.format;
    EXPECT_EQ(DepthStencilFormatBits(c.format).depth, c.depth) << c.format;
    EXPECT_EQ(DepthStencilFormatBits(c.format).stencil, c.stencil) << c.format;
  }
}

}  // namespace
