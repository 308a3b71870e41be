/*
 * Drives the Direct3D framework through start-up, screen mode switches, resets and the settings
 * dialog, using scripted adapters and a recording graphics backend. List() fills the display list,
 * Initialize3DEnvironment makes the windowed device, and the later calls switch, reset or replace
 * it. Along the way the framework calls RecordedSlots, whose log shows which steps ran and in what
 * order. Both backends must be set before List() creates Direct3D. Tests that loop over cases
 * build a new framework for each case and release its objects by hand.
 */
#include "app/device_framework.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/error_message.h"
#include "app/core/logs.h"
#include "app/display_devices.h"
#include "tests/support/memory_game_folder.h"
#include "tests/support/scripted_adapters_fixture.h"

namespace {

// The framework's slots, recording each call; results can be scripted per slot.
class RecordedSlots final : public DeviceSlots {
 public:
  HRESULT PrepareWindow() override { return Note("prepare"); }
  HRESULT InitDeviceObjects() override { return Note("init", initResult); }
  HRESULT RestoreDeviceObjects() override { return Note("restore", restoreResult); }
  HRESULT InvalidateDeviceObjects() override { return Note("invalidate"); }
  HRESULT DeleteDeviceObjects() override { return Note("delete"); }
  void RestoreWindowPlacement() override { Note("place"); }
  // Without a scripted function the result is 2, a cancel, so a test that doesn't care about the
  // dialog changes no settings through it.
  int RunDeviceDialog() override {
    Note("dialog");
    return dialog ? dialog() : 2;
  }
  // Errors go into their own list and not into `calls`, so an error box doesn't disturb the
  // comparisons of call order. The code is handed back unchanged for the framework to return.
  HRESULT ShowError(HRESULT code, int kind) override {
    errors.push_back({code, kind});
    return code;
  }
  // The name is recorded before the result is returned, so a slot scripted to fail still appears
  // in the log.
  HRESULT Note(const char* call, HRESULT result = S_OK) {
    calls.push_back(call);
    return result;
  }

