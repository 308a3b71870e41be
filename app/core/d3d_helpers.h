// Small Direct3D helpers every drawing subsystem uses: the point transform with its
// perspective divide, the search for media files, a bounded string copy, two vector
// helpers, the release of device objects and the device target of a subsystem's objects.
// (The texture loaders and the device cursor are in texture_loaders.h.)
#pragma once

#include "platform/base/d3d_math_types.h"
#include "platform/base/win_types.h"
#include "platform/gfx/d3d8.h"

// Room of a path buffer, terminator included.
constexpr unsigned kMediaPathSize = 260;

// out := (in, 1) x matrix divided by its w. When |w| < 1e-6 returns E_INVALIDARG and leaves
// out unchanged; else 0.
HRESULT TransformPoint(D3DVECTOR* out, const D3DVECTOR* in, const D3DMATRIX* matrix);
// The same without a result.
void TransformPointSilent(D3DVECTOR* out, const D3DVECTOR* in, const D3DMATRIX* matrix);

// The folder of the SDK's sample media, with a trailing "\\". There is no registry here
// that could name one, so it is always empty. The text lives in a static buffer.
const char* GetSdkMediaFolder();

// Finds a media file: the name as given (relative to the current directory), else the
// name under GetSdkMediaFolder(). outPath (kMediaPathSize characters) receives the path
// that opens, or the plain name when none does (result E_FAIL). A name, or a media path,
// that does not fit the buffer is never tried: the output then holds the name cut to the
// buffer. E_INVALIDARG when either pointer is null.
HRESULT LocateMediaFile(char* outPath, const char* fileName);

// Nothing when either pointer is null; count -1 copies the whole text with its
// terminator; else at most count characters, padded with zeros, as strncpy does.
void CopyStringBounded(char* dest, const char* source, int count);

void SinCos(const float* angle, float* outSin, float* outCos);

// arccos(a . b / (sqrt(|a|^2 |b|^2) + 0.0001)) in float. The quotient is clamped to -1..1:
// with long vectors the 0.0001 vanishes in the rounding and it could otherwise leave the
// range and give NaN.
float AngleBetweenVectors(const D3DVECTOR& a, const D3DVECTOR& b);

// A float render or stage state's value: the float's bits.
DWORD FloatBits(float value);

// Blending by the texture's alpha (source alpha over inverse source alpha) with the alpha
// test on, stage 0's alpha taken from its texture: how the opaque and frame-animated
// models are drawn (black texels of a colour-keyed texture drop out). And all of it off.
void EnableTextureAlphaBlending(IDirect3DDevice8* device);
void DisableTextureAlphaBlending(IDirect3DDevice8* device);

// Releases a Direct3D object and clears the pointer, so that a second release (the next
// device creation after a display-mode change, a map freed twice) finds nothing.
template <typename T>
void ReleaseAndClear(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}
// The same for each of `count` objects of a table; the table itself is kept.
template <typename T>
void ReleaseAndClearAll(T** objects, int count) {
  for (int i = 0; i < count; ++i) ReleaseAndClear(objects[i]);
}

// The pools GameApp.bufferPool holds, by index: system memory, managed, system, system
// (InitDeviceObjects keeps the last one in system memory for a software or mixed device).
constexpr int kBufferPoolCount = 4;

// What a subsystem makes its device objects with: the device (null: nothing is made) and
// the pools of GameApp.bufferPool.
struct DeviceTarget {
  IDirect3DDevice8* device = nullptr;
  const D3DPOOL* bufferPool = nullptr;
};
