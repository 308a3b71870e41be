/*
 * Runs the display device enumeration over scripted adapters and compares the chosen device and
 * the status codes, then checks the text that describes a device. An enumeration test fills
 * `adapters` first and calls Enumerate after that, since the enumeration reads the adapters as
 * they stand at the call. Enumerate builds the rules, works through a Direct3D object that lives
 * for that call, and leaves its results in `list` and `windowed`, where the test reads them. The
 * text test needs none of this and is a plain table.
 */
#include "app/display_devices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/core/error_message.h"
#include "tests/support/scripted_adapters_fixture.h"

namespace {

class EnumerateTest : public ScriptedAdaptersTest {
 protected:
  // The accept rule is the one input a test can vary. A depth buffer is part of the rules in every
  // call, which is why a device scripted without depth formats ends up with no mode.
  EnumerationResult Enumerate(DeviceListRules::AcceptRule accept = GameAcceptDevice) {
    DeviceListRules rules;
    rules.acceptDevice = accept;
    rules.useDepthBuffer = true;
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    // Cleared before the call, so that a TRUE read afterwards was set by this enumeration and not
    // left by an earlier row of a table.
    windowed = 0;
    EnumerationResult r = EnumerateDisplayDevices(*d3d, rules, *list, windowed);
    d3d->Release();
    return r;
  }
  std::unique_ptr<DeviceList> list = std::make_unique<DeviceList>();
  BOOL windowed = 0;
};

TEST_F(EnumerateTest, GameUsesMixedVertexProcessingOnTheWindowedHardwareDevice) {
  adapters.adapters = {TypicalAdapter("First"), TypicalAdapter("Second")};
  EnumerationResult r = Enumerate();
  EXPECT_EQ(r.status, S_OK);
  EXPECT_EQ(r.referenceWarning, S_OK);
  EXPECT_TRUE(windowed);
  EXPECT_EQ(list->currentAdapter, 0u);
  EXPECT_EQ(list->CurrentAdapter().currentDevice, 0u);
  // The hardware device of the first adapter gets mixed vertex processing, while device 1 of the
  // same adapter stays with software processing.
  EXPECT_EQ(list->CurrentMode().behaviorFlags, D3DCREATE_MIXED_VERTEXPROCESSING);
  EXPECT_EQ(list->adapters[0].devices[1].modes[0].behaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
}

TEST_F(EnumerateTest, StatusAndReferenceWarningCodes) {
  using Script = std::function<void(std::vector<ScriptedAdapters::Adapter>&)>;
  // Refuses one format on the hardware device and leaves the rest to the game's own rule, so the
  // reference device can still take the desktop format.
  auto rejectDesktopOnHal = [](const D3DCAPS8& caps, DWORD flags, D3DFORMAT format) -> HRESULT {
    if (caps.DeviceType == D3DDEVTYPE_HAL && format == D3DFMT_X8R8G8B8) return E_FAIL;
    return GameAcceptDevice(caps, flags, format);
  };
  struct Case {
    const char* name;
    Script script;
    DeviceListRules::AcceptRule accept;
    HRESULT status, warning;
  } cases[] = {
      {"no adapter", [](auto& a) { a.clear(); }, GameAcceptDevice, kAppErrNoCompatibleDevices, S_OK},
      {"only small modes", [](auto& a) { a[0].modes = {Mode(640, 480, D3DFMT_X8R8G8B8)}; }, GameAcceptDevice,
       kAppErrNoCompatibleDevices, S_OK},
      {"nothing windowed",
       [](auto& a) {
         for (auto& d : a[0].devices) d.caps.Caps2 = 0;
       },
       GameAcceptDevice, kAppErrNoWindowableDevices, S_OK},
      {"hardware takes no format", [](auto& a) { a[0].devices[0].fullScreenFormats = {}; }, GameAcceptDevice, S_OK,
       kAppErrNoHardwareDevice},
      {"hardware gets no mode", [](auto& a) { a[0].devices[0].depthFormats = {}; }, GameAcceptDevice, S_OK,
       kAppErrHalNotCompatible},
      {"hardware not windowed", [](auto& a) { a[0].devices[0].caps.Caps2 = 0; }, GameAcceptDevice, S_OK,
       kAppErrNoWindowedHal},
      {"hardware lacks the desktop format", [](auto& a) { a[0].devices[0].fullScreenFormats = {D3DFMT_R5G6B5}; },
       GameAcceptDevice, S_OK, kAppErrNoDesktopHal},
      {"hardware refuses the desktop format", [](auto&) {}, rejectDesktopOnHal, S_OK, kAppErrNoHalThisMode},
  };
  for (const Case& c : cases) {
    // A script changes the adapter in place, so each row starts from a fresh one; `list` is shared
    // by all rows.
    adapters.adapters = {TypicalAdapter("Card")};
    c.script(adapters.adapters);
    EnumerationResult r = Enumerate(c.accept);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.referenceWarning, c.warning) << c.name;
    if (c.status == S_OK) {
      EXPECT_TRUE(windowed) << c.name;
      // A warning means that the choice fell to the reference device instead of the hardware one,
      // so the expected type follows from the warning column.
      EXPECT_EQ(list->CurrentDevice().deviceType, c.warning == S_OK ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF) << c.name;
    }
  }
}

TEST_F(EnumerateTest, WindowedDeviceMayBeOnALaterAdapter) {
  ScriptedAdapters::Adapter fullScreenOnly = TypicalAdapter("First");
  // With Caps2 at 0 a device does not report D3DCAPS2_CANRENDERWINDOWED, so the first adapter has
  // nothing for a window and the choice moves on to adapter 1.
  for (auto& d : fullScreenOnly.devices) d.caps.Caps2 = 0;
  adapters.adapters = {fullScreenOnly, TypicalAdapter("Second")};
  EXPECT_EQ(Enumerate().status, S_OK);
  EXPECT_EQ(list->currentAdapter, 1u);
  EXPECT_EQ(list->CurrentDevice().deviceType, D3DDEVTYPE_HAL);
}

// The adapter's name appears for a hardware device alone. Other types call hardware and mixed
// processing "simulated", but software processing keeps its plain name.
TEST(DeviceStatsText, NamesTypeVertexProcessingAndAdapter) {
  struct Case {
    D3DDEVTYPE type;
    DWORD flags;
    const char* text;
  } cases[] = {
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, "HAL (pure hw vp): Card"},
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, "HAL (hw vp): Card"},
      {D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING, "HAL (mixed vp): Card"},
      {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "HAL (sw vp): Card"},
      {D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, "REF (simulated pure hw vp)"},
      {D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING, "REF (simulated hw vp)"},
      {D3DDEVTYPE_REF, D3DCREATE_MIXED_VERTEXPROCESSING, "REF (simulated mixed vp)"},
      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "REF (sw vp)"},
      {D3DDEVTYPE_SW, D3DCREATE_MIXED_VERTEXPROCESSING, "SW (simulated mixed vp)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceStatsText(c.type, c.flags, "Card"), c.text);
}

}  // namespace
