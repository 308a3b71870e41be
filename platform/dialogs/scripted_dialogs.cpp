/*
 * Runs a dialog without a screen. The template becomes a map of control states, OnInit fills them,
 * the script changes them as a user would, and OnOk decides whether an OK stands. Each run builds
 * its own controls, so no control state passes from one run to the next.
 */
#include "platform/dialogs/scripted_dialogs.h"

#include <algorithm>

MemoryControls::MemoryControls(const DialogTemplate& dialog, DialogHandler* handler) : handler_(handler) {
  for (const ControlTemplate& c : dialog.controls) {
    if (c.id < 0) continue;
    State& s = controls_[c.id];
    s.visible = c.visible;
    s.radio = c.kind == ControlKind::RadioButton;
    if (c.kind == ControlKind::DropDownList) {
      size_t start = 0;
      // Two items with a '\n' after each give two entries, as a trailing separator adds no empty
      // one. An empty text gives an empty list.
      while (start < c.text.size()) {
        size_t end = c.text.find('\n', start);
        if (end == std::string::npos) end = c.text.size();
        s.items.push_back(c.text.substr(start, end - start));
        start = end + 1;
      }
    } else {
      s.text = c.text;
    }
  }
}

void MemoryControls::SetCheck(int id, bool checked) {
  // An unknown id gets a fresh default state here, as in the other accessors that index the map.
  State& s = controls_[id];
  if (s.radio && checked)
    for (auto& [other, state] : controls_)
      if (state.radio) state.checked = false;
  s.checked = checked;
}

void MemoryControls::UserSelects(int id, int index) {
  ListSetSelection(id, index);
  if (handler_) handler_->OnSelectionChange(*this, id);
}

void MemoryControls::ListReset(int id) {
  controls_[id].items.clear();
  controls_[id].selection = -1;
}

std::string MemoryControls::ListItem(int id, int index) {
  const State& s = controls_[id];
  return index >= 0 && index < static_cast<int>(s.items.size()) ? s.items[index] : std::string();
}

void MemoryControls::ListSetSelection(int id, int index) {
  State& s = controls_[id];
  s.selection = index >= 0 && index < static_cast<int>(s.items.size()) ? index : -1;
}

void MemoryControls::SliderSetRange(int id, int low, int high) {
  State& s = controls_[id];
  s.low = low;
  // std::clamp needs low <= high, so a range of 10 to 3 becomes 10 to 10 and the position moves to
  // 10.
  s.high = std::max(low, high);
  s.position = std::clamp(s.position, s.low, s.high);
}

void MemoryControls::SliderSetPosition(int id, int position) {
  State& s = controls_[id];
  s.position = std::clamp(position, s.low, s.high);
}

int ScriptedDialogs::RunModal(const DialogTemplate& dialog, DialogHandler& handler, HWND) {
  ++runs;
  MemoryControls controls(dialog, &handler);
  handler.OnInit(controls);
  // Without a script the dialog counts as cancelled, and OnOk is not called.
  const int button = script_ ? script_(controls) : kDialogCancel;
  if (button == kDialogOk && handler.OnOk(controls)) return kDialogOk;
  return kDialogCancel;
}
