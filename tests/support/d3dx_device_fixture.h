// A recording device over an in-memory folder "/data" (the current directory), for the
// model, texture and cursor services.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/files/memory_files.h"
#include "platform/gfx/device_core.h"
#include "platform/gfx/recording_graphics.h"

// Sets up a windowed 640 x 480 device with software vertex processing for each test. The file
// system goes in before the directory change so that "/data" resolves in memory, and the device is
// released while the graphics object that created it still exists.
class D3dxDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.AddFolder("/data");
    SetFileSystem(&fs);
    SetCurrentDirectoryA("/data");
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 640;
    params.BackBufferHeight = 480;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    ASSERT_EQ(graphics.CreateDevice(nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params, &device), D3D_OK);
  }
  void TearDown() override {
    if (device) device->Release();
    SetFileSystem(nullptr);
  }
  // The cast is unchecked: it relies on the device having come from RecordingGraphics and on SetUp
  // having succeeded.
  gfx::DeviceCore& Core() { return *static_cast<gfx::DeviceCore*>(device); }
  int Live(gfx::ObjectKind kind) const { return graphics.Count(kind).Live(); }

  MemoryFileSystem fs;
  RecordingGraphics graphics;
  IDirect3DDevice8* device = nullptr;
};
