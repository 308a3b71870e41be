/*
 * Checks the D3DX matrix and vector functions against results that can be worked out by hand. Most
 * tests build a matrix, send a few points through it with Apply and compare the outcome with
 * ExpectVec. Points are row vectors multiplied from the left, so in a product the left matrix acts
 * first, and the coordinate system is left-handed. Comparisons allow a small tolerance except
 * where a value must come out exactly.
 */
#include "platform/d3dx/d3dx8math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTol = 1e-5f;

void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, kTol);
  EXPECT_NEAR(v.y, y, kTol);
  EXPECT_NEAR(v.z, z, kTol);
}

// The point is taken by value so that callers can write it in braces, while the library function
// wants addresses. The result is already divided by w.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, D3DXVECTOR3 p) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &m);
  return out;
}

TEST(D3dxMath, RotationsTurnTheBasisTheLeftHandedWay) {
  const float q = D3DX_PI / 2;
  D3DXMATRIX rx, ry, rz, axis, tilted;
  D3DXMatrixRotationX(&rx, q);
  D3DXMatrixRotationY(&ry, q);
  D3DXMatrixRotationZ(&rz, q);
  ExpectVec(Apply(rx, {0, 1, 0}), 0, 0, 1);
  ExpectVec(Apply(ry, {1, 0, 0}), 0, 0, -1);
  ExpectVec(Apply(ry, {0, 0, 1}), 1, 0, 0);
  ExpectVec(Apply(rz, {1, 0, 0}), 0, 1, 0);

  // An axis of any length: (0, 0, 2) is the z axis.
  const D3DXVECTOR3 z2(0, 0, 2);
  // The rotation must normalise its axis first; a length of 2 left in would scale the matrix and
  // break the match with the plain z rotation.
  D3DXMatrixRotationAxis(&axis, &z2, q);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(axis(r, c), rz(r, c), kTol) << r << c;

  // A third of a turn about the diagonal cycles x -> y -> z -> x.
  const D3DXVECTOR3 diagonal(1, 1, 1);
  D3DXMatrixRotationAxis(&tilted, &diagonal, 2 * D3DX_PI / 3);
  ExpectVec(Apply(tilted, {1, 0, 0}), 0, 1, 0);
  ExpectVec(Apply(tilted, {0, 1, 0}), 0, 0, 1);
  ExpectVec(Apply(tilted, {0, 0, 1}), 1, 0, 0);
}

TEST(D3dxMath, MultiplyAppliesTheLeftMatrixFirst) {
  D3DXMATRIX scale, move, both;
  D3DXMatrixScaling(&scale, 2, 3, 4);
  D3DXMatrixTranslation(&move, 1, 0, -1);
  D3DXMatrixMultiply(&both, &scale, &move);
  // Scaling takes (1, 1, 1) to (2, 3, 4) and the move then gives (3, 3, 3). The other way round
  // the move gives (2, 1, 0), which scales to (4, 3, 0).
  ExpectVec(Apply(both, {1, 1, 1}), 3, 3, 3);
  ExpectVec(Apply(move * scale, {1, 1, 1}), 4, 3, 0);
  // The output may alias an input.
  D3DXMatrixMultiply(&scale, &scale, &move);
  EXPECT_EQ(scale, both);
}