  std::vector<std::string> calls;
  std::vector<std::pair<HRESULT, int>> errors;
  HRESULT initResult = S_OK, restoreResult = S_OK;
  // Runs in place of the user, and may change the framework's list before it returns the button.
  std::function<int()> dialog;
};

class DeviceFrameworkTest : public MemoryGameFolder {
 protected:
  void SetUp() override {
    MemoryGameFolder::SetUp();
    SetGraphicsBackend(&graphics);
    SetAdapterSource(&adapters);
    adapters.adapters = {TypicalAdapter("Card")};
    LogEnabled = 1;
  }
  void TearDown() override {
    // Tests that release the objects themselves set the pointers to null, which keeps them from
    // being released twice here. The device goes before the Direct3D object that made it.
    if (fw->device != nullptr) fw->device->Release();
    if (fw->direct3D != nullptr) fw->direct3D->Release();
    // The release above must have dropped the last reference; a device leaked by the framework
    // fails the test here.
    EXPECT_EQ(graphics.Count(gfx::ObjectKind::Device).Live(), 0);
    SetAdapterSource(nullptr);
    SetGraphicsBackend(nullptr);
    MemoryGameFolder::TearDown();
  }
  // The start-up list with the game's rules, for the screen size of "options.inf".
  void List(int w = 1024, int h = 768, int bpp = 32) {
    fw->direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    DeviceListRules rules;
    rules.acceptDevice = GameAcceptDevice;
    rules.useDepthBuffer = true;
    // The size goes into the rules, which pick the starting mode, and into the framework, as if
    // both had read it from the options.
    rules.screenWidth = fw->screenWidth = w;
    rules.screenHeight = fw->screenHeight = h;
    rules.screenBpp = fw->screenBpp = bpp;
    ASSERT_EQ(EnumerateDisplayDevices(*fw->direct3D, rules, fw->list, fw->windowed).status, S_OK);
    // The windowed back buffer takes its size from this rectangle, hence the 640 x 480 expected
    // after initialization although the chosen mode is larger.
    fw->clientRect = {0, 0, 640, 480};
  }
  // Splits a log at '\n' and drops '\r'. Text after the last line end is not returned, so a line
  // counts only once it is finished.
  std::vector<std::string> Lines(const char* file) {
    std::vector<std::string> lines;
    std::string text = Text(std::string("/game/") + file), line;
    for (char c : text) {
      if (c == '\r') continue;
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }

  RecordingGraphics graphics;
  ScriptedAdapters adapters;
  RecordedSlots slots;
  std::unique_ptr<DeviceFramework> fw = std::make_unique<DeviceFramework>();
};

using Calls = std::vector<std::string>;

TEST_F(DeviceFrameworkTest, CreatesWindowedThenGoesFullScreenInTheChosenMode) {
  List();
  ASSERT_EQ(Initialize3DEnvironment(*fw, slots), S_OK);
  // The window is put in place after the device exists and before the objects are made on it.
  EXPECT_EQ(slots.calls, (Calls{"prepare", "place", "init", "restore"}));
  EXPECT_EQ(Lines("exit.log"), (Calls{"Initialize3DEnvironment - entering", "param. - ok", "D3DDevice created",
                                      "InitDeviceObjects ok", "RestoreDeviceObjects ok"}));
  // A reference, so the checks after the switch to full screen see the new values without fetching
  // them again.
  const D3DPRESENT_PARAMETERS& pp = fw->presentParams;
  EXPECT_TRUE(pp.Windowed);
  EXPECT_EQ(pp.BackBufferWidth, 640u);
  EXPECT_EQ(pp.BackBufferHeight, 480u);
  EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
  // Direct3D 8 accepts only the default interval for a windowed device; the immediate one is
  // expected further down, after the switch to full screen.
  EXPECT_EQ(pp.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
  EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_TRUE(pp.EnableAutoDepthStencil);
  EXPECT_EQ(fw->behaviorFlags, D3DCREATE_MIXED_VERTEXPROCESSING);
  EXPECT_EQ(fw->deviceStatsText, "HAL (mixed vp): Card");
  EXPECT_TRUE(fw->active);
  EXPECT_EQ(fw->backBufferDesc.Width, 640u);

  slots.calls.clear();
  // Zeroing the sizes shows that the switch itself writes them back from the chosen mode;
  // otherwise the 1024 and 32 below could be left over from List().
  fw->screenWidth = fw->screenHeight = fw->screenBpp = 0;
  ASSERT_EQ(EnterFullScreenAtStartup(*fw, slots), S_OK);
  // There is no "delete" or "init" here: the switch resets the existing device, so only the
  // objects that cannot survive a reset are dropped and restored.
  EXPECT_EQ(slots.calls, (Calls{"prepare", "invalidate", "restore"}));
  EXPECT_FALSE(pp.Windowed);
  EXPECT_EQ(pp.BackBufferWidth, 1024u);
  EXPECT_EQ(pp.BackBufferHeight, 768u);
  EXPECT_EQ(pp.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(fw->backBufferDesc.Width, 1024u);
  EXPECT_EQ(fw->screenWidth, 1024);
  EXPECT_EQ(fw->screenBpp, 32);
  EXPECT_TRUE(fw->ready);
  EXPECT_FALSE(fw->list.CurrentDevice().windowed);

  // A failed switch to full screen at start-up is reported, and the game is not ready.
  ASSERT_EQ(SwitchScreenMode(*fw, slots), S_OK);  // back to the window
  // The failure comes in the last step, restoring the objects after the reset. The start-up call
  // turns it into E_FAIL and does not pass on the out-of-memory code.
  slots.restoreResult = E_OUTOFMEMORY;
  EXPECT_EQ(EnterFullScreenAtStartup(*fw, slots), E_FAIL);
  EXPECT_FALSE(fw->ready);
}

TEST_F(DeviceFrameworkTest, FailedCreationFallsBackToTheReferenceDevice) {
  struct Case {
    const char* name;
    HRESULT halCreate, refCreate, init;
    HRESULT result;
    D3DDEVTYPE finalType;
    // How often "Init3denv - ok" must appear in the log. In these cases it is once per failed
    // attempt: 1 when the reference device then works, 2 when both devices fail.
    int fallbackLines;
  } cases[] = {
      {"hardware refused", D3DERR_NOTAVAILABLE, S_OK, S_OK, S_OK, D3DDEVTYPE_REF, 1},
      {"both refused", D3DERR_NOTAVAILABLE, D3DERR_OUTOFVIDEOMEMORY, S_OK, D3DERR_OUTOFVIDEOMEMORY, D3DDEVTYPE_REF, 2},
      {"objects fail", S_OK, S_OK, E_OUTOFMEMORY, E_OUTOFMEMORY, D3DDEVTYPE_REF, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Device 0 is the HAL and device 1 the reference device, so each can be made to refuse on its
    // own.
    adapters.adapters[0].devices[0].createResult = c.halCreate;
    adapters.adapters[0].devices[1].createResult = c.refCreate;
    // The log is appended to across cases, so an old one would spoil the line count.
    fs.Remove("/game/exit.log");
    fw = std::make_unique<DeviceFramework>();
    slots = RecordedSlots{};
    slots.initResult = c.init;
    // Comes after the new framework is made, because it fills that object's list and Direct3D
    // pointer.
    List();
    EXPECT_EQ(Initialize3DEnvironment(*fw, slots), c.result);
    ASSERT_EQ(slots.errors.size(), 1u) << "only the hardware failure shows a box";
    // The box shows the first failure: the HAL's own code if it was refused, else the code from
    // InitDeviceObjects. With both refused that is D3DERR_NOTAVAILABLE, although the call returns
    // the reference device's error.
    EXPECT_EQ(slots.errors[0], std::make_pair(c.halCreate != S_OK ? c.halCreate : c.init, 2));
    EXPECT_EQ(fw->list.CurrentDevice().deviceType, c.finalType);
    const Calls lines = Lines("exit.log");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Init3denv - ok"), c.fallbackLines);
    if (c.result == S_OK) {
      EXPECT_EQ(fw->deviceStatsText, "REF (sw vp)");
      EXPECT_NE(fw->device, nullptr);
    } else {
      EXPECT_EQ(fw->device, nullptr);
      EXPECT_EQ(graphics.Count(gfx::ObjectKind::Device).Live(), 0);
    }
    if (c.init != S_OK) {
      // Both devices were created and both failed in "init", so the clean-up must have run once
      // for each.
      EXPECT_EQ(std::count(slots.calls.begin(), slots.calls.end(), "invalidate"), 2);
      EXPECT_EQ(std::count(slots.calls.begin(), slots.calls.end(), "delete"), 2);
    }
    // TearDown sees only the last framework, so each pass has to release its own device and then
    // its Direct3D object. The nulls stop a second release after the last pass.
    if (fw->device != nullptr) fw->device->Release();
    fw->device = nullptr;
    fw->direct3D->Release();
    fw->direct3D = nullptr;
  }
}

TEST_F(DeviceFrameworkTest, CreationUsesTheDirect3DOrdinalOfTheListedAdapter) {
  ScriptedAdapters::Adapter small = TypicalAdapter("Small");
  // With no mode but 640 x 480 this adapter is left out of the list. Entry 0 of the list is then
  // the adapter Direct3D knows as number 1.
  small.modes = {Mode(640, 480, D3DFMT_X8R8G8B8)};
  ScriptedAdapters::Adapter second = TypicalAdapter("Second");
  second.devices[0].createResult = S_OK;
  adapters.adapters = {small, second};
  // If the list index were passed on as the Direct3D number, creation would hit this device, fail
  // and show an error box.
  adapters.adapters[0].devices[0].createResult = D3DERR_INVALIDCALL;  // never to be asked
  List();
  // Makes sure the two numberings really differ; with both adapters listed the test would prove
  // nothing.
  ASSERT_EQ(fw->list.adapterCount, 1u);
  EXPECT_EQ(Initialize3DEnvironment(*fw, slots), S_OK);
  EXPECT_TRUE(slots.errors.empty());
  EXPECT_EQ(fw->deviceStatsText, "HAL (mixed vp): Second");
}

TEST_F(DeviceFrameworkTest, DisplayModeChangeThroughTheDialog) {
  struct Case {
    const char* name;
    int dialogResult;
    // Mode 3 is the 1024 x 768 x 32 already in use, and mode 0 is 800 x 600 x 16, which explains
    // the width of 800 and the depth of 16 checked for the new mode.
    DWORD newMode;  // chosen in the dialog
    bool extraReference;
    HRESULT result;
    // Not compared in the row with the held device, where the change stops before a new screen
    // size exists.
    DWORD width;
    Calls launch;
  } cases[] = {
      {"cancel", 2, 3, false, S_OK, 1024, {"CHANGING DISPLAY MODE"}},
      {"new mode", 1, 0, false, S_OK, 800, {"CHANGING DISPLAY MODE", "DISPLAY MODE CHANGED"}},
      {"held device", 1, 0, true, kAppErrNonZeroRefCount, 0, {"CHANGING DISPLAY MODE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs.Remove("/game/launch.log");
    fs.Remove("/game/exit.log");
    fw = std::make_unique<DeviceFramework>();
    slots = RecordedSlots{};
    List();
    ASSERT_EQ(Initialize3DEnvironment(*fw, slots), S_OK);
    ASSERT_EQ(EnterFullScreenAtStartup(*fw, slots), S_OK);
    IDirect3DDevice8* held = fw->device;
    // Stands for an object that still holds the device, so the framework's own release cannot
    // bring the count to zero.
    if (c.extraReference) held->AddRef();
    // Start-up has already logged "init" and other calls; clearing them leaves the order of the
    // mode change alone.
    slots.calls.clear();
    // Set after `slots` was replaced, since that assignment wipes the scripted function. It writes
    // to the list as the real dialog does when a choice is accepted.
    slots.dialog = [&] {
      EXPECT_TRUE(fw->windowed) << "the dialog opens over the window";
      fw->list.CurrentDevice().currentMode = c.newMode;
      fw->list.CurrentDevice().windowed = 0;
      return c.dialogResult;
    };
    EXPECT_EQ(ChangeDisplayMode(*fw, slots), c.result);
    EXPECT_EQ(Lines("launch.log"), c.launch);
    if (c.extraReference) {
      const Calls lines = Lines("exit.log");
      // The framework logs the count left after its own release, which is the one reference taken
      // by the test.
      EXPECT_NE(std::find(lines.begin(), lines.end(), "REFERENCE(S) = 1"), lines.end());
      ASSERT_EQ(slots.errors.size(), 1u);
      EXPECT_EQ(slots.errors[0], std::make_pair(kAppErrNonZeroRefCount, 1));
      // A result of 0 shows that the framework had given up its reference and the test's was the
      // last.
      EXPECT_EQ(held->Release(), 0u);
    } else {
      EXPECT_TRUE(slots.errors.empty());
      EXPECT_FALSE(fw->windowed);
      EXPECT_FALSE(fw->presentParams.Windowed);
      EXPECT_EQ(fw->presentParams.BackBufferWidth, c.width);
      EXPECT_EQ(fw->screenWidth, int(c.width));
    }
    if (c.dialogResult == 1 && !c.extraReference) {
      // The objects are deleted (writing "options.inf") before the device is made again.
      const auto del = std::find(slots.calls.begin(), slots.calls.end(), "delete");
      ASSERT_NE(del, slots.calls.end());
      // The search starts at "delete", so it finds an "init" only if one came after it.
      EXPECT_NE(std::find(del, slots.calls.end(), "init"), slots.calls.end());
      EXPECT_EQ(fw->screenBpp, 16);
    }
    if (fw->device != nullptr) fw->device->Release();
    fw->device = nullptr;
    fw->direct3D->Release();
    fw->direct3D = nullptr;
  }
}

TEST_F(DeviceFrameworkTest, ResetAndWindowedDeviceFailures) {
  List();
  ASSERT_EQ(Initialize3DEnvironment(*fw, slots), S_OK);
  // With the animation stopped, a reset must ask for one single step so that the picture is drawn
  // again.
  fw->frameMoving = 0;
  ASSERT_EQ(ResetDevice(*fw, slots), S_OK);
  EXPECT_TRUE(fw->singleStep);
  slots.restoreResult = E_OUTOFMEMORY;
  // Unlike the start-up switch, ResetDevice returns the slot's own error code.
  EXPECT_EQ(ResetDevice(*fw, slots), E_OUTOFMEMORY);
  // Success again, so that the failure below can only come from the missing windowed support.
  slots.restoreResult = S_OK;

  // No device renders windowed: the switch to a windowed device fails without a box.
  for (DWORD d = 0; d < fw->list.CurrentAdapter().deviceCount; ++d)
    fw->list.CurrentAdapter().devices[d].canDoWindowed = 0;
  EXPECT_EQ(SwitchToWindowedDevice(*fw, slots), E_FAIL);
  EXPECT_TRUE(slots.errors.empty());
  // The search failed before anything was given up, so the old device is still there for TearDown
  // to release.
  EXPECT_NE(fw->device, nullptr);

  // A framework that was never initialized has no device to reset, and the call must answer with a
  // plain failure.
  DeviceFramework empty;
  EXPECT_EQ(ResetDevice(empty, slots), E_FAIL);
}

}  // namespace
