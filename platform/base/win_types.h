// Scalar types and handle types with the names and widths the game code is written
// against. Only what the game uses is declared here.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using BOOL = int;
using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

// Interface and object identifiers.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
using REFIID = const GUID&;
using REFGUID = const GUID&;

// Opaque handles. A window handle names a window of the window facet; a search handle
// names an open directory listing of the files facet.
struct WindowHandleTag;
using HWND = WindowHandleTag*;
using HANDLE = void*;

// Status codes are written as unsigned hexadecimal values; this gives their signed form.
constexpr HRESULT MakeStatus(std::uint32_t value) { return static_cast<HRESULT>(value); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = MakeStatus(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = MakeStatus(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeStatus(0x80070057u);
constexpr HRESULT E_NOINTERFACE = MakeStatus(0x80004002u);

constexpr bool FAILED(HRESULT status) { return status < 0; }
constexpr bool SUCCEEDED(HRESULT status) { return status >= 0; }

// A rectangle in pixels; right and bottom lie just outside it.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
