// The fixed-function vertex pipeline on the CPU, as Direct3D defines it: tweening, the
// world-view-projection transform with row vectors, lighting in camera space (directional,
// point and spot lights with range, attenuation and cone falloff), material colour sources,
// vertex fog and the viewport mapping. ProcessVertices uses it; the OpenGL shaders compute
// the same formulas.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/device_core.h"

namespace gfx {

D3DCOLORVALUE ColorFromArgb(D3DCOLOR c) {
  return {float((c >> 16) & 0xFFu) / 255.0f, float((c >> 8) & 0xFFu) / 255.0f, float(c & 0xFFu) / 255.0f,
          float(c >> 24) / 255.0f};
}

D3DCOLOR ArgbFromColor(const D3DCOLORVALUE& c) {
  auto q = [](float v) { return DWORD(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return D3DCOLOR_ARGB(q(c.a), q(c.r), q(c.g), q(c.b));
}

namespace {
struct Vec3 {
  float x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Normalize(Vec3 a) {
  float l = Length(a);
  return l > 0 ? a * (1.0f / l) : a;
}
Vec3 PointTimes(Vec3 p, const D3DMATRIX& m) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}
Vec3 DirectionTimes(Vec3 d, const D3DMATRIX& m) {
  return {d.x * m._11 + d.y * m._21 + d.z * m._31, d.x * m._12 + d.y * m._22 + d.z * m._32,
          d.x * m._13 + d.y * m._23 + d.z * m._33};
}

void ReadFloats(const DeviceState& s, const InputSource& in, UINT index, float* out, int count) {
  const StreamBinding& b = s.streams[in.stream];
  const BYTE* p = b.buffer->Data().bytes.data() + size_t(index) * b.stride + in.offset;
  std::memcpy(out, p, sizeof(float) * size_t(count));
}

D3DCOLORVALUE ReadColor(const DeviceState& s, const InputSource& in, UINT index) {
  const StreamBinding& b = s.streams[in.stream];
  DWORD c;
  std::memcpy(&c, b.buffer->Data().bytes.data() + size_t(index) * b.stride + in.offset, 4);
  return ColorFromArgb(c);
}

D3DCOLORVALUE Scale(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b, float s) {
  return {a.r * b.r * s, a.g * b.g * s, a.b * b.b * s, a.a * b.a * s};
}
void AddTo(D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  a.r += b.r;
  a.g += b.g;
  a.b += b.b;
}
}  // namespace

ShadedVertex ShadeVertex(const DeviceState& s, const VertexLayout& layout, UINT index) {
  ShadedVertex out;
  float pos[4] = {0, 0, 0, 1};
  ReadFloats(s, layout[Input::Position], index, pos, layout.pretransformed ? 4 : 3);
  Vec3 normal{0, 0, 0};
  bool hasNormal = layout[Input::Normal].present;
  if (hasNormal) ReadFloats(s, layout[Input::Normal], index, &normal.x, 3);
  bool tween = s.render[D3DRS_VERTEXBLEND] == D3DVBF_TWEENING && layout[Input::Position2].present;
  if (tween) {
    float t = FloatOf(s.render[D3DRS_TWEENFACTOR]);
    float p2[3];
    ReadFloats(s, layout[Input::Position2], index, p2, 3);
    for (int i = 0; i < 3; ++i) pos[i] = pos[i] * (1.0f - t) + p2[i] * t;
    if (hasNormal && layout[Input::Normal2].present) {
      Vec3 n2;
      ReadFloats(s, layout[Input::Normal2], index, &n2.x, 3);
      normal = normal * (1.0f - t) + n2 * t;
    }
  }
  bool hasDiffuse = layout[Input::Diffuse].present;
  bool hasSpecular = layout[Input::Specular].present;
  D3DCOLORVALUE vDiffuse = hasDiffuse ? ReadColor(s, layout[Input::Diffuse], index) : D3DCOLORVALUE{1, 1, 1, 1};
  D3DCOLORVALUE vSpecular = hasSpecular ? ReadColor(s, layout[Input::Specular], index) : D3DCOLORVALUE{0, 0, 0, 0};
  for (int t = 0; t < 2; ++t) {
    const InputSource& in = layout[t == 0 ? Input::Tex0 : Input::Tex1];
    if (in.present) ReadFloats(s, in, index, out.tex[t], 2);
  }

  if (layout.pretransformed) {
    out.x = pos[0];
    out.y = pos[1];
    out.z = pos[2];
    out.rhw = pos[3];
    out.diffuse = vDiffuse;
    out.specular = vSpecular;
    out.eyeDistance = pos[3] != 0 ? 1.0f / pos[3] : 0.0f;
    return out;
  }

  D3DMATRIX worldView = Multiply(s.world, s.view);
  Vec3 p{pos[0], pos[1], pos[2]};
  Vec3 eye = PointTimes(p, worldView);
  // Clip position: the camera-space point through the projection.
  const D3DMATRIX& pr = s.projection;
  float clip[4] = {eye.x * pr._11 + eye.y * pr._21 + eye.z * pr._31 + pr._41,
                   eye.x * pr._12 + eye.y * pr._22 + eye.z * pr._32 + pr._42,
                   eye.x * pr._13 + eye.y * pr._23 + eye.z * pr._33 + pr._43,
                   eye.x * pr._14 + eye.y * pr._24 + eye.z * pr._34 + pr._44};
  std::copy(clip, clip + 4, out.clip);
  float w = clip[3] != 0 ? clip[3] : 1e-20f;
  const D3DVIEWPORT8& vp = s.viewport;
  out.x = float(vp.X) + (1.0f + clip[0] / w) * float(vp.Width) * 0.5f;
  out.y = float(vp.Y) + (1.0f - clip[1] / w) * float(vp.Height) * 0.5f;
  out.z = vp.MinZ + clip[2] / w * (vp.MaxZ - vp.MinZ);
  out.rhw = 1.0f / w;

  if (s.render[D3DRS_LIGHTING] && hasNormal) {
    const D3DMATERIAL8& m = s.material;
    bool colorVertex = s.render[D3DRS_COLORVERTEX] != 0;
    auto source = [&](D3DRENDERSTATETYPE rs, const D3DCOLORVALUE& material) {
      DWORD src = colorVertex ? s.render[rs] : D3DMCS_MATERIAL;
      if (src == D3DMCS_COLOR1 && hasDiffuse) return vDiffuse;
      if (src == D3DMCS_COLOR2 && hasSpecular) return vSpecular;
      return material;
    };
    D3DCOLORVALUE md = source(D3DRS_DIFFUSEMATERIALSOURCE, m.Diffuse);
    D3DCOLORVALUE ma = source(D3DRS_AMBIENTMATERIALSOURCE, m.Ambient);
    D3DCOLORVALUE ms = source(D3DRS_SPECULARMATERIALSOURCE, m.Specular);
    D3DCOLORVALUE me = source(D3DRS_EMISSIVEMATERIALSOURCE, m.Emissive);
    bool specularOn = s.render[D3DRS_SPECULARENABLE] != 0;
    Vec3 n = Normalize(DirectionTimes(normal, worldView));
    D3DCOLORVALUE ambientSum = ColorFromArgb(s.render[D3DRS_AMBIENT]);
    D3DCOLORVALUE diffuseSum{0, 0, 0, 0}, specularSum{0, 0, 0, 0};
    int active = 0;
    for (const auto& [idx, slot] : s.lights) {
      if (!slot.enabled || active == kMaxActiveLights) continue;
      ++active;
      const D3DLIGHT8& l = slot.light;
      Vec3 toLight;
      float atten = 1.0f, spot = 1.0f;
      if (l.Type == D3DLIGHT_DIRECTIONAL) {
        toLight = Normalize(DirectionTimes(Vec3{l.Direction.x, l.Direction.y, l.Direction.z}, s.view) * -1.0f);
      } else {
        Vec3 lp = PointTimes(Vec3{l.Position.x, l.Position.y, l.Position.z}, s.view);
        Vec3 d = lp - eye;
        float dist = Length(d);
        if (dist > l.Range) continue;
        toLight = Normalize(d);
        float denom = l.Attenuation0 + l.Attenuation1 * dist + l.Attenuation2 * dist * dist;
        atten = denom > 0 ? 1.0f / denom : 1.0f;
        if (l.Type == D3DLIGHT_SPOT) {
          Vec3 ldir = Normalize(DirectionTimes(Vec3{l.Direction.x, l.Direction.y, l.Direction.z}, s.view));
          float rho = Dot(toLight * -1.0f, ldir);
          float cosInner = std::cos(l.Theta * 0.5f), cosOuter = std::cos(l.Phi * 0.5f);
          if (rho > cosInner)
            spot = 1.0f;
          else if (rho <= cosOuter)
            spot = 0.0f;
          else
            spot = std::pow((rho - cosOuter) / (cosInner - cosOuter), l.Falloff);
        }
      }
      float k = atten * spot;
      ambientSum.r += l.Ambient.r * k;
      ambientSum.g += l.Ambient.g * k;
      ambientSum.b += l.Ambient.b * k;
      float nl = std::max(0.0f, Dot(n, toLight));
      AddTo(diffuseSum, Scale(D3DCOLORVALUE{1, 1, 1, 1}, l.Diffuse, nl * k));
      if (specularOn && nl > 0) {
        Vec3 view = s.render[D3DRS_LOCALVIEWER] ? Normalize(eye * -1.0f) : Vec3{0, 0, -1};
        Vec3 h = Normalize(toLight + view);
        float nh = std::max(0.0f, Dot(n, h));
        float f = m.Power > 0 ? std::pow(nh, m.Power) : 0.0f;
        AddTo(specularSum, Scale(D3DCOLORVALUE{1, 1, 1, 1}, l.Specular, f * k));
      }
    }
    out.diffuse = {me.r + ma.r * ambientSum.r + md.r * diffuseSum.r, me.g + ma.g * ambientSum.g + md.g * diffuseSum.g,
                   me.b + ma.b * ambientSum.b + md.b * diffuseSum.b, md.a};
    out.specular = {ms.r * specularSum.r, ms.g * specularSum.g, ms.b * specularSum.b, 0};
    auto clamp = [](D3DCOLORVALUE& c) {
      c.r = std::clamp(c.r, 0.0f, 1.0f);
      c.g = std::clamp(c.g, 0.0f, 1.0f);
      c.b = std::clamp(c.b, 0.0f, 1.0f);
      c.a = std::clamp(c.a, 0.0f, 1.0f);
    };
    clamp(out.diffuse);
    clamp(out.specular);
  } else {
    out.diffuse = vDiffuse;
    out.specular = vSpecular;
  }

  // Vertex fog: the factor goes into the specular alpha.
  out.eyeDistance = s.render[D3DRS_RANGEFOGENABLE] ? Length(eye) : eye.z;
  out.specular.a = 1.0f;
  if (s.render[D3DRS_FOGENABLE] && s.render[D3DRS_FOGTABLEMODE] == D3DFOG_NONE &&
      s.render[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE) {
    float d = out.eyeDistance;
    float start = FloatOf(s.render[D3DRS_FOGSTART]), end = FloatOf(s.render[D3DRS_FOGEND]);
    float density = FloatOf(s.render[D3DRS_FOGDENSITY]);
    float f = 1.0f;
    switch (s.render[D3DRS_FOGVERTEXMODE]) {
      case D3DFOG_LINEAR:
        f = end != start ? (end - d) / (end - start) : 1.0f;
        break;
      case D3DFOG_EXP:
        f = std::exp(-density * d);
        break;
      case D3DFOG_EXP2:
        f = std::exp(-(density * d) * (density * d));
        break;
      default:
        break;
    }
    out.specular.a = std::clamp(f, 0.0f, 1.0f);
  }

  return out;
}

}  // namespace gfx
