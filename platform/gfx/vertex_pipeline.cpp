// The fixed-function vertex pipeline on the CPU, as Direct3D defines it: tweening, the
// world-view-projection transform with row vectors, lighting in camera space (directional,
// point and spot lights with range, attenuation and cone falloff), material colour sources,
// vertex fog and the viewport mapping. ProcessVertices uses it; the OpenGL shaders compute
// the same formulas. Everything that is the same for every vertex of a call (the combined
// matrices, the lights in camera space, the colour sources, where each input is read) is
// worked out once per call; each vertex then does only its own part.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/device_core.h"

namespace gfx {

D3DCOLORVALUE ColorFromArgb(D3DCOLOR c) {
  return {float((c >> 16) & 0xFFu) / 255.0f, float((c >> 8) & 0xFFu) / 255.0f, float(c & 0xFFu) / 255.0f,
          float(c >> 24) / 255.0f};
}

namespace {
// One channel in 0..255, rounded half away from zero as std::lround does.
inline DWORD Channel(float v) { return DWORD(double(std::clamp(v, 0.0f, 1.0f) * 255.0f) + 0.5); }
inline D3DCOLOR PackArgb(const D3DCOLORVALUE& c) {
  return D3DCOLOR_ARGB(Channel(c.a), Channel(c.r), Channel(c.g), Channel(c.b));
}
}  // namespace

D3DCOLOR ArgbFromColor(const D3DCOLORVALUE& c) { return PackArgb(c); }

namespace {
struct Vec3 {
  float x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) {
  float l = Length(a);
  return l > 0 ? a * (1.0f / l) : a;
}
inline Vec3 PointTimes(Vec3 p, const D3DMATRIX& m) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}
inline Vec3 DirectionTimes(Vec3 d, const D3DMATRIX& m) {
  return {d.x * m._11 + d.y * m._21 + d.z * m._31, d.x * m._12 + d.y * m._22 + d.z * m._32,
          d.x * m._13 + d.y * m._23 + d.z * m._33};
}
inline Vec3 Of(const D3DVECTOR& v) { return {v.x, v.y, v.z}; }

struct Rgb {
  float r = 0, g = 0, b = 0;
  void Add(const D3DCOLORVALUE& c, float k) {
    r += c.r * k;
    g += c.g * k;
    b += c.b * k;
  }
};

// Where one input of every vertex is read: the first vertex's bytes and the stride.
struct Reader {
  const BYTE* base = nullptr;
  size_t stride = 0;
  bool present = false;
  Reader() = default;
  Reader(const DeviceState& s, const InputSource& in, UINT first) : present(in.present) {
    if (!present) return;
    const StreamBinding& b = s.streams[in.stream];
    stride = b.stride;
    base = b.buffer->Data().bytes.data() + size_t(first) * stride + in.offset;
  }
  void Floats(size_t i, float* out, int count) const { std::memcpy(out, base + i * stride, sizeof(float) * count); }
  D3DCOLORVALUE Color(size_t i) const {
    DWORD c;
    std::memcpy(&c, base + i * stride, 4);
    return ColorFromArgb(c);
  }
};

// A light as every vertex of the call sees it, in camera space.
struct PreparedLight {
  D3DLIGHTTYPE type;
  Vec3 toLight;    // directional: the direction towards the light
  Vec3 position;   // point and spot
  Vec3 direction;  // spot: where it points
  float range, att0, att1, att2, cosInner, cosOuter, falloff;
  D3DCOLORVALUE ambient, diffuse, specular;
};

// A colour of the material or of the vertex (0 the material, 1 the first vertex colour,
// 2 the second), chosen once per call.
D3DCOLORVALUE Pick(int source, const D3DCOLORVALUE& material, const D3DCOLORVALUE& diffuse,
                   const D3DCOLORVALUE& specular) {
  return source == 1 ? diffuse : source == 2 ? specular : material;
}

class Pipeline {
 public:
  Pipeline(const DeviceState& s, const ActiveLights& lights, const VertexLayout& layout, UINT first,
           const VertexLayout& out)
      : s_(s), chosen_(lights), projection_(s.projection) {
    // Where each output goes; -1 where the output layout has no such field.
    auto at = [&out](Input i) { return out[i].present ? int(out[i].offset) : -1; };
    outPosition_ = at(Input::Position);
    outDiffuse_ = at(Input::Diffuse);
    outSpecular_ = at(Input::Specular);
    outTex_[0] = at(Input::Tex0);
    outTex_[1] = at(Input::Tex1);
    position_ = Reader(s, layout[Input::Position], first);
    normal_ = Reader(s, layout[Input::Normal], first);
    diffuse_ = Reader(s, layout[Input::Diffuse], first);
    specular_ = Reader(s, layout[Input::Specular], first);
    tex_[0] = Reader(s, layout[Input::Tex0], first);
    tex_[1] = Reader(s, layout[Input::Tex1], first);
    tween_ = s.render[D3DRS_VERTEXBLEND] == D3DVBF_TWEENING && layout[Input::Position2].present;
    if (tween_) {
      tweenFactor_ = FloatOf(s.render[D3DRS_TWEENFACTOR]);
      position2_ = Reader(s, layout[Input::Position2], first);
      if (normal_.present) normal2_ = Reader(s, layout[Input::Normal2], first);
    }
    worldView_ = Multiply(s.world, s.view);
    const D3DVIEWPORT8& vp = s.viewport;
    viewX_ = float(vp.X);
    viewY_ = float(vp.Y);
    halfWidth_ = float(vp.Width) * 0.5f;
    halfHeight_ = float(vp.Height) * 0.5f;
    minZ_ = vp.MinZ;
    depthRange_ = vp.MaxZ - vp.MinZ;
    // Colours are worked out only for an output that keeps them, the fog factor only for
    // one that keeps the specular colour.
    lighting_ = (outDiffuse_ >= 0 || outSpecular_ >= 0) && s.render[D3DRS_LIGHTING] && normal_.present;
    if (lighting_) PrepareLighting();
    fog_ = outSpecular_ >= 0 && s.render[D3DRS_FOGENABLE] && s.render[D3DRS_FOGTABLEMODE] == D3DFOG_NONE
               ? s.render[D3DRS_FOGVERTEXMODE]
               : DWORD(D3DFOG_NONE);
    rangeFog_ = s.render[D3DRS_RANGEFOGENABLE] != 0;
    fogStart_ = FloatOf(s.render[D3DRS_FOGSTART]);
    fogEnd_ = FloatOf(s.render[D3DRS_FOGEND]);
    fogDensity_ = FloatOf(s.render[D3DRS_FOGDENSITY]);
    fogScale_ = fogEnd_ != fogStart_ ? 1.0f / (fogEnd_ - fogStart_) : 0.0f;
  }

