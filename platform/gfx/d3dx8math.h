// Vector and matrix types of the maths helpers, with their conventions: row vectors,
// left-handed coordinates.
#pragma once

#include "platform/base/d3d_math_types.h"

struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() : D3DVECTOR{0.0f, 0.0f, 0.0f} {}
  D3DXVECTOR3(float vx, float vy, float vz) : D3DVECTOR{vx, vy, vz} {}
  explicit D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
};

struct D3DXMATRIX : public D3DMATRIX {
  D3DXMATRIX() : D3DMATRIX{} {}
  explicit D3DXMATRIX(const D3DMATRIX& other) : D3DMATRIX(other) {}
};
