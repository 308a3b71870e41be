/*
 * Runs dialogs described by a template against two sets of controls, one held in memory and one
 * made of live Qt widgets, and checks that handlers see the same behaviour. A handler fills the
 * controls when the dialog opens, hears of the user's list picks and reads the controls back on
 * OK. Since a modal run blocks until the dialog closes, the Qt tests queue a callback and a list
 * of ways to close beforehand. The callback acts as the user while the dialog is open.
 */
#include "platform/dialogs/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

namespace {

DialogTemplate Sample() {
  DialogTemplate d;
  d.caption = "Sample";
  d.width = 200;
  d.height = 120;
  // An entry holds the id, kind and text, then position and size. The text of a list gives its
  // first items, one to a line, so control 12 starts with three.
  d.controls = {
      {1, ControlKind::DefaultButton, "OK", 140, 100, 50, 14},
      {-1, ControlKind::GroupBox, "Frame", 5, 5, 190, 90},
      {10, ControlKind::CheckBox, "Check", 10, 15, 60, 10},
      {11, ControlKind::Slider, "Slider", 10, 30, 100, 20},
      {12, ControlKind::DropDownList, "One\nTwo\nThree", 10, 55, 80, 50},
      {13, ControlKind::ReadOnlyEdit, "", 100, 15, 80, 12},
  };
  // The icon is square: size 2 needs 2 * 2 = 4 pixels.
  d.iconSize = 2;
  d.iconPixels = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x00000000u};
  return d;
}

// Fills the controls on opening, and on OK records what the user left in them.
struct Recorder final : DialogHandler {
  void OnInit(DialogControls& c) override {
    c.SetCheck(10, true);
    c.SliderSetRange(11, 0, 100);
    c.SliderSetTickFrequency(11, 20);
    c.SliderSetPosition(11, 40);
    c.ListSetSelection(12, 1);
    c.SetText(13, "HAL");
  }
  // The controls are read while the dialog is still open. Returning false refuses the OK and
  // leaves the dialog running, so this can be called more than once in a run.
  bool OnOk(DialogControls& c) override {
    ++oks;
    checked = c.GetCheck(10);
    position = c.SliderPosition(11);
    selection = c.ListSelection(12);
    item = c.ListItem(12, selection);
    text = c.GetText(13);
    return acceptOk;
  }
  int oks = 0;
  bool acceptOk = true;
  bool checked = false;
  // No list index or slider position in these tests is -1, so a value that was never recorded
  // stands out.
  int position = -1, selection = -1;
  std::string item, text;
};

TEST(Dialogs, MemoryControlsKeepStatesAndSearchListsByPrefixWrappingRound) {
  MemoryControls c(Sample());
  EXPECT_EQ(c.ListCount(12), 3) << "initial items of the template";
  EXPECT_EQ(c.ListSelection(12), -1);
  c.SliderSetRange(11, 0, 100);
  // A position past the range is clamped to its end, so 150 becomes 100.
  c.SliderSetPosition(11, 150);
  EXPECT_EQ(c.SliderPosition(11), 100);
  c.ListAdd(12, "two more");
  // The search ignores case and starts after the given index. With One, Two, Three, two more,
  // starting from 1 passes over Three and finds index 3.
  EXPECT_EQ(c.ListSelectPrefix(12, 0, "TWO"), 1);
  EXPECT_EQ(c.ListSelectPrefix(12, 1, "two"), 3) << "searches from the item after";
  EXPECT_EQ(c.ListSelectPrefix(12, 3, "one"), 0) << "wraps round";
  EXPECT_EQ(c.ListSelectPrefix(12, 0, "four"), -1);
  EXPECT_EQ(c.ListSelection(12), 0) << "a failed search keeps the selection";
  c.ListReset(12);
  EXPECT_EQ(c.ListCount(12), 0);
  // An empty list must end the wrapping search with -1.
  EXPECT_EQ(c.ListSelectPrefix(12, 0, "one"), -1);
}

class QtDialogTest : public ::testing::Test {
 protected:
  // Without the offscreen platform the dialogs would need a real display. A failed assertion here
  // keeps the test body from running.
  void SetUp() override { ASSERT_STREQ(getenv("QT_QPA_PLATFORM"), "offscreen"); }
};

TEST_F(QtDialogTest, OkRunsTheHandlerOnTheLiveWidgets) {
  Recorder handler;
  QueueQtDialogActions(
      [](DialogControls& c) {
        EXPECT_EQ(c.ListCount(12), 3);
        EXPECT_EQ(c.ListItem(12, 2), "Three");
        // Reading 40 shows that OnInit has already run when the queued callback starts.
        EXPECT_EQ(c.SliderPosition(11), 40);
        c.SetCheck(10, false);
        c.SliderSetPosition(11, 60);
        c.ListSetSelection(12, 2);
      },
      {DialogClose::OkButton});
  EXPECT_EQ(RunModalDialog(Sample(), handler, nullptr), kDialogOk);
  EXPECT_EQ(handler.oks, 1);
  EXPECT_FALSE(handler.checked);
  EXPECT_EQ(handler.position, 60);
  EXPECT_EQ(handler.item, "Three");
  EXPECT_EQ(handler.text, "HAL");
}

