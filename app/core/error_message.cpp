/*
 * Turns a status code into a fixed text and shows it in a message box. ErrorMessageText picks the
 * text from the code alone; ShowErrorMessage adds an ending chosen by the kind of box and hands
 * the code back, so that a caller can report and return a failure in one statement.
 */
#include "app/core/error_message.h"

#include <cstdio>

#include "platform/msgbox/msgbox.h"

const char* ErrorMessageText(HRESULT code) {
  // HRESULT is signed and these codes have the top bit set, so they are negative as signed values.
  // The cast lets them match the unsigned labels.
  switch (static_cast<std::uint32_t>(code)) {
    case 0x82000001u:
      return "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
             "correctly installed on your\nsystem.  Also make sure that this program\nwas compiled with header "
             "files that match\nthe installed DirectX DLLs.";
    case 0x82000003u:
      return "Could not find any compatible Direct3D\ndevices.";
    case 0x82000004u:
      return "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
             "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.";
    case 0x82000005u:
      return "No hardware-accelerated Direct3D devices\nwere found.";
    case 0x82000006u:
      return "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator.";
    case 0x82000007u:
      return "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running "
             "to see a\nlist of available devices and modes.";
    case 0x82000008u:
      return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
             "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes.";
    case 0x82000009u:
      return "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator "
             "with the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of "
             "available devices and modes.";
    case 0x8200000Au:
      return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
    case 0x8200000Bu:
      return "Could not load required media.";
    case 0x8200000Cu:
      return "Could not reset the Direct3D device.";
    // The standard E_OUTOFMEMORY, which MeshFile::Load also returns when its arrays cannot be
    // allocated.
    case 0x8007000Eu:
      return "Not enough memory.";
    case 0x8876017Cu:
      return "Not enough video memory.";
    // Codes without a label end here, for instance 0x82000002 or a plain E_FAIL, so the result is
    // never null.
    default:
      return "Generic application error. Enable\ndebug output for detailed information.";
  }
}

HRESULT ShowErrorMessage(HRESULT code, int kind) {
  // These defaults stand for a kind that is neither of the two constants: the message alone with
  // the exclamation icon. Switching to the reference device keeps that icon too, and only the exit
  // kind changes it.
  const char* suffix = "";
  UINT icon = MB_ICONEXCLAMATION;
  if (kind == kErrorKindExit) {
    suffix = "\n\nThis sample will now exit.";
    icon = MB_ICONHAND;
  } else if (kind == kErrorKindSwitchToReference) {
    suffix =
        "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\nDirect3D "
        "feature set, but runs very slowly.";
  }
  // The longest message with the longest ending stays well under 512 characters. A longer text
  // would be cut but still terminated.
  char text[512];
  std::snprintf(text, sizeof text, "%s%s", ErrorMessageText(code), suffix);
  MessageBoxA(nullptr, text, kWindowTitle, icon);
  return code;
}
