/*
 * Turns one angle, kept by the caller, into sun and material values. A step rotates a fixed vector
 * by the incoming angle, then wraps or pins the angle and advances it, and takes the colours from
 * the advanced value, so the direction runs one step behind the colours. The night light reads the
 * same angle but overlaps the day part at both ends.
 */
#include "app/daylight.h"

#include <cmath>

#include "app/core/d3d_helpers.h"
#include "platform/d3dx/d3dx8math.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kDawn = 0.35f, kDusk = 2.8f;
constexpr float kMiddayStart = 1.22f, kMiddayEnd = 1.92f;

void SetAll(D3DCOLORVALUE& colour, float value) { colour = D3DCOLORVALUE{value, value, value, value}; }

}  // namespace

void StepDaylight(float& light, float missionLight, D3DLIGHT8& sun, D3DMATERIAL8& material, std::int32_t& daylight) {
  D3DXMATRIX rotation;
  const D3DXVECTOR3 axis(-1.0f, 0.0f, 0.6f);
  D3DXMatrixRotationAxis(&rotation, &axis, -light);
  const D3DXVECTOR3 start(0.6f, 0.0f, 1.0f);
  D3DXVECTOR3 direction;
  TransformPointSilent(&direction, &start, &rotation);
  D3DXVec3Normalize(&direction, &direction);
  sun.Direction = direction;

  light = std::fmod(light, kTwoPi);
  if (missionLight >= 0.0f) light = missionLight;

  if (light > kDawn && light < kDusk) {
    daylight = 1;
    light += (light > kMiddayStart && light < kMiddayEnd) ? 0.0036f : 0.0018f;
    // The factor is pi over the 2.45 between dawn and dusk: the sine is 0 at 0.35 and 1 at 1.575.
    // A step from 2.7999 to 2.8017 passes dusk and turns it slightly negative, hence the clamp
    // before the root.
    const float height = std::sin((light - kDawn) * 1.2822827f);
    const float s = std::sqrt(height > 0.0f ? height : 0.0f);
    SetAll(sun.Diffuse, (s - 0.1f) * 1.4f);
    sun.Ambient = D3DCOLORVALUE{0.2f * s, 0.2f * s, 0.2f * s, s};
    SetAll(material.Diffuse, s);
    SetAll(material.Ambient, 0.4f * s + 0.21f);
  } else {
    daylight = 0;
    sun.Diffuse.r = sun.Diffuse.g = sun.Diffuse.b = 0.05f;
    SetAll(sun.Ambient, 0.3f);
    light += 0.032f;
    SetAll(material.Diffuse, 0.3f);
    SetAll(material.Ambient, 0.35f);
  }
}

bool NightLightOn(float light) { return light < 0.5f || light > 2.65f; }
