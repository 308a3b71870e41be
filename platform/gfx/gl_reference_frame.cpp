// Draws one patch repeatedly through direct GL calls, either from static buffers with the world
// matrix applied in the vertex shader, or from a stream buffer with it applied on the CPU. The
// constructor builds the program, buffers and textures and sets the uniforms that stay fixed for
// the object's life. Begin then puts the pipeline into a known state and picks a vertex array, and
// Change applies a step's differences before its draw. SavedGlState reads bindings and state when
// made and writes them back when destroyed; the constructor holds one, but the draw methods do
// not, so their callers must wrap them where the old state matters.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gfx/gl_reference_frame.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace gfx {

namespace {

constexpr UINT kStride = 32;  // position, normal, one texture pair

// NDC is 2 wide, so clip.w / uViewport.x is half a pixel: 1/640 at width 640. Depth 0..w becomes
// -w..w by 2z - w. Fog is 1 at uFog.x and 0 at uFog.y: with 10 and 20, depth 15 gives 0.5.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec2 aTex;
uniform mat4 uWorldView;
uniform mat4 uProj;
uniform vec2 uViewport;
uniform vec3 uLightDir;
uniform vec4 uMatDiffuse, uMatAmbient;
uniform float uAmbient;
uniform vec2 uFog;
out vec4 vColor;
out vec2 vTex;
out float vFog;
void main() {
  vec4 eye = uWorldView * vec4(aPos, 1.0);
  vec4 clip = uProj * eye;
  // Pixel centres on whole coordinates and depth in 0..1, top row first, as the device.
  gl_Position = vec4(clip.x + clip.w / uViewport.x, -(clip.y - clip.w / uViewport.y), 2.0 * clip.z - clip.w, clip.w);
  vec3 n = normalize(mat3(uWorldView) * aNormal);
  float nl = max(dot(n, uLightDir), 0.0);
  vColor = clamp(vec4(uMatAmbient.rgb * uAmbient + uMatDiffuse.rgb * nl, uMatDiffuse.a), 0.0, 1.0);
  vTex = aTex;
  vFog = clamp((uFog.y - eye.z) / (uFog.y - uFog.x), 0.0, 1.0);
})";
// A fog factor of 1 keeps the colour and 0 gives black. Alpha is not fogged, so blending is
// unaffected by distance.
const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTex;
in float vFog;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vTex) * vColor;
  fragColor = vec4(mix(vec3(0.0), c.rgb, vFog), c.a);
})";

// Matrices here act on row vectors, so the product applies a first and then b. Swapping the
// arguments changes the result.
D3DMATRIX Product(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

}  // namespace

// Streamed drawing uses no index buffer, so a shared vertex is written once per index: 6 indices
// need 192 bytes.
UINT StreamedPatchBytes(const ReferenceScene& scene) { return UINT(scene.indices.size()) * kStride; }

// Indices must lie within scene.vertices, and out must have room for StreamedPatchBytes(scene)
// bytes.
void WriteStreamedPatch(const ReferenceScene& scene, const D3DMATRIX& w, BYTE* out) {
  for (WORD index : scene.indices) {
    float v[8];
    // Copied through a float array because the vertices are raw bytes. The texture pair in v[6]
    // and v[7] passes through unchanged.
    std::memcpy(v, scene.vertices.data() + size_t(index) * kStride, kStride);
    const float x = v[0], y = v[1], z = v[2], nx = v[3], ny = v[4], nz = v[5];
    v[0] = x * w._11 + y * w._21 + z * w._31 + w._41;
    v[1] = x * w._12 + y * w._22 + z * w._32 + w._42;
    v[2] = x * w._13 + y * w._23 + z * w._33 + w._43;
    // Normals take the upper 3x3 part without the translation row. They may change length here;
    // the vertex shader normalises them.
    v[3] = nx * w._11 + ny * w._21 + nz * w._31;
    v[4] = nx * w._12 + ny * w._22 + nz * w._32;
    v[5] = nx * w._13 + ny * w._23 + nz * w._33;
    std::memcpy(out, v, kStride);
    out += kStride;
  }
}

