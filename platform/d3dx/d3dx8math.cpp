/*
 * Vector and matrix arithmetic for row vectors: a point is multiplied on the left of a matrix,
 * translation sits in the fourth row, and in a product the left matrix acts first. The matrix
 * builders and transforms write through an out pointer and return it, so calls can be nested; only
 * the inverse can return null instead. Results are worked out in full before out is written, so
 * out may also be one of the inputs. The operators on matrices go through the same functions.
 */
#include "platform/d3dx/d3dx8math.h"

#include <cmath>

D3DXVECTOR3& D3DXVECTOR3::operator+=(const D3DXVECTOR3& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}
D3DXVECTOR3& D3DXVECTOR3::operator-=(const D3DXVECTOR3& v) {
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}
D3DXVECTOR3& D3DXVECTOR3::operator*=(float s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}
D3DXVECTOR3 D3DXVECTOR3::operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
D3DXVECTOR3 D3DXVECTOR3::operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
D3DXVECTOR3 D3DXVECTOR3::operator*(float s) const { return {x * s, y * s, z * s}; }
// Dividing by zero is not caught here; the components become infinite or NaN.
D3DXVECTOR3 D3DXVECTOR3::operator/(float s) const { return {x / s, y / s, z / s}; }
D3DXVECTOR3 D3DXVECTOR3::operator-() const { return {-x, -y, -z}; }
bool D3DXVECTOR3::operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
D3DXVECTOR3 operator*(float s, const D3DXVECTOR3& v) { return v * s; }

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
    : D3DMATRIX{} {
  const float values[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
  // Row-major order: value 6 (m23) goes to m[1][2], which is _23.
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = values[i];
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
  D3DXMATRIX out;
  D3DXMatrixMultiply(&out, this, &other);
  return out;
}
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other) {
  // The target is also the left operand, which works because D3DXMatrixMultiply builds its result
  // in a local matrix.
  D3DXMatrixMultiply(this, this, &other);
  return *this;
}
// Exact comparison without tolerance: a matrix with rounding error differs from its ideal form,
// and one holding a NaN is not even equal to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != other.m[r][c]) return false;
  return true;
}

float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
// The order of operands sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them gives
// (0,0,-1).
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  const D3DXVECTOR3 r(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  *out = r;
  return out;
}
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = *a + *b;
  return out;
}
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = *a - *b;
  return out;
}
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
  *out = *v * s;
  return out;
}
// t is not clamped, so values outside 0 to 1 extrapolate beyond a or b.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float t) {
  *out = D3DXVECTOR3(a->x + t * (b->x - a->x), a->y + t * (b->y - a->y), a->z + t * (b->z - a->z));
  return out;
}
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = D3DXVec3Length(v);
  // Avoids 0/0. Components so small that their squares underflow to zero also take this branch.
  if (length == 0.0f) {
    *out = D3DXVECTOR3();
  } else {
    *out = D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
  }
  return out;
}

// Treats v as (x, y, z, 1), so the fourth row is added in, and keeps w for the caller to divide
// by.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  *out = D3DXVECTOR4(x * m->_11 + y * m->_21 + z * m->_31 + m->_41, x * m->_12 + y * m->_22 + z * m->_32 + m->_42,
                     x * m->_13 + y * m->_23 + z * m->_33 + m->_43, x * m->_14 + y * m->_24 + z * m->_34 + m->_44);
  return out;
}
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 h;
  D3DXVec3Transform(&h, v, m);
  // Dividing by w projects the point back to w = 1. With w = 0 there is no such point, and the
  // undivided coordinates are returned.
  if (h.w == 0.0f) {
    *out = D3DXVECTOR3(h.x, h.y, h.z);
  } else {
    *out = D3DXVECTOR3(h.x / h.w, h.y / h.w, h.z / h.w);
  }
  return out;
}
// Treats v as (x, y, z, 0), so translation has no effect. The result is not renormalised: a
// scaling matrix changes its length.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  *out = D3DXVECTOR3(x * m->_11 + y * m->_21 + z * m->_31, x * m->_12 + y * m->_22 + z * m->_32,
                     x * m->_13 + y * m->_23 + z * m->_33);
  return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX();
  // Sets the diagonal alone, so it depends on D3DXMATRIX() giving zeros everywhere else.
  out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
  return out;
}
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  return *m == identity;
}
// Applies a first, then b. With a scaling by 2 and b moving x by 5, x = 1 becomes 7; the other
// order gives 12.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
  *out = r;
  return out;
}
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  *out = r;
  return out;
}