  // Vertex i of the call into `out`. Every result is worked out before the first is
  // stored, so that the stores cannot make the prepared values be read again.
  void Run(size_t i, BYTE* out) const {
    Vec3 p;
    position_.Floats(i, &p.x, 3);
    Vec3 n{0, 0, 0};
    if (normal_.present) normal_.Floats(i, &n.x, 3);
    if (tween_) {
      Vec3 p2;
      position2_.Floats(i, &p2.x, 3);
      p = p * (1.0f - tweenFactor_) + p2 * tweenFactor_;
      if (normal2_.present) {
        Vec3 n2;
        normal2_.Floats(i, &n2.x, 3);
        n = n * (1.0f - tweenFactor_) + n2 * tweenFactor_;
      }
    }
    const D3DCOLORVALUE vDiffuse = diffuse_.present ? diffuse_.Color(i) : D3DCOLORVALUE{1, 1, 1, 1};
    const D3DCOLORVALUE vSpecular = specular_.present ? specular_.Color(i) : D3DCOLORVALUE{0, 0, 0, 0};

    const Vec3 eye = PointTimes(p, worldView_);
    // Clip position: the camera-space point through the projection.
    const D3DMATRIX& pr = projection_;
    const float cx = eye.x * pr._11 + eye.y * pr._21 + eye.z * pr._31 + pr._41;
    const float cy = eye.x * pr._12 + eye.y * pr._22 + eye.z * pr._32 + pr._42;
    const float cz = eye.x * pr._13 + eye.y * pr._23 + eye.z * pr._33 + pr._43;
    const float cw = eye.x * pr._14 + eye.y * pr._24 + eye.z * pr._34 + pr._44;
    const float rhw = 1.0f / (cw != 0 ? cw : 1e-20f);
    const float screen[4] = {viewX_ + (1.0f + cx * rhw) * halfWidth_, viewY_ + (1.0f - cy * rhw) * halfHeight_,
                             minZ_ + cz * rhw * depthRange_, rhw};

    D3DCOLORVALUE diffuse = vDiffuse, specular = vSpecular;
    if (lighting_) Light(eye, n, vDiffuse, vSpecular, diffuse, specular);
    // Vertex fog: the factor goes into the specular alpha.
    specular.a = 1.0f;
    if (fog_ != D3DFOG_NONE) specular.a = FogFactor(rangeFog_ ? Length(eye) : eye.z);
    const DWORD packed[2] = {PackArgb(diffuse), PackArgb(specular)};
    float uv[2][2] = {{0, 0}, {0, 0}};
    for (int t = 0; t < 2; ++t)
      if (tex_[t].present) tex_[t].Floats(i, uv[t], 2);

    std::memcpy(out + outPosition_, screen, 16);
    if (outDiffuse_ >= 0) std::memcpy(out + outDiffuse_, &packed[0], 4);
    if (outSpecular_ >= 0) std::memcpy(out + outSpecular_, &packed[1], 4);
    for (int t = 0; t < 2; ++t)
      if (outTex_[t] >= 0) std::memcpy(out + outTex_[t], uv[t], 8);
  }