// Zero names are ignored by the glDelete calls, and a uniform location of -1 is ignored by
// glUniform.
struct GlReferenceFrame::Names {
  GLuint program = 0, vao = 0, streamedVao = 0, vb = 0, ib = 0, streamed = 0;
  std::vector<GLuint> textures;
  GLint worldView = -1, diffuse = -1, ambient = -1;
};

// The scene is copied, so later changes to the caller's one have no effect here. staging_ gets its
// final size now, as the patch size is fixed.
GlReferenceFrame::GlReferenceFrame(const ReferenceScene& scene)
    : scene_(scene), gl_(new Names), staging_(StreamedPatchBytes(scene)) {
  // Destroyed on return, after the setup below, which puts back the program, vertex array, buffer
  // and texture bindings found on entry.
  SavedGlState saved;
  Names& g = *gl_;
  g.program = glCreateProgram();
  for (auto [type, text] :
       {std::pair{GL_VERTEX_SHADER, kVertexShader}, std::pair{GL_FRAGMENT_SHADER, kFragmentShader}}) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    glAttachShader(g.program, s);
    // An attached shader is just marked for deletion and lives until the program goes.
    glDeleteShader(s);
  }
  glLinkProgram(g.program);
  g.worldView = glGetUniformLocation(g.program, "uWorldView");
  g.diffuse = glGetUniformLocation(g.program, "uMatDiffuse");
  g.ambient = glGetUniformLocation(g.program, "uMatAmbient");
  // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER in the bound vertex array,
  // so both must be bound before this runs. Offsets 12 and 24 follow three position floats and
  // three normal floats.
  auto attributes = [] {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(24));
  };
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vb);
  glBindBuffer(GL_ARRAY_BUFFER, g.vb);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.vertices.size()), scene.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ib);
  // This binding is stored in the vertex array, so binding g.vao later brings the indices with it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ib);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(scene.indices.size() * 2), scene.indices.data(), GL_STATIC_DRAW);
  attributes();
  glGenVertexArrays(1, &g.streamedVao);
  glBindVertexArray(g.streamedVao);
  glGenBuffers(1, &g.streamed);
  glBindBuffer(GL_ARRAY_BUFFER, g.streamed);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging_.size()), staging_.data(), GL_STREAM_DRAW);
  attributes();
  glBindVertexArray(0);
  g.textures.resize(scene.textures.size());
  glGenTextures(GLsizei(g.textures.size()), g.textures.data());
  glActiveTexture(GL_TEXTURE0);
  for (size_t t = 0; t < g.textures.size(); ++t) {
    glBindTexture(GL_TEXTURE_2D, g.textures[t]);
    // An ARGB DWORD lies in little-endian memory as B, G, R, A, which is what GL_BGRA with bytes
    // reads. Every texture must hold 16 texels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_BGRA, GL_UNSIGNED_BYTE, scene.textures[t].data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  // glUniform writes to the program in use. The program keeps these values, so Begin need not send
  // them again.
  glUseProgram(g.program);
  // Row-major matrices for row vectors, read by GL as column-major, come out transposed, which is
  // what the shader's matrix * vector order needs. Hence GL_FALSE.
  glUniformMatrix4fv(glGetUniformLocation(g.program, "uProj"), 1, GL_FALSE, &scene.projection.m[0][0]);
  glUniform2f(glGetUniformLocation(g.program, "uViewport"), float(scene.width), float(scene.height));
  // Towards the light, in camera space.
  const D3DVECTOR& d = scene.lightDirection;
  const D3DMATRIX& v = scene.view;
  float eye[3];
  // Rotates by the view without its translation, since this is a direction. It must not be zero,
  // as its length divides below: (0, -2, 0) under an identity view gives (0, 1, 0) towards the
  // light.
  for (int j = 0; j < 3; ++j) eye[j] = d.x * v.m[0][j] + d.y * v.m[1][j] + d.z * v.m[2][j];
  float len = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
  glUniform3f(glGetUniformLocation(g.program, "uLightDir"), -eye[0] / len, -eye[1] / len, -eye[2] / len);
  glUniform1f(glGetUniformLocation(g.program, "uAmbient"), scene.ambient);
  glUniform2f(glGetUniformLocation(g.program, "uFog"), scene.fogStart, scene.fogEnd);
  glUniform1i(glGetUniformLocation(g.program, "uTex"), 0);
}

