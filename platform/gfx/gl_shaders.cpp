/*
 * Turns Direct3D fixed-function state into GLSL source text. MakeShaderKey condenses the device
 * state, lights, vertex layout and primitive type into a key, and the two source functions build
 * their text from that key alone. Both begin with the same uniform block and both ask UsedVaryings
 * what passes between the stages, so the outputs of one match the inputs of the other. Colours,
 * matrices, fog distances and the like stay uniforms, so changing their values needs no new text.
 */
#include "platform/gfx/gl_shaders.h"

#include <sstream>

namespace gfx {

namespace {
// The number is turned into a shader expression later by Source. D3DMCS_COLOR2 on a vertex with
// just a diffuse colour gives 0.
std::uint8_t ResolveSource(const DeviceState& s, D3DRENDERSTATETYPE rs, bool hasDiffuse, bool hasSpecular) {
  // 0 the material, 1 the vertex's first colour, 2 its second; a colour the vertex lacks
  // falls back to the material.
  if (!s.render[D3DRS_COLORVERTEX]) return 0;
  DWORD src = s.render[rs];
  if (src == D3DMCS_COLOR1 && hasDiffuse) return 1;
  if (src == D3DMCS_COLOR2 && hasSpecular) return 2;
  return 0;
}
}  // namespace

// lights may be null, which turns lighting off. Several states are read just when they can matter,
// such as the material sources under lighting, so that changing them otherwise leaves the key
// alone.
ShaderKey MakeShaderKey(const DeviceState& s, const ActiveLights* lights, const VertexLayout& layout,
                        D3DPRIMITIVETYPE type) {
  ShaderKey k;
  k.pretransformed = layout.pretransformed;
  k.hasNormal = layout[Input::Normal].present;
  k.hasDiffuse = layout[Input::Diffuse].present;
  k.hasSpecular = layout[Input::Specular].present;
  k.hasTex0 = layout[Input::Tex0].present;
  k.hasTex1 = layout[Input::Tex1].present;
  k.hasPointSize = layout[Input::PointSize].present;
  // Bit 0 blends positions and bit 1 normals. With a second position and both normals the value is
  // 3; without a second normal it is 1 and the normal stays fixed.
  k.tween = !k.pretransformed && s.render[D3DRS_VERTEXBLEND] == D3DVBF_TWEENING && layout[Input::Position2].present;
  k.tween |= k.tween && layout[Input::Normal2].present && k.hasNormal ? 2 : 0;
  // A vertex without a normal cannot be lit and takes the unlit path, which uses its own colours.
  k.lighting = !k.pretransformed && s.render[D3DRS_LIGHTING] && k.hasNormal && lights != nullptr;
  k.specular = s.render[D3DRS_SPECULARENABLE] != 0;
  if (k.lighting) {
    k.localViewer = s.render[D3DRS_LOCALVIEWER] != 0;
    k.diffuseSource = ResolveSource(s, D3DRS_DIFFUSEMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
    k.ambientSource = ResolveSource(s, D3DRS_AMBIENTMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
    k.specularSource = ResolveSource(s, D3DRS_SPECULARMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
    k.emissiveSource = ResolveSource(s, D3DRS_EMISSIVEMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
    // Order matters: the shader for light i reads element i of the light uniforms. Those arrays
    // have 8 elements, which bounds the count.
    for (int i = 0; i < lights->count; ++i) k.lightType[k.lightCount++] = lights->kind[size_t(i)];
  }
  if (s.render[D3DRS_FOGENABLE]) {
    // Table fog wins over vertex fog when both are set. A value of 2 means the factor is worked
    // out per pixel, 1 that it comes from the vertex stage.
    if (s.render[D3DRS_FOGTABLEMODE] != D3DFOG_NONE) {
      k.fog = 2;
      k.tableFogMode = static_cast<std::uint8_t>(s.render[D3DRS_FOGTABLEMODE]);
    } else if (k.pretransformed ? k.hasSpecular != 0 : s.render[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE) {
      // Pre-transformed vertices carry their fog factor in the specular alpha.
      k.fog = 1;
      k.vertexFogMode = static_cast<std::uint8_t>(s.render[D3DRS_FOGVERTEXMODE]);
      k.rangeFog = s.render[D3DRS_RANGEFOGENABLE] != 0;
    }
  }
  // A disabled alpha test becomes D3DCMP_ALWAYS, for which the fragment shader gets no test at
  // all.
  k.alphaFunc =
      static_cast<std::uint8_t>(s.render[D3DRS_ALPHATESTENABLE] ? s.render[D3DRS_ALPHAFUNC] : DWORD(D3DCMP_ALWAYS));
  k.points = type == D3DPT_POINTLIST;
  if (k.points) {
    k.pointSprite = s.render[D3DRS_POINTSPRITEENABLE] != 0;
    // Distance scaling needs a camera-space position, which pre-transformed vertices lack.
    k.pointScale = !k.pretransformed && s.render[D3DRS_POINTSCALEENABLE] != 0;
  }
  for (DWORD i = 0; i < kTextureStageCount; ++i) {
    const auto& t = s.stage[i];
    k.colorOp[i] = static_cast<std::uint8_t>(t[D3DTSS_COLOROP]);
    if (k.colorOp[i] == D3DTOP_DISABLE) break;  // later stages do not matter
    k.colorArg1[i] = static_cast<std::uint8_t>(t[D3DTSS_COLORARG1]);
    k.colorArg2[i] = static_cast<std::uint8_t>(t[D3DTSS_COLORARG2]);
    k.alphaOp[i] = static_cast<std::uint8_t>(t[D3DTSS_ALPHAOP]);
    k.alphaArg1[i] = static_cast<std::uint8_t>(t[D3DTSS_ALPHAARG1]);
    k.alphaArg2[i] = static_cast<std::uint8_t>(t[D3DTSS_ALPHAARG2]);
    // The low bit picks one of the two coordinate pairs in the shader's uvIn.
    k.texIndex[i] = static_cast<std::uint8_t>(t[D3DTSS_TEXCOORDINDEX] & 1u);
    k.texTransform[i] = !k.pretransformed && t[D3DTSS_TEXTURETRANSFORMFLAGS] == D3DTTFF_COUNT2;
    k.hasTexture[i] = s.textures[i] != nullptr;
  }
  return k;
}

namespace {
// Packed uniforms, as the shaders use them: uViewport is x, y, width, height; uFog is start, end,
// density; uPoint is default, smallest and largest size. uLightAtten is the constant, linear and
// quadratic factors, then the range. uLightSpot is the inner and outer cosine, then the falloff
// exponent.
const char* kCommon = R"(#version 330 core
uniform mat4 uWorldView;
uniform mat4 uProj;
uniform mat4 uTexMat[2];
uniform vec4 uViewport;
uniform float uTween;
uniform vec4 uAmbient;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uPower;
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8];
uniform vec4 uLightAtten[8];
uniform vec3 uLightSpot[8];
uniform vec4 uFog;
uniform vec4 uFogColor;
uniform vec4 uPoint;
uniform vec3 uPointScale;
uniform vec4 uTFactor;
uniform float uAlphaRef;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
)";

// diffIn and specIn are locals that VertexShaderSource declares in every shader, with defaults for
// colours the vertex lacks.
std::string Source(std::uint8_t which, const char* material) {
  if (which == 1) return "diffIn";
  if (which == 2) return "specIn";
  return material;
}

// The result is not clamped; callers do that. For linear fog from 10 to 30, distance 15 gives
// 15/20 = 0.75. d is pasted in as text, so it must be a single term: a sum would bind wrongly
// after the minus sign. An unknown mode gives 1.0, no fog.
std::string FogFormula(std::uint8_t mode, const char* d) {
  std::ostringstream o;
  switch (mode) {
    case D3DFOG_LINEAR:
      o << "((uFog.y - " << d << ") / (uFog.y - uFog.x))";
      break;
    case D3DFOG_EXP:
      o << "exp(-uFog.z * " << d << ")";
      break;
    case D3DFOG_EXP2:
      o << "exp(-(uFog.z * " << d << ") * (uFog.z * " << d << "))";
      break;
    default:
      o << "1.0";
      break;
  }
  return o.str();
}

// Which values the pixel stage of a key reads from the vertex stage besides the diffuse
// colour.
struct Varyings {
  bool specular = false, fog = false, fogDistance = false;
  bool tex[2] = {false, false};
};

// The stages the pixel stage runs: up to the first disabled one.
int EnabledStages(const ShaderKey& k) {
  // A zero operation also ends the count, and FragmentShaderSource stops on the same two values.
  int n = 0;
  while (n < 2 && k.colorOp[n] != D3DTOP_DISABLE && k.colorOp[n] != 0) ++n;
  return n;
}

// Both shaders must get the same answer, or an input would have no matching output at link time.
Varyings UsedVaryings(const ShaderKey& k) {
  Varyings v;
  v.specular = k.specular != 0;
  for (int s = 0; s < EnabledStages(k); ++s) {
    // An argument that names specular counts even where its operation ignores it, since Arg may
    // still put the name into the text.
    for (std::uint8_t arg : {k.colorArg1[s], k.colorArg2[s], k.alphaArg1[s], k.alphaArg2[s]})
      if ((arg & D3DTA_SELECTMASK) == D3DTA_SPECULAR) v.specular = true;
    // Point sprites read gl_PointCoord instead, so no coordinate is handed on.
    v.tex[s] = k.hasTexture[s] && !k.pointSprite;
  }
  v.fog = k.fog == 1;
  v.fogDistance = k.fog == 2;
  return v;
}
}  // namespace

std::string VertexShaderSource(const ShaderKey& k) {
  std::ostringstream o;
  o << kCommon;
  // The locations are fixed whatever the key, so one attribute numbering serves every shader made
  // here.
  o << "layout(location = 0) in vec4 aPos;\nlayout(location = 1) in vec3 aNormal;\n"
       "layout(location = 2) in vec4 aDiffuse;\nlayout(location = 3) in vec4 aSpecular;\n"
       "layout(location = 4) in vec2 aTex0;\nlayout(location = 5) in vec2 aTex1;\n"
       "layout(location = 6) in vec3 aPos2;\nlayout(location = 7) in vec3 aNormal2;\n"
       "layout(location = 8) in float aPointSize;\n";
  // Only what the pixel stage reads leaves the vertex stage: every value handed on costs
  // the rasteriser for every triangle.
  const Varyings used = UsedVaryings(k);
  o << "out vec4 vDiffuse;\n";
  if (used.specular) o << "out vec4 vSpecular;\n";
  for (int s = 0; s < 2; ++s)
    if (used.tex[s]) o << "out vec2 vTex" << s << ";\n";
  if (used.fog) o << "out float vFog;\n";
  if (used.fogDistance) o << "out float vFogDist;\n";
  // These locals exist whether or not a matching output does. The code below can assign them
  // freely, and just the copies at the end depend on what is used.
  o << "void main() {\n"
       "  vec4 outSpecular = vec4(0.0);\n  vec2 outTex[2];\n  float outFog = 1.0, outFogDist = 0.0;\n";
  // A missing diffuse colour reads as opaque white and a missing specular one as zero.
  o << "  vec4 diffIn = " << (k.hasDiffuse ? "aDiffuse" : "vec4(1.0)") << ";\n";
  o << "  vec4 specIn = " << (k.hasSpecular ? "aSpecular" : "vec4(0.0)") << ";\n";
  o << "  vec2 uvIn[2] = vec2[2](" << (k.hasTex0 ? "aTex0" : "vec2(0.0)") << ", " << (k.hasTex1 ? "aTex1" : "vec2(0.0)")
    << ");\n";
  // Here aPos.w holds 1/w, so it is inverted, with 0 taken as w = 1. Multiplying by w cancels GL's
  // later divide while keeping interpolation perspective-correct. The 0.5 moves whole coordinates
  // to pixel centres: x = 0 in a 640-wide viewport at 0 gives 1/640 - 1, the middle of the first
  // column.
  if (k.pretransformed) {
    o << "  float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;\n"
         "  vec2 ndc = vec2((aPos.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,\n"
         "                  1.0 - (aPos.y + 0.5 - uViewport.y) / uViewport.w * 2.0);\n"
         "  gl_Position = vec4(ndc * w, (2.0 * aPos.z - 1.0) * w, w);\n"
         "  vDiffuse = diffIn;\n  outSpecular = specIn;\n  outFogDist = w;\n  outFog = specIn.a;\n"
         "  vec4 eye = vec4(0.0);\n";
  } else {
    o << "  vec3 p = aPos.xyz;\n";
    if (k.tween) o << "  p = mix(p, aPos2, uTween);\n";
    o << "  vec3 nrm = " << (k.hasNormal ? "aNormal" : "vec3(0.0)") << ";\n";
    if (k.tween & 2) o << "  nrm = mix(aNormal, aNormal2, uTween);\n";
    // NDC spans 2 units, so clip.w over the width is half a pixel. Depth 0 becomes -w and depth w
    // stays w.
    o << "  vec4 eye = uWorldView * vec4(p, 1.0);\n"
         "  vec4 clip = uProj * eye;\n"
         // Direct3D puts pixel centres on whole coordinates and depth in 0..1.
         "  gl_Position = vec4(clip.x + clip.w / uViewport.z, clip.y - clip.w / uViewport.w,\n"
         "                     2.0 * clip.z - clip.w, clip.w);\n";
    if (k.lighting) {
      o << "  vec3 n = normalize(mat3(uWorldView) * nrm);\n";
      o << "  vec4 md = " << Source(k.diffuseSource, "uMatDiffuse") << ";\n";
      o << "  vec4 ma = " << Source(k.ambientSource, "uMatAmbient") << ";\n";
      o << "  vec4 ms = " << Source(k.specularSource, "uMatSpecular") << ";\n";
      o << "  vec4 me = " << Source(k.emissiveSource, "uMatEmissive") << ";\n";
      // L, k and nl are declared once and overwritten by each light's block, while amb, dif and
      // spc add up over them.
      o << "  vec3 amb = uAmbient.rgb;\n  vec3 dif = vec3(0.0);\n  vec3 spc = vec3(0.0);\n"
           "  vec3 L;\n  float k;\n  float nl;\n";
      for (int i = 0; i < k.lightCount; ++i) {
        std::string n = std::to_string(i);
        o << "  {\n";
        // uLightDir has two senses. For a directional light it is used as L and so must point
        // towards the light; for a spot it is compared with -L and so must point the way the light
        // shines.
        if (k.lightType[i] == D3DLIGHT_DIRECTIONAL) {
          o << "    L = uLightDir[" << n << "];\n    k = 1.0;\n";
        } else {
          // At distance 0 the zero vector is kept, which avoids a division by zero and gives no
          // diffuse light. With factors 1, 0, 0.25 and distance 2, den is 2 and k is 0.5; past the
          // range k is 0.
          o << "    vec3 d = uLightPos[" << n << "] - eye.xyz;\n    float dist = length(d);\n"
            << "    L = dist > 0.0 ? d / dist : d;\n"
            << "    float den = uLightAtten[" << n << "].x + uLightAtten[" << n << "].y * dist + uLightAtten[" << n
            << "].z * dist * dist;\n"
            << "    k = dist > uLightAtten[" << n << "].w ? 0.0 : (den > 0.0 ? 1.0 / den : 1.0);\n";
          if (k.lightType[i] == D3DLIGHT_SPOT) {
            // With cosines 0.9 and 0.7 and exponent 1, rho = 0.8 gives half strength. Equal
            // cosines do not reach the division, because one of the two comparisons has already
            // decided.
            o << "    float rho = dot(-L, uLightDir[" << n << "]);\n"
              << "    vec3 sp = uLightSpot[" << n << "];\n"
              << "    k *= rho > sp.x ? 1.0 : (rho <= sp.y ? 0.0 : pow((rho - sp.y) / (sp.x - sp.y), sp.z));\n";
          }
        }
        o << "    amb += uLightAmbient[" << n << "].rgb * k;\n"
          << "    nl = max(dot(n, L), 0.0);\n"
          << "    dif += uLightDiffuse[" << n << "].rgb * nl * k;\n";
        if (k.specular) {
          // Faces turned from the light get no highlight. Without a local viewer, V is fixed
          // towards the camera along -z. A power of 0 gives no highlight and avoids pow(0, 0),
          // which GLSL leaves undefined.
          o << "    if (nl > 0.0) {\n"
            << "      vec3 V = " << (k.localViewer ? "normalize(-eye.xyz)" : "vec3(0.0, 0.0, -1.0)") << ";\n"
            << "      vec3 H = normalize(L + V);\n"
            << "      float f = uPower > 0.0 ? pow(max(dot(n, H), 0.0), uPower) : 0.0;\n"
            << "      spc += uLightSpecular[" << n << "].rgb * f * k;\n    }\n";
        }
        o << "  }\n";
      }
      // Alpha comes from the diffuse material colour alone; lights do not affect it.
      o << "  vDiffuse = clamp(vec4(me.rgb + ma.rgb * amb + md.rgb * dif, md.a), 0.0, 1.0);\n"
           "  outSpecular = vec4(clamp(ms.rgb * spc, 0.0, 1.0), 1.0);\n";
    } else {
      o << "  vDiffuse = diffIn;\n  outSpecular = vec4(specIn.rgb, 1.0);\n";
    }
    // Range fog uses the true distance, the other the depth: (3, 0, 4) is 5 away but 4 deep.
    const char* dist = k.rangeFog ? "length(eye.xyz)" : "eye.z";
    if (k.fog == 1) {
      o << "  outFog = clamp(" << FogFormula(k.vertexFogMode, dist) << ", 0.0, 1.0);\n";
      // The factor also replaces the specular alpha, so a texture stage that reads it sees the
      // fog.
      o << "  outSpecular.a = outFog;\n";
    }
    o << "  outFogDist = eye.z;\n";
  }
  for (int s = 0; s < 2; ++s) {
    o << "  outTex[" << s << "] = uvIn[" << int(k.texIndex[s]) << "];\n";
    // The third component is 1 so that the matrix's third row, where Direct3D keeps a 2D texture
    // translation, takes effect.
    if (k.texTransform[s])
      o << "  outTex[" << s << "] = (uTexMat[" << s << "] * vec4(outTex[" << s << "], 1.0, 0.0)).xy;\n";
  }
  if (k.points) {
    o << "  float size = " << (k.hasPointSize ? "aPointSize" : "uPoint.x") << ";\n";
    // For height 480, size 0.5, factors 0, 0, 1 and distance 10 this gives 480 * 0.5 * 0.1 = 24
    // pixels. The limits are applied after scaling.
    if (k.pointScale) {
      o << "  float De = length(eye.xyz);\n"
           "  size = uViewport.w * size * sqrt(1.0 / (uPointScale.x + uPointScale.y * De + uPointScale.z * De * "
           "De));\n";
    }
    o << "  gl_PointSize = clamp(size, uPoint.y, uPoint.z);\n";
  }
  // These conditions must match those of the out declarations above, or the text would assign
  // undeclared names.
  if (used.specular) o << "  vSpecular = outSpecular;\n";
  for (int s = 0; s < 2; ++s)
    if (used.tex[s]) o << "  vTex" << s << " = outTex[" << s << "];\n";
  if (used.fog) o << "  vFog = outFog;\n";
  if (used.fogDistance) o << "  vFogDist = outFogDist;\n";
  // The framebuffer holds the picture top row first, so that GL's fill rule for pixel
  // centres on an edge matches Direct3D's top-left rule.
  o << "  gl_Position.y = -gl_Position.y;\n}\n";
  return o.str();
}

namespace {
// Returns names of locals in the fragment shader. "specular" is declared there just when
// UsedVaryings reports it, and texN just before stage N uses it.
std::string Arg(std::uint8_t arg, int stage) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
      return "diffuse";
    case D3DTA_CURRENT:
      return "current";
    case D3DTA_TEXTURE:
      return "tex" + std::to_string(stage);
    case D3DTA_TFACTOR:
      return "uTFactor";
    case D3DTA_SPECULAR:
      return "specular";
    default:
      return "current";
  }
}

// swz is ".rgb" or ".a", so one table serves colour and alpha. D3DTOP_MODULATE of texture and
// diffuse in stage 0 gives "tex0.rgb * diffuse.rgb". It needs no clamp, as factors in 0..1 stay
// there. An unknown operation passes the current value on.
std::string Op(std::uint8_t op, const std::string& a1, const std::string& a2, const char* swz) {
  std::string x = a1 + swz, y = a2 + swz;
  switch (op) {
    case D3DTOP_SELECTARG1:
      return x;
    case D3DTOP_SELECTARG2:
      return y;
    case D3DTOP_MODULATE:
      return x + " * " + y;
    case D3DTOP_MODULATE2X:
      return "clamp(2.0 * " + x + " * " + y + ", 0.0, 1.0)";
    case D3DTOP_MODULATE4X:
      return "clamp(4.0 * " + x + " * " + y + ", 0.0, 1.0)";
    case D3DTOP_ADD:
      return "clamp(" + x + " + " + y + ", 0.0, 1.0)";
    case D3DTOP_ADDSIGNED:
      return "clamp(" + x + " + " + y + " - 0.5, 0.0, 1.0)";
    default:
      return std::string("current") + swz;
  }
}

// a8 is a whole number in 0..255, so uAlphaRef must be on that scale too.
const char* Compare(std::uint8_t f) {
  switch (f) {
    case D3DCMP_NEVER:
      return "false";
    case D3DCMP_LESS:
      return "a8 < uAlphaRef";
    case D3DCMP_EQUAL:
      return "a8 == uAlphaRef";
    case D3DCMP_LESSEQUAL:
      return "a8 <= uAlphaRef";
    case D3DCMP_GREATER:
      return "a8 > uAlphaRef";
    case D3DCMP_NOTEQUAL:
      return "a8 != uAlphaRef";
    case D3DCMP_GREATEREQUAL:
      return "a8 >= uAlphaRef";
    default:
      return "true";
  }
}
}  // namespace

std::string FragmentShaderSource(const ShaderKey& k) {
  std::ostringstream o;
  o << kCommon;
  const Varyings used = UsedVaryings(k);
  o << "in vec4 vDiffuse;\n";
  if (used.specular) o << "in vec4 vSpecular;\n";
  for (int s = 0; s < 2; ++s)
    if (used.tex[s]) o << "in vec2 vTex" << s << ";\n";
  if (used.fog) o << "in float vFog;\n";
  if (used.fogDistance) o << "in float vFogDist;\n";
  // current starts as the diffuse colour, so the first stage can read it as such, and with no
  // stage enabled it is what goes out.
  o << "out vec4 fragColor;\nvoid main() {\n"
       "  vec4 diffuse = vDiffuse;\n  vec4 current = diffuse;\n";
  if (used.specular) o << "  vec4 specular = vSpecular;\n";
  for (int s = 0; s < 2; ++s) {
    if (k.colorOp[s] == D3DTOP_DISABLE || k.colorOp[s] == 0) break;
    std::string coord = k.pointSprite ? "gl_PointCoord" : "vTex" + std::to_string(s);
    // A stage without a texture reads opaque white, so modulating with it changes nothing.
    o << "  vec4 tex" << s << " = "
      << (k.hasTexture[s] ? "texture(uTex" + std::to_string(s) + ", " + coord + ")" : std::string("vec4(1.0)"))
      << ";\n";
    // Both rgb and a are computed before current is replaced, so the alpha operation still sees
    // the previous stage's result.
    o << "  {\n    vec3 rgb = " << Op(k.colorOp[s], Arg(k.colorArg1[s], s), Arg(k.colorArg2[s], s), ".rgb") << ";\n";
    if (k.alphaOp[s] == D3DTOP_DISABLE)
      o << "    float a = current.a;\n";
    else
      o << "    float a = " << Op(k.alphaOp[s], Arg(k.alphaArg1[s], s), Arg(k.alphaArg2[s], s), ".a") << ";\n";
    o << "    current = vec4(rgb, a);\n  }\n";
  }
  // Added after the texture stages so they do not tint the highlight, and before fog so that fog
  // covers it. Alpha stays as it was.
  if (k.specular) o << "  current.rgb = min(current.rgb + specular.rgb, vec3(1.0));\n";
  // A factor of 1 keeps the pixel and 0 gives pure fog colour. The clamp matters for
  // pre-transformed vertices, whose factor arrives unclamped.
  if (k.fog == 1) o << "  current.rgb = mix(uFogColor.rgb, current.rgb, clamp(vFog, 0.0, 1.0));\n";
  if (k.fog == 2)
    o << "  current.rgb = mix(uFogColor.rgb, current.rgb, clamp(" << FogFormula(k.tableFogMode, "vFogDist")
      << ", 0.0, 1.0));\n";
  // Rounding to whole steps lets equality tests work: alpha 0.5 becomes floor(128.0) = 128. Fog
  // leaves alpha alone, so testing after it gives the same answer.
  if (k.alphaFunc != D3DCMP_ALWAYS)
    o << "  float a8 = floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5);\n  if (!(" << Compare(k.alphaFunc)
      << ")) discard;\n";
  o << "  fragColor = current;\n}\n";
  return o.str();
}

}  // namespace gfx