TEST(D3dxMath, LookAtMapsTheTargetOntoThePositiveZAxis) {
  D3DXMATRIX view;
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  ExpectVec(Apply(view, at), 0, 0, 5);
  ExpectVec(Apply(view, {1, 2, 0}), 1, 2, 5);

  // Looking along +x: world -z is to the right, +y stays up.
  eye = D3DXVECTOR3(1, 0, 0);
  at = D3DXVECTOR3(4, 0, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The target is 3 units in front of the eye, so it lands at depth 3 on the view axis.
  ExpectVec(Apply(view, {4, 0, 0}), 0, 0, 3);
  ExpectVec(Apply(view, {1, 0, -1}), 1, 0, 0);
  ExpectVec(Apply(view, {1, 1, 0}), 0, 1, 0);
}

TEST(D3dxMath, PerspectiveMapsNearToZeroAndFarToOne) {
  D3DXMATRIX proj;
  // The field of view is vertical: a quarter turn gives a y scale of 1, and the aspect of 2 halves
  // it for x. The depth scale is far / (far - near) = 11 / 10.
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 2, 2.0f, 1.0f, 11.0f);
  EXPECT_NEAR(proj._11, 0.5f, kTol);
  EXPECT_NEAR(proj._22, 1.0f, kTol);
  EXPECT_NEAR(proj._33, 1.1f, kTol);
  EXPECT_EQ(proj._34, 1.0f);
  EXPECT_NEAR(proj._43, -1.1f, kTol);
  EXPECT_EQ(proj._44, 0.0f);
  ExpectVec(Apply(proj, {0, 0, 1}), 0, 0, 0);
  ExpectVec(Apply(proj, {0, 0, 11}), 0, 0, 1);
  // At depth 2, w is 2. The depth is (2 * 1.1 - 1.1) / 2 = 0.55, x is 0.5 / 2 and y is 1 / 2.
  ExpectVec(Apply(proj, {1, 1, 2}), 0.25f, 0.5f, 0.55f);
}

TEST(D3dxMath, VectorHelpers) {
  D3DXVECTOR3 out;
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), v(3, 0, 4), zero;
  ExpectVec(*D3DXVec3Cross(&out, &x, &y), 0, 0, 1);
  ExpectVec(*D3DXVec3Cross(&out, &y, &x), 0, 0, -1);
  EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 5.0f);
  EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&v), 25.0f);
  EXPECT_FLOAT_EQ(D3DXVec3Dot(&v, &v), 25.0f);
  ExpectVec(*D3DXVec3Normalize(&out, &v), 0.6f, 0, 0.8f);
  // A vector without length has no direction; the result is zero and not a division by zero.
  ExpectVec(*D3DXVec3Normalize(&out, &zero), 0, 0, 0);
  ExpectVec(*D3DXVec3Lerp(&out, &x, &v, 0.5f), 2, 0, 2);
}

TEST(D3dxMath, NormalsIgnoreTranslationAndCoordsDivideByW) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 5, 6, 7);
  m._22 = 2;
  const D3DXVECTOR3 p(1, 1, 1);
  D3DXVECTOR3 out;
  // A normal takes the doubled y but not the move. The point below takes both: 1 + 5, 2 + 6 and 1
  // + 7.
  ExpectVec(*D3DXVec3TransformNormal(&out, &p, &m), 1, 2, 1);
  ExpectVec(*D3DXVec3TransformCoord(&out, &p, &m), 6, 8, 8);
  m._44 = 2;  // w = 2
  ExpectVec(*D3DXVec3TransformCoord(&out, &p, &m), 3, 4, 4);
}

TEST(D3dxMath, InverseUndoesAComposedTransformAndRefusesSingularOnes) {
  D3DXMATRIX r, s, t, m, inv, product;
  const D3DXVECTOR3 axis(0.3f, -1, 2);
  D3DXMatrixRotationAxis(&r, &axis, 0.7f);
  D3DXMatrixScaling(&s, 2, 3, 4);
  D3DXMatrixTranslation(&t, 1, -2, 3);
  m = s * r * t;
  float det = 0;
  ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
  // The determinant is the product of the scales, 2 * 3 * 4, because a rotation has determinant 1
  // and a translation does not change it.
  EXPECT_NEAR(det, 24.0f, 1e-3f);
  product = m * inv;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product(i, j), i == j ? 1.0f : 0.0f, kTol) << i << j;

  D3DXMATRIX flat, untouched;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  D3DXMatrixIdentity(&untouched);
  // Filled with a known value so that the checks below can tell that a failed inversion leaves the
  // output alone. The determinant is still written, as 0.
  inv = untouched;
  EXPECT_EQ(D3DXMatrixInverse(&inv, &det, &flat), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(inv, untouched);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&inv));
}

}  // namespace