// The context that holds these names must be current. gl_ is freed last because g refers to it.
GlReferenceFrame::~GlReferenceFrame() {
  Names& g = *gl_;
  glDeleteTextures(GLsizei(g.textures.size()), g.textures.data());
  glDeleteBuffers(1, &g.vb);
  glDeleteBuffers(1, &g.ib);
  glDeleteBuffers(1, &g.streamed);
  glDeleteVertexArrays(1, &g.vao);
  glDeleteVertexArrays(1, &g.streamedVao);
  glDeleteProgram(g.program);
  delete gl_;
}

// Needs at least one texture and one material, since entry 0 of both is the starting point for the
// steps.
void GlReferenceFrame::Begin(bool streamed) {
  Names& g = *gl_;
  const D3DCOLOR c = scene_.clearColor;
  // glClear obeys the scissor box and the write masks, so these are opened before it.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // D3DCOLOR is 0xAARRGGBB: 0xFF804020 gives red 128/255, green 64/255, blue 32/255 and alpha 1.
  glClearColor(float((c >> 16) & 0xFFu) / 255.0f, float((c >> 8) & 0xFFu) / 255.0f, float(c & 0xFFu) / 255.0f,
               float(c >> 24) / 255.0f);
  glClearDepth(1.0);
  glViewport(0, 0, GLsizei(scene_.width), GLsizei(scene_.height));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Clockwise faces on screen are the front ones; the picture is drawn top row first.
  glEnable(GL_CULL_FACE);
  // Negating y in the vertex shader mirrors the winding, so such faces reach GL counter-clockwise.
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // Set even with blending off, so that Change can merely switch blending on.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(g.program);
  glBindVertexArray(streamed ? g.streamedVao : g.vao);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.textures[0]);
  const D3DMATERIAL8& m = scene_.materials[0];
  glUniform4fv(g.diffuse, 1, &m.Diffuse.r);
  glUniform4fv(g.ambient, 1, &m.Ambient.r);
  // The streamed vertices are already in world space, so the view alone is sent, once for the
  // whole frame.
  if (streamed) {
    glUniformMatrix4fv(g.worldView, 1, GL_FALSE, &scene_.view.m[0][0]);
    // The GL_ARRAY_BUFFER binding is not part of a vertex array, and glBufferData in DrawStreamed
    // writes to whatever is bound here.
    glBindBuffer(GL_ARRAY_BUFFER, g.streamed);
  }
}

// Settings carry over between steps: after texture 1, a step with -1 still draws with texture 1.
// Before the first step they are texture 0, material 0 and no blending.
void GlReferenceFrame::Change(const ReferenceStep& s) {
  Names& g = *gl_;
  if (s.texture >= 0) glBindTexture(GL_TEXTURE_2D, g.textures[size_t(s.texture)]);
  if (s.material >= 0) {
    const D3DMATERIAL8& m = scene_.materials[size_t(s.material)];
    glUniform4fv(g.diffuse, 1, &m.Diffuse.r);
    glUniform4fv(g.ambient, 1, &m.Ambient.r);
  }
  if (s.blend == 1) glEnable(GL_BLEND);
  if (s.blend == 0) glDisable(GL_BLEND);
}

void GlReferenceFrame::DrawIndexed(const std::vector<ReferenceStep>& steps) {
  Begin(false);
  const GLsizei count = GLsizei(scene_.indices.size());
  for (const ReferenceStep& s : steps) {
    const D3DMATRIX worldView = Product(s.world, scene_.view);
    glUniformMatrix4fv(gl_->worldView, 1, GL_FALSE, &worldView.m[0][0]);
    Change(s);
    // The null pointer is an offset of 0 into the index buffer held by the vertex array.
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
  }
}

void GlReferenceFrame::DrawStreamed(const std::vector<ReferenceStep>& steps) {
  Begin(true);
  const GLsizeiptr bytes = GLsizeiptr(staging_.size());
  const GLsizei count = GLsizei(scene_.indices.size());
  for (const ReferenceStep& s : steps) {
    // Must come before the upload, which takes the bytes from staging_.
    WriteStreamedPatch(scene_, s.world, staging_.data());
    // New contents for every draw in one call, which lets the driver give the buffer new
    // storage instead of waiting for the draw before.
    glBufferData(GL_ARRAY_BUFFER, bytes, staging_.data(), GL_STREAM_DRAW);
    Change(s);
    // One vertex was written per index, so the index count is also the vertex count.
    glDrawArrays(GL_TRIANGLES, 0, count);
  }
}

