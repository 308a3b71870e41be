// A memory device context over a top-down 32-bit section, for the text tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi/gdi.h"

inline BITMAPINFO SectionInfo(LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

struct GdiCanvas {
  // A context over a width x height section filled with `fill`, the section selected.
  void Open(int width, int height, DWORD fill = 0) {
    dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO info = SectionInfo(width, -height);
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    pixels = static_cast<DWORD*>(bits);
    w = width;
    h = height;
    std::fill(pixels, pixels + w * h, fill);
    SelectObject(dc, bitmap);
  }
  // Selects the font and keeps it to be deleted with the canvas.
  void Use(HFONT made) {
    ASSERT_NE(made, nullptr);
    font = made;
    SelectObject(dc, font);
  }
  void Close() {
    DeleteObject(bitmap);  // still selected: freed with the context
    DeleteDC(dc);
    DeleteObject(font);
    dc = nullptr;
    bitmap = nullptr;
    font = nullptr;
    pixels = nullptr;
  }
  void Clear(DWORD fill = 0) { std::fill(pixels, pixels + w * h, fill); }
  DWORD At(int x, int y) const { return pixels[y * w + x]; }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HFONT font = nullptr;
  DWORD* pixels = nullptr;
  int w = 0, h = 0;
};
