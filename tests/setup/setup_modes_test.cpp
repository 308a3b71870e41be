/*
 * Checks how one adapter and device are picked from those on offer, and which display modes are
 * listed for them. The first group works on a scripted set of adapters, so the expected labels are
 * exact and in order. The last test asks the real displays, where it can only rely on limits such
 * as the smallest mode size. A separate test covers the check on vertex processing flags, which
 * needs no adapter at all.
 */
#include "setup/setup_modes.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_adapters_fixture.h"

namespace {

using SetupModes = ScriptedAdaptersTest;

std::vector<std::string> Labels(const SetupDeviceList& d) {
  std::vector<std::string> labels;
  for (const SetupMode& m : d.modes) labels.push_back(ModeLabel(m));
  return labels;
}

TEST_F(SetupModes, FirstAdapterFirstDeviceInListOrder) {
  ScriptedAdapters::Adapter second = TypicalAdapter("Second");
  // The expected labels lack 1600 x 1200, so a list that mixed in the second adapter's modes would
  // fail.
  second.modes = {Mode(1600, 1200, D3DFMT_X8R8G8B8)};
  adapters.adapters = {TypicalAdapter("First"), second};
  SetupDeviceList d = ListSetupDevices();
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d.adapterDescription, "First");
  EXPECT_EQ(d.deviceType, "HAL");
  EXPECT_EQ(Labels(d), (std::vector<std::string>{"800 x 600 x 16", "1024 x 768 x 16", "800 x 600 x 32",
                                                 "1024 x 768 x 32", "1280 x 600 x 32"}));
}

TEST_F(SetupModes, FallsBackToTheReferenceDeviceAndReportsNothingFound) {
  ScriptedAdapters::Adapter a = TypicalAdapter("Card");
  // With no full-screen format the first device cannot be chosen, so the search moves on to the
  // second. That one takes only X1R5G5B5, which drops the X8R8G8B8 mode and leaves a single 16-bit
  // label.
  a.devices[0].fullScreenFormats = {};
  a.devices[1].fullScreenFormats = {D3DFMT_X1R5G5B5};
  a.modes = {Mode(800, 600, D3DFMT_X1R5G5B5), Mode(800, 600, D3DFMT_X8R8G8B8)};
  // No depth buffer is searched: a device without depth formats still lists its modes.
  a.devices[1].depthFormats = {};
  adapters.adapters = {a};
  SetupDeviceList d = ListSetupDevices();
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d.deviceType, "REF");
  EXPECT_EQ(Labels(d), std::vector<std::string>{"800 x 600 x 16"});

  adapters.adapters = {};
  EXPECT_FALSE(ListSetupDevices().found);
}

TEST(ConfirmVertexProcessing, RefusesOnlyHardwareProcessing) {
  // The caps stay zeroed and the format fixed throughout, so the differing results come from the
  // behaviour flags alone.
  const D3DCAPS8 caps{};
  EXPECT_EQ(ConfirmVertexProcessing(caps, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, D3DFMT_R5G6B5),
            E_FAIL);
  EXPECT_EQ(ConfirmVertexProcessing(caps, D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DFMT_R5G6B5), E_FAIL);
  EXPECT_EQ(ConfirmVertexProcessing(caps, D3DCREATE_MIXED_VERTEXPROCESSING, D3DFMT_R5G6B5), S_OK);
  EXPECT_EQ(ConfirmVertexProcessing(caps, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DFMT_R5G6B5), S_OK);
}

}  // namespace

namespace {

// The real adapters (SDL's displays, the offscreen driver in tests): the desktop mode at
// least is offered by the hardware device.
TEST(SetupModesOnSdl, ListTheDisplaysModes) {
  SetupDeviceList d = ListSetupDevices();
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d.deviceType, "HAL");
  EXPECT_FALSE(d.adapterDescription.empty());
  ASSERT_FALSE(d.modes.empty());
  for (const SetupMode& m : d.modes) {
    EXPECT_GE(m.width, 800);
    EXPECT_GE(m.height, 600);
  }
}

}  // namespace