 private:
  void PrepareLighting() {
    const D3DMATERIAL8& m = s_.material;
    material_[0] = m.Diffuse;
    material_[1] = m.Ambient;
    material_[2] = m.Specular;
    material_[3] = m.Emissive;
    power_ = m.Power;
    const D3DRENDERSTATETYPE sources[4] = {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                                           D3DRS_SPECULARMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE};
    for (int k = 0; k < 4; ++k) {
      DWORD src = s_.render[D3DRS_COLORVERTEX] ? s_.render[sources[k]] : DWORD(D3DMCS_MATERIAL);
      source_[k] = src == D3DMCS_COLOR1 && diffuse_.present ? 1 : src == D3DMCS_COLOR2 && specular_.present ? 2 : 0;
    }
    onlyMaterial_ = source_[0] == 0 && source_[1] == 0 && source_[2] == 0 && source_[3] == 0;
    specularOn_ = s_.render[D3DRS_SPECULARENABLE] != 0;
    localViewer_ = s_.render[D3DRS_LOCALVIEWER] != 0;
    ambient_ = ColorFromArgb(s_.render[D3DRS_AMBIENT]);
    for (int i = 0; i < chosen_.count; ++i) {
      const D3DLIGHT8& l = *chosen_.light[size_t(i)];
      PreparedLight& p = lights_[lightCount_++];
      p.type = l.Type;
      p.toLight = Normalize(DirectionTimes(Of(l.Direction), s_.view) * -1.0f);
      p.position = PointTimes(Of(l.Position), s_.view);
      p.direction = Normalize(DirectionTimes(Of(l.Direction), s_.view));
      p.range = l.Range;
      p.att0 = l.Attenuation0;
      p.att1 = l.Attenuation1;
      p.att2 = l.Attenuation2;
      p.cosInner = std::cos(l.Theta * 0.5f);
      p.cosOuter = std::cos(l.Phi * 0.5f);
      p.falloff = l.Falloff;
      p.ambient = l.Ambient;
      p.diffuse = l.Diffuse;
      p.specular = l.Specular;
    }
  }