struct SavedGlState::Values {
  GLint program, vao, arrayBuffer, activeTexture, depthFunc, cullFace, frontFace, blendSrc, blendDst;
  std::array<GLint, 2> textures;
  std::array<GLint, 4> viewport;
  std::array<GLboolean, 4> colorMask;
  GLboolean depthMask, blend, depthTest, cull, scissor, dither;
  GLfloat clearDepth;
  std::array<GLfloat, 4> clearColor;
};

SavedGlState::SavedGlState() : values_(new Values) {
  Values& v = *values_;
  glGetIntegerv(GL_CURRENT_PROGRAM, &v.program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &v.vao);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &v.arrayBuffer);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &v.activeTexture);
  for (GLenum unit = 0; unit < 2; ++unit) {
    // GL reports the 2D binding of the active unit, so units are selected in turn. The active unit
    // was read before this loop, which would otherwise lose it.
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v.textures[unit]);
  }
  glActiveTexture(GLenum(v.activeTexture));
  glGetIntegerv(GL_DEPTH_FUNC, &v.depthFunc);
  glGetIntegerv(GL_CULL_FACE_MODE, &v.cullFace);
  glGetIntegerv(GL_FRONT_FACE, &v.frontFace);
  glGetIntegerv(GL_BLEND_SRC_RGB, &v.blendSrc);
  glGetIntegerv(GL_BLEND_DST_RGB, &v.blendDst);
  glGetIntegerv(GL_VIEWPORT, v.viewport.data());
  glGetBooleanv(GL_COLOR_WRITEMASK, v.colorMask.data());
  glGetBooleanv(GL_DEPTH_WRITEMASK, &v.depthMask);
  v.blend = glIsEnabled(GL_BLEND);
  v.depthTest = glIsEnabled(GL_DEPTH_TEST);
  v.cull = glIsEnabled(GL_CULL_FACE);
  v.scissor = glIsEnabled(GL_SCISSOR_TEST);
  v.dither = glIsEnabled(GL_DITHER);
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &v.clearDepth);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, v.clearColor.data());
}

SavedGlState::~SavedGlState() {
  const Values& v = *values_;
  auto toggle = [](GLenum cap, GLboolean on) {
    if (on)
      glEnable(cap);
    else
      glDisable(cap);
  };
  glUseProgram(GLuint(v.program));
  glBindVertexArray(GLuint(v.vao));
  // Restored separately, because binding a vertex array does not change GL_ARRAY_BUFFER.
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(v.arrayBuffer));
  for (GLenum unit = 0; unit < 2; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, GLuint(v.textures[unit]));
  }
  // Must follow the loop above, which leaves unit 1 active.
  glActiveTexture(GLenum(v.activeTexture));
  glDepthFunc(GLenum(v.depthFunc));
  glCullFace(GLenum(v.cullFace));
  glFrontFace(GLenum(v.frontFace));
  glBlendFunc(GLenum(v.blendSrc), GLenum(v.blendDst));
  glViewport(v.viewport[0], v.viewport[1], v.viewport[2], v.viewport[3]);
  glColorMask(v.colorMask[0], v.colorMask[1], v.colorMask[2], v.colorMask[3]);
  glDepthMask(v.depthMask);
  toggle(GL_BLEND, v.blend);
  toggle(GL_DEPTH_TEST, v.depthTest);
  toggle(GL_CULL_FACE, v.cull);
  toggle(GL_SCISSOR_TEST, v.scissor);
  toggle(GL_DITHER, v.dither);
  glClearDepth(v.clearDepth);
  glClearColor(v.clearColor[0], v.clearColor[1], v.clearColor[2], v.clearColor[3]);
  delete values_;
}

// glFinish blocks until the work is done, whereas glFlush would just submit it.
void FinishGlWork() { glFinish(); }

}  // namespace gfx
