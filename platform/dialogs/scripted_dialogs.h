// The dialog facet's headless twin: the control states kept in memory and a script of the
// user's actions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"

// Control states in memory, as the headless backend and the tests see them.
class MemoryControls final : public DialogControls {
 public:
  explicit MemoryControls(const DialogTemplate& dialog, DialogHandler* handler = nullptr);
  void SetCheck(int id, bool checked) override;
  bool GetCheck(int id) override { return controls_[id].checked; }
  void SetText(int id, const std::string& text) override { controls_[id].text = text; }
  std::string GetText(int id) override { return controls_[id].text; }
  void ListReset(int id) override;
  void ListAdd(int id, const std::string& item) override { controls_[id].items.push_back(item); }
  int ListCount(int id) override { return static_cast<int>(controls_[id].items.size()); }
  std::string ListItem(int id, int index) override;
  void ListSetSelection(int id, int index) override;
  int ListSelection(int id) override { return controls_[id].selection; }
  void SliderSetRange(int id, int low, int high) override;
  void SliderSetTickFrequency(int id, int frequency) override { controls_[id].tickFrequency = frequency; }
  void SliderSetPosition(int id, int position) override;
  int SliderPosition(int id) override { return controls_[id].position; }
  void EnableControl(int id, bool enabled) override { controls_[id].enabled = enabled; }
  bool IsControlEnabled(int id) override { return controls_[id].enabled; }
  void UserSelects(int id, int index) override;
  int TickFrequency(int id) { return controls_[id].tickFrequency; }
  bool IsVisible(int id) { return controls_[id].visible; }

 private:
  struct State {
    bool checked = false;
    std::string text;
    std::vector<std::string> items;
    int selection = -1;
    int low = 0, high = 100, position = 0, tickFrequency = 1;
    bool enabled = true, visible = true, radio = false;
  };
  std::map<int, State> controls_;
  DialogHandler* handler_;
};

// The headless backend: OnInit on memory controls, then the script (the user's actions),
// then OnOk when the script ends with OK; a handler that refuses OK ends as Cancel.
class ScriptedDialogs final : public DialogBackend {
 public:
  using Script = std::function<int(DialogControls&)>;  // returns the button pressed
  void SetScript(Script script) { script_ = std::move(script); }
  int RunModal(const DialogTemplate& dialog, DialogHandler& handler, HWND owner) override;
  int runs = 0;

 private:
  Script script_;
};
