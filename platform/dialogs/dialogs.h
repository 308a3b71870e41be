// Modal dialogs built from a dialog template: a table of controls with their ids, kinds,
// texts and positions in dialog units. The program's own code fills and reads the controls
// by id through DialogControls, so its logic does not depend on the toolkit. The real
// backend shows the dialog with Qt Widgets (qt_dialogs.cpp); the headless one keeps the
// control states in memory and plays a script of user actions (scripted_dialogs.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

enum class ControlKind {
  DefaultButton,  // closes the dialog through OnOk
  CancelButton,   // closes the dialog without OnOk
  GroupBox,       // a frame with an optional title
  Label,
  CheckBox,
  RadioButton,  // one of the dialog's radio buttons; checking one clears the others
  Slider,       // horizontal, ticks on both sides
  ReadOnlyEdit,
  DropDownList,  // a non-editable drop-down list
};

struct ControlTemplate {
  int id;  // -1 for controls that are never addressed
  ControlKind kind;
  std::string text;         // caption; for a drop-down list its initial items, separated by '\n'
  int x, y, width, height;  // dialog units
  bool visible = true;
};

struct DialogTemplate {
  std::string caption;
  int width, height;  // dialog units
  std::vector<ControlTemplate> controls;
  // The window icon: iconSize x iconSize pixels, 0xAARRGGBB, rows top first. Empty: none.
  int iconSize = 0;
  std::vector<std::uint32_t> iconPixels;
};

// The controls of a running dialog, by id. Reads of unknown ids give empty values.
class DialogControls {
 public:
  virtual ~DialogControls() = default;
  virtual void SetCheck(int id, bool checked) = 0;
  virtual bool GetCheck(int id) = 0;
  virtual void SetText(int id, const std::string& text) = 0;
  virtual std::string GetText(int id) = 0;
  virtual void ListReset(int id) = 0;
  virtual void ListAdd(int id, const std::string& item) = 0;
  virtual int ListCount(int id) = 0;
  virtual std::string ListItem(int id, int index) = 0;
  virtual void ListSetSelection(int id, int index) = 0;  // -1: nothing selected
  virtual int ListSelection(int id) = 0;
  virtual void SliderSetRange(int id, int low, int high) = 0;
  virtual void SliderSetTickFrequency(int id, int frequency) = 0;
  virtual void SliderSetPosition(int id, int position) = 0;  // clamped to the range
  virtual int SliderPosition(int id) = 0;
  virtual void EnableControl(int id, bool enabled) = 0;
  virtual bool IsControlEnabled(int id) = 0;
  // What a user's pick in a list does: the selection moves and the handler hears of it.
  virtual void UserSelects(int id, int index) = 0;

  // Selects the first item that begins with `prefix` (case-blind), searching from the item
  // after `after` and wrapping round; returns its index, or -1 leaving the selection.
  int ListSelectPrefix(int id, int after, const std::string& prefix);
};

// What the program does when the dialog opens and when OK is pressed.
class DialogHandler {
 public:
  virtual ~DialogHandler() = default;
  virtual void OnInit(DialogControls& controls) = 0;
  // Returns true to close the dialog with IDOK, false to keep it open.
  virtual bool OnOk(DialogControls& controls) = 0;
  // The user picked an item of the list `id` (not called for changes made by the program).
  virtual void OnSelectionChange(DialogControls& controls, int id) {
    (void)controls;
    (void)id;
  }
};

constexpr int kDialogOk = 1;      // IDOK
constexpr int kDialogCancel = 2;  // IDCANCEL

class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  virtual int RunModal(const DialogTemplate& dialog, DialogHandler& handler, HWND owner) = 0;
};

// Runs the dialog modally and returns kDialogOk or kDialogCancel.
int RunModalDialog(const DialogTemplate& dialog, DialogHandler& handler, HWND owner);
// Installs a backend; nullptr goes back to the Qt one.
void SetDialogBackend(DialogBackend* backend);
DialogBackend& QtDialogs();
// Whether the Qt backend has somewhere to show a dialog: a display the environment names
// (DISPLAY, WAYLAND_DISPLAY) or a platform asked for (QT_QPA_PLATFORM, "offscreen" in
// tests). Without one the toolkit would abort the program.
bool DialogDisplayAvailable();

// How a user closes a dialog of the Qt backend in tests.
enum class DialogClose { OkButton, EscapeKey, CloseButton };
// Test hook of the Qt backend: when the next dialog is shown, `actions` runs on its live
// controls, then each way of closing in turn while the dialog is still open.
void QueueQtDialogActions(std::function<void(DialogControls&)> actions, std::vector<DialogClose> closes);