  void Light(Vec3 eye, Vec3 normal, const D3DCOLORVALUE& vDiffuse, const D3DCOLORVALUE& vSpecular,
             D3DCOLORVALUE& diffuse, D3DCOLORVALUE& specular) const {
    const bool material = onlyMaterial_;
    const D3DCOLORVALUE md = material ? material_[0] : Pick(source_[0], material_[0], vDiffuse, vSpecular);
    const D3DCOLORVALUE ma = material ? material_[1] : Pick(source_[1], material_[1], vDiffuse, vSpecular);
    const D3DCOLORVALUE ms = material ? material_[2] : Pick(source_[2], material_[2], vDiffuse, vSpecular);
    const D3DCOLORVALUE me = material ? material_[3] : Pick(source_[3], material_[3], vDiffuse, vSpecular);
    const Vec3 n = Normalize(DirectionTimes(normal, worldView_));
    Rgb ambientSum{ambient_.r, ambient_.g, ambient_.b}, diffuseSum, specularSum;
    for (int i = 0; i < lightCount_; ++i) {
      const PreparedLight& l = lights_[i];
      Vec3 toLight = l.toLight;
      float k = 1.0f;
      if (l.type != D3DLIGHT_DIRECTIONAL) {
        const Vec3 d = l.position - eye;
        const float dist = Length(d);
        if (dist > l.range) continue;
        toLight = Normalize(d);
        const float denom = l.att0 + l.att1 * dist + l.att2 * dist * dist;
        k = denom > 0 ? 1.0f / denom : 1.0f;
        if (l.type == D3DLIGHT_SPOT) {
          const float rho = Dot(toLight * -1.0f, l.direction);
          if (rho > l.cosInner) {
            // inside the inner cone: full light
          } else if (rho <= l.cosOuter) {
            k = 0.0f;
          } else {
            k *= std::pow((rho - l.cosOuter) / (l.cosInner - l.cosOuter), l.falloff);
          }
        }
      }
      ambientSum.Add(l.ambient, k);
      const float nl = std::max(0.0f, Dot(n, toLight));
      diffuseSum.Add(l.diffuse, nl * k);
      if (specularOn_ && nl > 0) {
        const Vec3 view = localViewer_ ? Normalize(eye * -1.0f) : Vec3{0, 0, -1};
        const float nh = std::max(0.0f, Dot(n, Normalize(toLight + view)));
        const float f = power_ > 0 ? std::pow(nh, power_) : 0.0f;
        specularSum.Add(l.specular, f * k);
      }
    }
    diffuse = {me.r + ma.r * ambientSum.r + md.r * diffuseSum.r, me.g + ma.g * ambientSum.g + md.g * diffuseSum.g,
               me.b + ma.b * ambientSum.b + md.b * diffuseSum.b, md.a};
    specular = {ms.r * specularSum.r, ms.g * specularSum.g, ms.b * specularSum.b, 0};
  }

  float FogFactor(float d) const {
    float f = 1.0f;
    switch (fog_) {
      case D3DFOG_LINEAR:
        f = fogEnd_ != fogStart_ ? (fogEnd_ - d) * fogScale_ : 1.0f;
        break;
      case D3DFOG_EXP:
        f = std::exp(-fogDensity_ * d);
        break;
      case D3DFOG_EXP2:
        f = std::exp(-(fogDensity_ * d) * (fogDensity_ * d));
        break;
      default:
        break;
    }
    return std::clamp(f, 0.0f, 1.0f);
  }

  const DeviceState& s_;
  const ActiveLights& chosen_;
  D3DMATRIX projection_;
  int outPosition_, outDiffuse_, outSpecular_, outTex_[2];
  Reader position_, normal_, diffuse_, specular_, position2_, normal2_, tex_[2];
  bool tween_ = false;
  float tweenFactor_ = 0;
  D3DMATRIX worldView_;
  float viewX_, viewY_, halfWidth_, halfHeight_, minZ_, depthRange_;
  bool lighting_ = false, specularOn_ = false, localViewer_ = false;
  D3DCOLORVALUE material_[4]{};
  int source_[4] = {};
  bool onlyMaterial_ = true;
  float power_ = 0;
  D3DCOLORVALUE ambient_{};
  PreparedLight lights_[kMaxActiveLights]{};
  int lightCount_ = 0;
  DWORD fog_ = D3DFOG_NONE;
  bool rangeFog_ = false;
  float fogStart_ = 0, fogEnd_ = 1, fogDensity_ = 1, fogScale_ = 1;
};
}  // namespace

void ProcessVertexRange(const DeviceState& state, const ActiveLights& lights, const VertexLayout& layout, UINT first,
                        UINT count, const VertexLayout& outLayout, BYTE* out) {
  const Pipeline pipeline(state, lights, layout, first, outLayout);
  const size_t stride = outLayout.fvfStride;
  for (UINT i = 0; i < count; ++i) pipeline.Run(i, out + i * stride);
}

}  // namespace gfx
