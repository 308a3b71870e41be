/*
 * Runs the Direct3D 8 device enumeration against scripted adapters and checks what it leaves in
 * the list: which display modes survive, their order, the depth format, the vertex processing
 * flags and the preselected mode. A test first writes the adapters it wants into the script, then
 * calls the fixture's List helper, which creates the Direct3D object, fills the list under the
 * given rules and releases the object. The script has to be set before that call. Tests that try
 * several rule sets repeat the call and read the same list refilled.
 */
#include "common/device_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "tests/support/scripted_adapters_fixture.h"

namespace {

// Vetoes a combination as soon as the hardware bit is set, whatever else the flags hold; mixed and
// software processing pass. A device that could do hardware processing therefore ends up with
// mixed processing under this rule.
HRESULT RejectHardwareVp(const D3DCAPS8&, DWORD flags, D3DFORMAT) {
  return (flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) ? E_FAIL : S_OK;
}

class DeviceListTest : public ScriptedAdaptersTest {
 protected:
  // Returns the one list the fixture owns, not a new one. A second call overwrites what an earlier
  // reference shows, so results must be checked before the next call.
  DeviceList& List(DeviceListRules rules = GameLikeRules()) {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    EXPECT_NE(d3d, nullptr);
    ListDisplayDevices(*d3d, rules, *list);
    // The tests read the list after this release, so its contents must not depend on the Direct3D
    // object staying alive.
    d3d->Release();
    return *list;
  }
  static DeviceListRules GameLikeRules() {
    DeviceListRules r;
    r.acceptDevice = RejectHardwareVp;
    r.useDepthBuffer = true;
    return r;
  }
  // A new one for each test, because googletest constructs the fixture anew every time.
  std::unique_ptr<DeviceList> list = std::make_unique<DeviceList>();
};

// Formats compare by their numeric value, larger first: D3DFMT_R5G6B5 (23) goes before
// D3DFMT_X8R8G8B8 (22), which goes before D3DFMT_A8R8G8B8 (21). Width decides before height, so
// 800 x 900 precedes 1024 x 600. The refresh rate takes no part: 60 and 85 Hz compare equal, which
// lets duplicates be merged.
TEST(CompareDisplayModes, FormatDescendingThenWidthThenHeight) {
  struct Case {
    D3DDISPLAYMODE a, b;
    int expected;
  } cases[] = {
      {Mode(1600, 1200, D3DFMT_R5G6B5), Mode(800, 600, D3DFMT_X8R8G8B8), -1},
      {Mode(800, 600, D3DFMT_A8R8G8B8), Mode(800, 600, D3DFMT_X8R8G8B8), 1},
      {Mode(800, 900, D3DFMT_X8R8G8B8), Mode(1024, 600, D3DFMT_X8R8G8B8), -1},
      {Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(1024, 600, D3DFMT_X8R8G8B8), 1},
      {Mode(1024, 768, D3DFMT_X8R8G8B8, 60), Mode(1024, 768, D3DFMT_X8R8G8B8, 85), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareDisplayModes(c.a, c.b), c.expected) << c.a.Width << "x" << c.a.Height << " " << c.a.Format;
    // Swapping the arguments must flip the sign, as a sort needs a consistent order; equal modes
    // give 0 both ways.
    EXPECT_EQ(CompareDisplayModes(c.b, c.a), -c.expected);
  }
}

TEST_F(DeviceListTest, ModesAreFilteredMergedAndSorted) {
  adapters.adapters = {TypicalAdapter("Card")};
  DeviceList& l = List();
  ASSERT_EQ(l.adapterCount, 1u);
  const AdapterInfo& a = l.adapters[0];
  EXPECT_STREQ(a.identifier.Description, "Card");
  EXPECT_EQ(a.desktopMode.Format, D3DFMT_X8R8G8B8);
  ASSERT_EQ(a.deviceCount, 2u);
  const DeviceInfo& hal = a.devices[0];
  EXPECT_EQ(hal.deviceType, D3DDEVTYPE_HAL);
  EXPECT_STREQ(hal.description, "HAL");
  EXPECT_STREQ(a.devices[1].description, "REF");
  // 640 x 480 and 1280 x 599 are dropped, 1024 x 768 at two refresh rates appears once.
  const std::tuple<DWORD, DWORD, D3DFORMAT> expected[] = {{800, 600, D3DFMT_R5G6B5},
                                                          {1024, 768, D3DFMT_R5G6B5},
                                                          {800, 600, D3DFMT_X8R8G8B8},
                                                          {1024, 768, D3DFMT_X8R8G8B8},
                                                          {1280, 600, D3DFMT_X8R8G8B8}};
  // Stops the test on a wrong count, since the loop below would otherwise index past the modes
  // that were filled in.
  ASSERT_EQ(hal.modeCount, std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(std::make_tuple(hal.modes[i].width, hal.modes[i].height, hal.modes[i].format), expected[i]) << i;
    EXPECT_EQ(hal.modes[i].depthStencilFormat, D3DFMT_D16);
  }
  EXPECT_TRUE(hal.canDoWindowed);
  EXPECT_TRUE(hal.windowed);
  // GameLikeRules sets no screen size, and the choice is the first mode of the sorted list, 800 x
  // 600 in 16 bits.
  EXPECT_EQ(hal.currentMode, 0u);
}

TEST_F(DeviceListTest, CurrentModeComesFromTheScreenSize) {
  adapters.adapters = {TypicalAdapter("Card")};
  struct Case {
    int w, h, bpp;
    // Index into the five sorted modes of the previous test: 0 and 1 are 800 x 600 and 1024 x 768
    // in 16 bits, 2 to 4 are 800 x 600, 1024 x 768 and 1280 x 600 in 32 bits. A size that no mode
    // has, such as 1920 x 1080, falls back to 0.
    DWORD mode;
  } cases[] = {
      {1024, 768, 32, 3},                       // exact match
      {1024, 768, 16, 1},  {1024, 768, 24, 3},  // no such depth: the last of that size
      {0, 0, 0, 0},                             // no size: the first, a 16-bit mode of the smallest size
      {1920, 1080, 32, 0},
  };
  for (const Case& c : cases) {
    DeviceListRules rules = GameLikeRules();
    rules.screenWidth = c.w;
    rules.screenHeight = c.h;
    rules.screenBpp = c.bpp;
    EXPECT_EQ(List(rules).adapters[0].devices[0].currentMode, c.mode) << c.w << "x" << c.h << "x" << c.bpp;
  }
}

TEST_F(DeviceListTest, BehaviourFlagsFollowTheCapsAndTheRule) {
  struct Case {
    bool tnl, pure, rejectHardware;
    DWORD flags;
  } cases[] = {
      {false, false, true, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
      {true, false, true, D3DCREATE_MIXED_VERTEXPROCESSING},
      {true, true, true, D3DCREATE_MIXED_VERTEXPROCESSING},
      {true, true, false, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE},
      {true, false, false, D3DCREATE_HARDWARE_VERTEXPROCESSING},
  };
  for (const Case& c : cases) {
    ScriptedAdapters::Adapter a = TypicalAdapter("Card");
    a.devices[0].caps = ScriptedAdapters::WindowedCaps(c.tnl, c.pure);
    adapters.adapters = {a};
    DeviceListRules rules = GameLikeRules();
    // With no callback nothing is vetoed, so a device with transform and lighting keeps hardware
    // processing, and the pure flag where its caps offer it.
    if (!c.rejectHardware) rules.acceptDevice = nullptr;
    const DeviceInfo& hal = List(rules).adapters[0].devices[0];
    // Without a mode the loop below would check nothing and pass.
    ASSERT_GT(hal.modeCount, 0u);
    for (DWORD m = 0; m < hal.modeCount; ++m) EXPECT_EQ(hal.modes[m].behaviorFlags, c.flags) << c.tnl << c.pure;
  }
}

// The order of the search decides, not the order in which the device offers its formats: D32 is
// listed first in the first case, yet D16 is taken. Formats below either minimum are passed over,
// so with 16 depth and 5 stencil bits D24X4S4 fails with its 4 stencil bits and D24S8 is chosen.
TEST_F(DeviceListTest, DepthFormatIsTheFirstAcceptedInOrder) {
  struct Case {
    std::vector<D3DFORMAT> offered;
    int minDepth, minStencil;
    D3DFORMAT chosen;  // D3DFMT_UNKNOWN: the device gets no mode
  } cases[] = {
      {{D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16}, 16, 0, D3DFMT_D16},
      {{D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D15S1}, 16, 0, D3DFMT_D24S8},
      {{D3DFMT_D32, D3DFMT_D24X4S4}, 16, 0, D3DFMT_D24X4S4},
      {{D3DFMT_D32}, 16, 0, D3DFMT_D32},
      {{D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24S8}, 15, 1, D3DFMT_D15S1},
      {{D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D24S8}, 16, 5, D3DFMT_D24S8},
      {{D3DFMT_D16, D3DFMT_D24X8}, 32, 0, D3DFMT_UNKNOWN},
      {{}, 16, 0, D3DFMT_UNKNOWN},
  };
  for (const Case& c : cases) {
    ScriptedAdapters::Adapter a = TypicalAdapter("Card");
    // Leaves just the device under test. The reference device could otherwise keep the adapter in
    // the list when this one gets no mode.
    a.devices.resize(1);
    a.devices[0].depthFormats = c.offered;
    adapters.adapters = {a};
    DeviceListRules rules = GameLikeRules();
    rules.minDepthBits = c.minDepth;
    rules.minStencilBits = c.minStencil;
    DeviceList& l = List(rules);
    // No depth format means no mode, no mode means no device, and an adapter without devices is
    // dropped too, so there is no entry to index.
    if (c.chosen == D3DFMT_UNKNOWN) {
      EXPECT_EQ(l.adapterCount, 0u) << c.minDepth;
      continue;
    }
    ASSERT_EQ(l.adapterCount, 1u);
    EXPECT_EQ(l.adapters[0].devices[0].modes[0].depthStencilFormat, c.chosen) << c.minDepth << "/" << c.minStencil;
  }
  // Without a depth buffer no format is searched.
  DeviceListRules rules = GameLikeRules();
  rules.useDepthBuffer = false;
  EXPECT_EQ(List(rules).adapters[0].devices[0].modes[0].depthStencilFormat, D3DFMT_UNKNOWN);
}

TEST_F(DeviceListTest, AdaptersAndDevicesWithoutModesAreDropped) {
  ScriptedAdapters::Adapter small = TypicalAdapter("Small");
  // The second mode misses the required width by a single pixel. With both modes gone the adapter
  // disappears, and the next one moves up to index 0.
  small.modes = {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(799, 600, D3DFMT_X8R8G8B8)};
  ScriptedAdapters::Adapter halOnly16 = TypicalAdapter("Second");
  halOnly16.devices[1].fullScreenFormats = {};  // the reference device takes no format
  adapters.adapters = {small, halOnly16};
  DeviceList& l = List();
  ASSERT_EQ(l.adapterCount, 1u);
  EXPECT_STREQ(l.adapters[0].identifier.Description, "Second");
  EXPECT_EQ(l.adapters[0].deviceCount, 1u);
}

TEST_F(DeviceListTest, CapacitiesTakeOnlyWhatFits) {
  ScriptedAdapters::Adapter a = TypicalAdapter("Card");
  a.modes.clear();
  // Gives 300 distinct widths, 800 to 1099, on each of twelve adapters. The surplus is left out:
  // the counts stop at kMaxAdapters and at 100 modes per device.
  for (UINT w = 800; w < 800 + 300; ++w) a.modes.push_back(Mode(w, 600, D3DFMT_X8R8G8B8));
  adapters.adapters = std::vector<ScriptedAdapters::Adapter>(12, a);
  DeviceList& l = List();
  EXPECT_EQ(l.adapterCount, kMaxAdapters);
  EXPECT_EQ(l.adapters[0].devices[0].modeCount, 100u);

  DeviceListRules rules = GameLikeRules();
  // Limits from the rules apply below the fixed capacities, and the mode limit holds for each
  // device: the second device of the second adapter still gets its three.
  rules.maxCollectedModes = 3;
  rules.maxAdapters = 2;
  DeviceList& limited = List(rules);
  EXPECT_EQ(limited.adapterCount, 2u);
  EXPECT_EQ(limited.adapters[1].devices[1].modeCount, 3u);
}

}  // namespace