TEST_F(QtDialogTest, AReadOnlyTextLongerThanItsFieldShowsItsStart) {
  Recorder handler;
  // Both locals are captured by reference, which works because the callback runs inside
  // RunModalDialog, before they go out of scope.
  const std::string text = "llvmpipe (LLVM 15.0.6, 256 bits) on the first display of a long adapter name";
  int shownFrom = -1;
  QueueQtDialogActions(
      [&](DialogControls& c) {
        c.SetText(13, text);
        auto* field = QApplication::activeModalWidget()->findChild<QLineEdit*>("control_13");
        // A failed assertion leaves just this callback. shownFrom then stays -1 and fails the
        // check after the dialog has closed.
        ASSERT_NE(field, nullptr);
        ASSERT_GT(field->fontMetrics().horizontalAdvance(field->text()), field->width()) << "the text must not fit";
        // QLineEdit puts its cursor at the end when text is set, which would scroll a long text to
        // its tail. A cursor at 0 shows the start instead.
        shownFrom = field->cursorPosition();
      },
      {DialogClose::OkButton});
  RunModalDialog(Sample(), handler, nullptr);
  EXPECT_EQ(shownFrom, 0) << "the field scrolls to its cursor";
  EXPECT_EQ(handler.text, text);
}

TEST_F(QtDialogTest, EscapeAndTheCloseButtonCancelWithoutTheHandler) {
  for (DialogClose close : {DialogClose::EscapeKey, DialogClose::CloseButton}) {
    Recorder handler;
    // The null callback means no edits, just the closing action. Each run needs its own queued
    // action, or nothing would end the modal loop.
    QueueQtDialogActions(nullptr, {close});
    EXPECT_EQ(RunModalDialog(Sample(), handler, nullptr), kDialogCancel);
    EXPECT_EQ(handler.oks, 0);
  }
}

TEST_F(QtDialogTest, AHandlerThatRefusesOkKeepsTheDialogOpen) {
  Recorder handler;
  handler.acceptOk = false;
  // The final Escape is what ends the run, because both OKs are refused.
  QueueQtDialogActions(nullptr, {DialogClose::OkButton, DialogClose::OkButton, DialogClose::EscapeKey});
  EXPECT_EQ(RunModalDialog(Sample(), handler, nullptr), kDialogCancel);
  EXPECT_EQ(handler.oks, 2) << "still open after each refused OK, until Escape";
}

}  // namespace

namespace {

// Picks of the user reach the handler; the program's own selections do not.
struct Picker final : DialogHandler {
  void OnInit(DialogControls& c) override { c.ListSetSelection(12, 0); }
  bool OnOk(DialogControls&) override { return true; }
  // The list already holds the new selection when this is called. Disabling another control from
  // here checks that a handler may change the dialog during the notification.
  void OnSelectionChange(DialogControls& c, int id) override {
    picks.push_back({id, c.ListSelection(id)});
    c.EnableControl(13, false);
  }
  std::vector<std::pair<int, int>> picks;
};

TEST(Dialogs, UserPicksReachTheHandlerOnBothBackends) {
  DialogTemplate d = Sample();
  d.controls.push_back({20, ControlKind::RadioButton, "One", 10, 80, 50, 10});
  // The extra false at the end makes this radio button start hidden; it still takes part in the
  // exclusion.
  d.controls.push_back({21, ControlKind::RadioButton, "Two", 60, 80, 50, 10, false});
  {
    Picker picker;
    MemoryControls c(d, &picker);
    // The test calls OnInit itself, and the empty picks after it show that setting a selection
    // from code does not notify.
    picker.OnInit(c);
    EXPECT_TRUE(picker.picks.empty());
    c.UserSelects(12, 2);
    EXPECT_EQ(picker.picks, (std::vector<std::pair<int, int>>{{12, 2}}));
    EXPECT_FALSE(c.IsControlEnabled(13));
    c.SetCheck(20, true);
    c.SetCheck(21, true);
    EXPECT_FALSE(c.GetCheck(20)) << "radio buttons exclude each other";
    EXPECT_FALSE(c.IsVisible(21));
  }
  Picker picker;
  QueueQtDialogActions(
      [](DialogControls& c) {
        c.UserSelects(12, 1);
        EXPECT_FALSE(c.IsControlEnabled(13));
        c.SetCheck(20, true);
        c.SetCheck(21, true);
        EXPECT_FALSE(c.GetCheck(20));
      },
      {DialogClose::OkButton});
  EXPECT_EQ(RunModalDialog(d, picker, nullptr), kDialogOk);
  // One entry is expected: neither the selection made in OnInit nor the radio changes may add
  // another.
  EXPECT_EQ(picker.picks, (std::vector<std::pair<int, int>>{{12, 1}}));
}

}  // namespace
