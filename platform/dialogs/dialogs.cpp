/*
 * Routes modal dialogs to the installed backend, or to the Qt one while none is installed, and
 * gives the backends one shared prefix search over their lists.
 */
#include "platform/dialogs/dialogs.h"

#include <cctype>

namespace {
DialogBackend* g_backend = nullptr;

bool StartsWithFolded(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}
}  // namespace

void SetDialogBackend(DialogBackend* backend) { g_backend = backend; }

int RunModalDialog(const DialogTemplate& dialog, DialogHandler& handler, HWND owner) {
  return (g_backend ? *g_backend : QtDialogs()).RunModal(dialog, handler, owner);
}

int DialogControls::ListSelectPrefix(int id, int after, const std::string& prefix) {
  const int count = ListCount(id);
  for (int step = 1; step <= count; ++step) {
    // With 5 items and `after` = 3 the steps visit 4, 0, 1, 2 and last 3 itself, so the current
    // item can match again; a negative `after` starts at 0.
    const int index = ((after < 0 ? -1 : after) + step) % count;
    if (StartsWithFolded(ListItem(id, index), prefix)) {
      ListSetSelection(id, index);
      return index;
    }
  }
  return -1;
}
