/*
 * Sends each message box to the installed backend, or to SDL's when none is set, and supplies the
 * default answer.
 */
#include "platform/msgbox/msgbox.h"

namespace {
MessageBoxBackend* g_backend = nullptr;
}

void SetMessageBoxBackend(MessageBoxBackend* backend) { g_backend = backend; }

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  MessageBoxBackend& backend = g_backend ? *g_backend : SdlMessageBoxes();
  // A null text or caption becomes an empty string, so backends can use both unchecked.
  return backend.Show(owner, text ? text : "", caption ? caption : "", type);
}

int DefaultAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_YESNO:
      return IDYES;
    default:
      return IDOK;
  }
}
