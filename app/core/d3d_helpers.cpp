/*
 * Small helpers around Direct3D: point and angle arithmetic, finding a readable media file,
 * bounded string copying, and switching texture alpha blending on and off. They are independent of
 * each other, except that the media search uses the folder and copy helpers here.
 */
#include "app/core/d3d_helpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/files/files.h"

// Multiplies the point as a row vector and divides by w. A w near zero returns E_INVALIDARG with
// the output untouched. The inputs are read first, so out may be the same vector as in.
HRESULT TransformPoint(D3DVECTOR* out, const D3DVECTOR* in, const D3DMATRIX* m) {
  const float x = in->x, y = in->y, z = in->z;
  const float w = x * m->_14 + y * m->_24 + z * m->_34 + m->_44;
  if (std::fabs(w) < 1e-6f) return E_INVALIDARG;
  const float tx = x * m->_11 + y * m->_21 + z * m->_31 + m->_41;
  const float ty = x * m->_12 + y * m->_22 + z * m->_32 + m->_42;
  const float tz = x * m->_13 + y * m->_23 + z * m->_33 + m->_43;
  *out = {tx / w, ty / w, tz / w};
  return S_OK;
}

void TransformPointSilent(D3DVECTOR* out, const D3DVECTOR* in, const D3DMATRIX* matrix) {
  TransformPoint(out, in, matrix);
}

// The buffer is static and shared by all callers; nobody frees it.
const char* GetSdkMediaFolder() {
  static char folder[kMediaPathSize];
  folder[0] = '\0';
  return folder;
}

namespace {
bool OpensForReading(const char* path) {
  FILE* f = FileOpen(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}
// strncpy leaves a cut string without a terminator, so the last byte is set by hand.
void CopyCut(char* out, const char* text) {
  std::strncpy(out, text, kMediaPathSize - 1);
  out[kMediaPathSize - 1] = '\0';
}
}  // namespace

// outPath must hold kMediaPathSize bytes. It receives the name, cut if too long, even when the
// search fails.
HRESULT LocateMediaFile(char* outPath, const char* fileName) {
  if (!outPath || !fileName) return E_INVALIDARG;
  const std::size_t length = std::strlen(fileName);
  CopyCut(outPath, fileName);
  if (length >= kMediaPathSize) return E_FAIL;
  if (OpensForReading(outPath)) return S_OK;
  const char* folder = GetSdkMediaFolder();
  if (folder[0] != '\0') {
    char candidate[kMediaPathSize];
    const int n = std::snprintf(candidate, sizeof candidate, "%s%s", folder, fileName);
    // A length at or beyond the size means the joined path was cut, so it is not tried.
    if (n > 0 && static_cast<unsigned>(n) < kMediaPathSize && OpensForReading(candidate)) {
      std::memcpy(outPath, candidate, static_cast<std::size_t>(n) + 1);
      return S_OK;
    }
  }
  return E_FAIL;
}

// A count of -1 copies everything, terminator included. A positive count adds no terminator when
// the source is that long or longer: "abcdef" with 3 writes just "abc".
void CopyStringBounded(char* dest, const char* source, int count) {
  if (!dest || !source) return;
  if (count == -1) {
    std::strcpy(dest, source);
  } else if (count > 0) {
    std::strncpy(dest, source, static_cast<std::size_t>(count));
  }
}

void SinCos(const float* angle, float* outSin, float* outCos) {
  *outSin = std::sin(*angle);
  *outCos = std::cos(*angle);
}

float AngleBetweenVectors(const D3DVECTOR& a, const D3DVECTOR& b) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
  const float lengthsA = a.x * a.x + a.y * a.y + a.z * a.z;
  const float lengthsB = b.x * b.x + b.y * b.y + b.z * b.z;
  const float product = lengthsA * lengthsB;
  // The small addend avoids dividing by zero: a zero vector gives pi / 2. It also makes parallel
  // unit vectors come out near 0.014 rather than 0.
  const float denominator = std::sqrt(product) + 0.0001f;
  float quotient = dot / denominator;
  if (quotient > 1.0f) quotient = 1.0f;
  if (quotient < -1.0f) quotient = -1.0f;
  return std::acos(quotient);
}

// Copies the bit pattern, not the value: 1.0f gives 0x3F800000. Direct3D 8 takes float render
// states in this form.
DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void EnableTextureAlphaBlending(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Alpha comes from the texture alone; vertex alpha has no effect.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
}

// The blend factors and the alpha argument stay as they were set.
void DisableTextureAlphaBlending(IDirect3DDevice8* device) {
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}
