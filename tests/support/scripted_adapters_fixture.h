// Scripted adapters installed for a test, over the recording graphics backend.
#pragma once

#include <gtest/gtest.h>

#include "platform/gfx/recording_graphics.h"
#include "platform/gfx/scripted_adapters.h"

// D3DDISPLAYMODE holds the refresh rate before the format, so the last two arguments change
// places: Mode(800, 600, D3DFMT_R5G6B5) gives {800, 600, 60, D3DFMT_R5G6B5}.
inline D3DDISPLAYMODE Mode(UINT w, UINT h, D3DFORMAT f, UINT hz = 60) { return {w, h, hz, f}; }

// A hardware and a reference device both taking the 16- and 32-bit formats.
inline ScriptedAdapters::Adapter TypicalAdapter(const char* description, bool hardwareTnL = true) {
  ScriptedAdapters::Adapter a;
  a.description = description;
  a.modes = {Mode(640, 480, D3DFMT_X8R8G8B8),      Mode(1024, 768, D3DFMT_X8R8G8B8, 60),
             Mode(1024, 768, D3DFMT_X8R8G8B8, 75), Mode(800, 600, D3DFMT_R5G6B5),
             Mode(800, 600, D3DFMT_X8R8G8B8),      Mode(1024, 768, D3DFMT_R5G6B5),
             Mode(1280, 600, D3DFMT_X8R8G8B8),     Mode(1280, 599, D3DFMT_X8R8G8B8)};
  ScriptedAdapters::Device hal;
  hal.type = D3DDEVTYPE_HAL;
  hal.caps = ScriptedAdapters::WindowedCaps(hardwareTnL);
  hal.fullScreenFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  // Copied once the formats are filled in, so the reference device takes both; its type and caps
  // are then replaced, and hardwareTnL does not affect it.
  ScriptedAdapters::Device ref = hal;
  ref.type = D3DDEVTYPE_REF;
  ref.caps = ScriptedAdapters::WindowedCaps(false);
  a.devices = {hal, ref};
  return a;
}

class ScriptedAdaptersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGraphicsBackend(&graphics);
    SetAdapterSource(&adapters);
  }
  // Runs before the members below are destroyed, so both are uninstalled while still alive. A
  // derived fixture with its own SetUp or TearDown must call these.
  void TearDown() override {
    SetAdapterSource(nullptr);
    SetGraphicsBackend(nullptr);
  }
  RecordingGraphics graphics;
  ScriptedAdapters adapters;
};
