// GLSL programs that emulate the fixed-function pipeline. Each program is generated from a
// key that holds every state changing the code (inputs, lighting, fog, stage operations,
// alpha test, point sprites); values that only change numbers are uniforms.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/gfx/device_core.h"

namespace gfx {

constexpr int kMaxShaderLights = kMaxActiveLights;

struct ShaderKey {
  std::uint8_t pretransformed = 0, hasNormal = 0, hasDiffuse = 0, hasSpecular = 0, hasTex0 = 0, hasTex1 = 0;
  std::uint8_t tween = 0, lighting = 0, specular = 0, localViewer = 0;
  // The draw's lights by type, in their slots (the shader is unrolled for them).
  std::uint8_t lightCount = 0;
  std::array<std::uint8_t, kMaxShaderLights> lightType{};
  std::uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
  std::uint8_t fog = 0;  // 0 none, 1 vertex fog (factor from the vertex), 2 table fog
  std::uint8_t tableFogMode = 0, vertexFogMode = 0, rangeFog = 0;
  std::uint8_t alphaFunc = D3DCMP_ALWAYS, points = 0, pointSprite = 0, pointScale = 0, hasPointSize = 0;
  std::array<std::uint8_t, kTextureStageCount> colorOp{}, colorArg1{}, colorArg2{}, alphaOp{}, alphaArg1{}, alphaArg2{},
      texIndex{}, texTransform{}, hasTexture{};
  bool operator==(const ShaderKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

struct ShaderKeyHash {
  size_t operator()(const ShaderKey& k) const {
    const auto* p = reinterpret_cast<const unsigned char*>(&k);
    size_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof k; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
  }
};

// `lights` are the draw's (null for an unlit draw).
ShaderKey MakeShaderKey(const DeviceState& state, const ActiveLights* lights, const VertexLayout& layout,
                        D3DPRIMITIVETYPE type);
std::string VertexShaderSource(const ShaderKey& key);
std::string FragmentShaderSource(const ShaderKey& key);

// Attribute locations of the inputs.
enum AttributeLocation : unsigned {
  kAttrPosition = 0,
  kAttrNormal = 1,
  kAttrDiffuse = 2,
  kAttrSpecular = 3,
  kAttrTex0 = 4,
  kAttrTex1 = 5,
  kAttrPosition2 = 6,
  kAttrNormal2 = 7,
  kAttrPointSize = 8,
  kAttrCount = 9
};

}  // namespace gfx