namespace {
// Cofactor expansion through 2 x 2 sub-determinants of the lower and upper row pairs.
struct Cofactors {
  float c[4][4];  // c[i][j]: cofactor of element (i, j)
  float determinant;
};
// The s values are 2 x 2 determinants from rows 0 and 1, the c values from rows 2 and 3. Each s is
// paired with the c of the two remaining columns, as s0 (columns 0, 1) with c5 (columns 2, 3). The
// array returned is already transposed, so D3DXMatrixInverse only has to scale it. For a diagonal
// of 2, 3, 4, 5: s0 = 6, c5 = 20, the determinant is 120, and entry (0, 0) is 3 * 20 = 60, which
// scales to 1/2.
Cofactors ComputeCofactors(const D3DXMATRIX& a) {
  const float(&m)[4][4] = a.m;
  const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
  const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
  const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
  const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
  const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
  const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
  const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
  const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
  const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
  const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
  const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
  Cofactors r{};
  r.determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Adjugate entries (transposed cofactors) in row-major order of the inverse.
  const float adj[4][4] = {{m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3, -m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3,
                            m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3, -m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3},
                           {-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1, m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1,
                            -m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1, m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1},
                           {m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0, -m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0,
                            m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0, -m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0},
                           {-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0, m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0,
                            -m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0, m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.c[i][j] = adj[i][j];
  return r;
}
}  // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return ComputeCofactors(*m).determinant; }

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  const Cofactors co = ComputeCofactors(*m);
  // Written before the singularity test, so the caller gets the determinant even when null is
  // returned.
  if (determinant) *determinant = co.determinant;
  // On failure out is left untouched. Only an exact zero, an infinity or a NaN is refused; a
  // nearly singular matrix is still inverted.
  if (co.determinant == 0.0f || !std::isfinite(co.determinant)) return nullptr;
  const float inv = 1.0f / co.determinant;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = co.c[i][j] * inv;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = D3DXMATRIX();
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  // Keeps w at 1, so scaled points need no divide.
  out->_44 = 1.0f;
  return out;
}
namespace {
// Rotation in the plane of axes a and b, turning a towards b.
D3DXMATRIX* PlaneRotation(D3DXMATRIX* out, int a, int b, float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  D3DXMatrixIdentity(out);
  // Row a is the image of axis a: at 90 degrees c = 0 and s = 1, so a unit vector along a lands on
  // b.
  out->m[a][a] = c;
  out->m[a][b] = s;
  out->m[b][a] = -s;
  out->m[b][b] = c;
  return out;
}
}  // namespace

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) { return PlaneRotation(out, 1, 2, angle); }
// The axes are passed as z then x, not x then z, to keep the cyclic order x, y, z; swapping them
// would reverse the turn.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) { return PlaneRotation(out, 2, 0, angle); }
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) { return PlaneRotation(out, 0, 1, angle); }
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  // The formula below holds for a unit axis only, so the caller may pass one of any non-zero
  // length.
  D3DXVec3Normalize(&n, axis);
  const float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
  D3DXMatrixIdentity(out);
  // For the axis (0, 0, 1) this reduces to D3DXMatrixRotationZ: _11 = c, _12 = s, _21 = -s and _33
  // = t + c = 1.
  out->_11 = t * n.x * n.x + c;
  out->_12 = t * n.x * n.y + s * n.z;
  out->_13 = t * n.x * n.z - s * n.y;
  out->_21 = t * n.x * n.y - s * n.z;
  out->_22 = t * n.y * n.y + c;
  out->_23 = t * n.y * n.z + s * n.x;
  out->_31 = t * n.x * n.z + s * n.y;
  out->_32 = t * n.y * n.z - s * n.x;
  out->_33 = t * n.z * n.z + c;
  return out;
}
// Builds a view matrix whose columns are the camera's axes, with z pointing from eye to at. The up
// vector need not be perpendicular to that line but must not be parallel to it, or the cross
// product for the x axis vanishes. The fourth row moves the eye to the origin: from eye (0, 0, -5)
// looking at the origin, _43 is 5, so the origin lies at depth 5.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
  D3DXVECTOR3 zaxis = *at - *eye, xaxis, yaxis;
  D3DXVec3Normalize(&zaxis, &zaxis);
  D3DXVec3Cross(&xaxis, up, &zaxis);
  D3DXVec3Normalize(&xaxis, &xaxis);
  // Needs no normalising, being the cross product of two perpendicular unit vectors.
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
  *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f,  //
                    xaxis.y, yaxis.y, zaxis.y, 0.0f,  //
                    xaxis.z, yaxis.z, zaxis.z, 0.0f,  //
                    -D3DXVec3Dot(&xaxis, eye), -D3DXVec3Dot(&yaxis, eye), -D3DXVec3Dot(&zaxis, eye), 1.0f);
  return out;
}
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
  // fovY is the full vertical angle in radians: 90 degrees gives a scale of 1, and an aspect of 2
  // then gives an xScale of 0.5.
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  const float xScale = yScale / aspect;
  // Depth after the divide by w runs from 0 at zNear to 1 at zFar. For planes 1 and 101, q is
  // 1.01: z = 1 gives 1.01 - 1.01 = 0, and z = 101 gives 102.01 - 1.01 = 101, divided by w = 101.
  // The planes must differ.
  const float q = zFar / (zFar - zNear);
  *out = D3DXMATRIX();
  out->_11 = xScale;
  out->_22 = yScale;
  out->_33 = q;
  // Copies view-space z into w, which makes distant points shrink in the divide; _44 has to stay 0
  // for this.
  out->_34 = 1.0f;
  out->_43 = -zNear * q;
  return out;
}
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar) {
  D3DXMatrixIdentity(out);
  // Half the width maps to 1: with a width of 800, x = 400 gives 1 and x = -400 gives -1.
  out->_11 = 2.0f / width;
  out->_22 = 2.0f / height;
  out->_33 = 1.0f / (zFar - zNear);
  // Shifts zNear to depth 0 and zFar to 1. w stays 1, so depth is linear and size does not change
  // with distance.
  out->_43 = zNear / (zNear - zFar);
  return out;
}
