/*
 * Checks the display settings dialog at three levels: whole runs with a scripted backend, direct
 * calls on the dialog object with in-memory controls, and real Qt widgets. The fixture lists two
 * scripted adapters into a DeviceFramework, and the dialog reads its boxes from that list and
 * writes an accepted choice back to it. A script or queued action therefore has to be set before
 * RunDeviceDialog is called, and the tests look at the list afterwards to see whether the choice
 * was stored.
 */
#include "app/device_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/display_devices.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "tests/support/scripted_adapters_fixture.h"

namespace {

// Copies a box's entries in display order, so one comparison covers the number of entries, their
// texts and their order.
std::vector<std::string> Items(DialogControls& c, int id) {
  std::vector<std::string> items;
  for (int i = 0; i < c.ListCount(id); ++i) items.push_back(c.ListItem(id, i));
  return items;
}
using Texts = std::vector<std::string>;

class DeviceDialogTest : public ScriptedAdaptersTest {
 protected:
  void SetUp() override {
    ScriptedAdaptersTest::SetUp();
    ScriptedAdapters::Adapter first = TypicalAdapter("First");
    // Only the first adapter's HAL device gets multisample types. Its box then has three entries
    // with "none", while the reference device is left with "none" alone.
    first.devices[0].multiSamples = {D3DMULTISAMPLE_TYPE(2), D3DMULTISAMPLE_TYPE(4)};
    ScriptedAdapters::Adapter second = TypicalAdapter("Second");
    // A single mode that the first adapter lacks makes it plain whether the mode box was refilled
    // after a change of adapter.
    second.modes = {Mode(1600, 1200, D3DFMT_X8R8G8B8)};
    adapters.adapters = {first, second};
    fw->direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    DeviceListRules rules;
    rules.acceptDevice = GameAcceptDevice;
    // The wanted screen size decides the starting mode: 1024 x 768 x 32 is entry 3 of the first
    // adapter's HAL modes, the index the tests expect before a change.
    rules.screenWidth = 1024;
    rules.screenHeight = 768;
    rules.screenBpp = 32;
    ASSERT_EQ(EnumerateDisplayDevices(*fw->direct3D, rules, fw->list, fw->windowed).status, S_OK);
    SetDialogBackend(&dialogs);
  }
  void TearDown() override {
    // The backend pointer refers to a fixture member and must be cleared before that member goes.
    SetDialogBackend(nullptr);
    fw->direct3D->Release();
    ScriptedAdaptersTest::TearDown();
  }
  std::unique_ptr<DeviceFramework> fw = std::make_unique<DeviceFramework>();
  ScriptedDialogs dialogs;
};

TEST_F(DeviceDialogTest, OpensWithTheFourBoxesFilledFromTheCurrentChoice) {
  // Set before the dialog opens, so the box must start at entry 2 of "none", "2 samples", "4
  // samples" and not at the first.
  fw->list.CurrentDevice().multiSampleType = D3DMULTISAMPLE_TYPE(4);
  dialogs.SetScript([](DialogControls& c) {
    EXPECT_EQ(Items(c, kIdAdapterCombo), (Texts{"First", "Second"}));
    EXPECT_EQ(c.ListSelection(kIdAdapterCombo), 0);
    EXPECT_EQ(Items(c, kIdDeviceCombo), (Texts{"HAL", "REF"}));
    EXPECT_EQ(c.ListSelection(kIdDeviceCombo), 0);
    EXPECT_EQ(Items(c, kIdModeCombo),
              (Texts{"800 x 600 x 16", "1024 x 768 x 16", "800 x 600 x 32", "1024 x 768 x 32", "1280 x 600 x 32"}));
    EXPECT_EQ(c.ListSelection(kIdModeCombo), 3);
    EXPECT_EQ(Items(c, kIdMultisampleCombo), (Texts{"none", "2 samples", "4 samples"}));
    EXPECT_EQ(c.ListSelection(kIdMultisampleCombo), 2);
    EXPECT_TRUE(c.GetCheck(kIdFullscreenRadio));
    EXPECT_FALSE(c.GetCheck(kIdWindowedRadio));
    EXPECT_TRUE(c.IsControlEnabled(kIdMultisampleCombo)) << "more than one type offered";
    EXPECT_TRUE(c.IsControlEnabled(kIdModeCombo));
    return kDialogCancel;
  });
  EXPECT_EQ(RunDeviceDialog(*fw), kDialogCancel);
  // Expectations inside a script prove nothing if the script is not called, so the number of runs
  // is checked too.
  EXPECT_EQ(dialogs.runs, 1);
}

TEST_F(DeviceDialogTest, OkWithoutAChangeIsCancelAndANewModeIsStored) {
  // The windowed flag set by the switch to the window before the dialog is no change.
  ASSERT_TRUE(fw->list.CurrentDevice().windowed);
  // Pressing OK with nothing altered has to come back as cancel, which spares the caller a
  // needless rebuild of the device.
  dialogs.SetScript([](DialogControls&) { return kDialogOk; });
  EXPECT_EQ(RunDeviceDialog(*fw), kDialogCancel);
  EXPECT_EQ(fw->list.CurrentDevice().currentMode, 3u);
  EXPECT_TRUE(fw->list.CurrentDevice().windowed) << "nothing is stored";

  dialogs.SetScript([](DialogControls& c) {
    c.ListSetSelection(kIdModeCombo, 1);
    return kDialogOk;
  });
  EXPECT_EQ(RunDeviceDialog(*fw), kDialogOk);
  EXPECT_EQ(fw->list.CurrentDevice().currentMode, 1u);
  // Storing a choice also stores full screen, so the windowed flag that survived the unchanged OK
  // is now cleared.
  EXPECT_FALSE(fw->list.CurrentDevice().windowed);

  dialogs.SetScript([](DialogControls& c) {
    // Entry 4 is picked but cancelled; the mode must stay at 1, the one stored by the run before.
    c.ListSetSelection(kIdModeCombo, 4);
    return kDialogCancel;
  });
  EXPECT_EQ(RunDeviceDialog(*fw), kDialogCancel);
  EXPECT_EQ(fw->list.CurrentDevice().currentMode, 1u);
}

TEST_F(DeviceDialogTest, SelectionChangesRefillTheBoxes) {
  DeviceDialog dialog(fw->list, *fw->direct3D);
  // The controls keep a pointer to the dialog for passing on user selections, so the dialog is
  // declared first and outlives them.
  MemoryControls c(DeviceDialogTemplate(), &dialog);
  // OnInit fills the boxes, and the selections below need entries to choose from.
  dialog.OnInit(c);
  EXPECT_FALSE(c.IsVisible(kIdWindowedRadio));
  // The reference device: its own modes, no multisampling, so that box is disabled.
  c.UserSelects(kIdDeviceCombo, 1);
  EXPECT_EQ(dialog.Current().device, 1u);
  // Each device remembers its own mode, so the dialog takes that one over and does not carry the
  // HAL index across.
  EXPECT_EQ(dialog.Current().mode, fw->list.adapters[0].devices[1].currentMode);
  EXPECT_EQ(Items(c, kIdMultisampleCombo), Texts{"none"});
  EXPECT_EQ(dialog.Current().multiSample, D3DMULTISAMPLE_NONE);
  EXPECT_FALSE(c.IsControlEnabled(kIdMultisampleCombo));
  // Another adapter: its devices and its one mode.
  c.UserSelects(kIdAdapterCombo, 1);
  EXPECT_EQ(dialog.Current().adapter, 1u);
  EXPECT_EQ(dialog.Current().device, 0u);
  EXPECT_EQ(Items(c, kIdModeCombo), Texts{"1600 x 1200 x 32"});
  EXPECT_EQ(dialog.Current().windowed, 0);
  // Until OnOk the selections live in the dialog's own choice; this call copies them into the
  // framework's list.
  ASSERT_TRUE(dialog.OnOk(c));
  EXPECT_TRUE(dialog.Stored());
  EXPECT_EQ(fw->list.currentAdapter, 1u);
  EXPECT_EQ(fw->list.CurrentMode().width, 1600u);
}

TEST_F(DeviceDialogTest, WidgetsOnTheOffscreenPlatform) {
  // Taking the scripted backend away makes RunDeviceDialog use the Qt widgets. The actions must be
  // queued beforehand, since the call does not return until the dialog closes.
  SetDialogBackend(nullptr);
  QueueQtDialogActions(
      [](DialogControls& c) {
        EXPECT_EQ(c.ListCount(kIdAdapterCombo), 2);
        EXPECT_EQ(c.ListCount(kIdDeviceCombo), 2);
        EXPECT_EQ(c.ListCount(kIdModeCombo), 5);
        EXPECT_EQ(c.ListCount(kIdMultisampleCombo), 3);
      },
      {DialogClose::OkButton});
  EXPECT_EQ(RunDeviceDialog(*fw), kDialogCancel) << "OK without a change";
  QueueQtDialogActions([](DialogControls& c) { c.ListSetSelection(kIdModeCombo, 0); }, {DialogClose::OkButton});
  EXPECT_EQ(RunDeviceDialog(*fw), kDialogOk);
  EXPECT_EQ(fw->list.CurrentDevice().currentMode, 0u);
  // Escape counts as cancel even after a new pick, so the mode stays at 0 from the previous run.
  QueueQtDialogActions([](DialogControls& c) { c.ListSetSelection(kIdModeCombo, 2); }, {DialogClose::EscapeKey});
  EXPECT_EQ(RunDeviceDialog(*fw), kDialogCancel);
  EXPECT_EQ(fw->list.CurrentDevice().currentMode, 0u);
  // A pick of the other adapter refills the live boxes before OK.
  QueueQtDialogActions(
      [](DialogControls& c) {
        // UserSelects notifies the dialog as a real pick would, and the mode box is refilled
        // before the next line reads it.
        c.UserSelects(kIdAdapterCombo, 1);
        EXPECT_EQ(Items(c, kIdModeCombo), Texts{"1600 x 1200 x 32"});
        EXPECT_EQ(c.ListSelection(kIdModeCombo), 0);
      },
      {DialogClose::OkButton});
  EXPECT_EQ(RunDeviceDialog(*fw), kDialogOk);
  EXPECT_EQ(fw->list.currentAdapter, 1u);
  EXPECT_EQ(fw->list.CurrentMode().width, 1600u);
}

}  // namespace
