#define GL_GLEXT_PROTOTYPES 1
#include "platform/gfx/gl_reference_frame.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <utility>

namespace gfx {

struct GlReferenceFrame::Names {
  GLuint program = 0, vao = 0, vb = 0, ib = 0;
  std::vector<GLuint> textures;
  GLint worldView = -1, diffuse = -1, ambient = -1;
};

namespace {
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec2 aTex;
uniform mat4 uWorldView;
uniform mat4 uProj;
uniform vec3 uLightDir;
uniform vec4 uMatDiffuse, uMatAmbient;
uniform vec4 uAmbient;
out vec4 vColor;
out vec2 vTex;
out float vFog;
void main() {
  vec4 eye = uWorldView * vec4(aPos, 1.0);
  vec4 clip = uProj * eye;
  gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);
  vec3 n = normalize(mat3(uWorldView) * aNormal);
  float nl = max(dot(n, uLightDir), 0.0);
  vColor = clamp(vec4(uMatAmbient.rgb * uAmbient.rgb + uMatDiffuse.rgb * nl, uMatDiffuse.a), 0.0, 1.0);
  vTex = aTex;
  vFog = clamp((85.0 - eye.z) / 70.0, 0.0, 1.0);
})";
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
}  // namespace

GlReferenceFrame::GlReferenceFrame(const std::vector<BYTE>& vertices, const std::vector<WORD>& indices,
                                   const std::vector<std::vector<DWORD>>& textures,
                                   const std::vector<D3DMATERIAL8>& materials, const D3DMATRIX& projection,
                                   const D3DVECTOR& lightDirection)
    : materials_(materials), gl_(new Names), indexCount_(int(indices.size())) {
  Names& g = *gl_;
  g.program = glCreateProgram();
  for (auto [type, text] :
       {std::pair{GL_VERTEX_SHADER, kVertexShader}, std::pair{GL_FRAGMENT_SHADER, kFragmentShader}}) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    glAttachShader(g.program, s);
    glDeleteShader(s);
  }
  glLinkProgram(g.program);
  g.worldView = glGetUniformLocation(g.program, "uWorldView");
  g.diffuse = glGetUniformLocation(g.program, "uMatDiffuse");
  g.ambient = glGetUniformLocation(g.program, "uMatAmbient");
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vb);
  glBindBuffer(GL_ARRAY_BUFFER, g.vb);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size()), vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ib);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ib);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
  g.textures.resize(textures.size());
  glGenTextures(GLsizei(textures.size()), g.textures.data());
  glActiveTexture(GL_TEXTURE0);
  for (size_t t = 0; t < textures.size(); ++t) {
    glBindTexture(GL_TEXTURE_2D, g.textures[t]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_BGRA, GL_UNSIGNED_BYTE, textures[t].data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glUseProgram(g.program);
  glUniformMatrix4fv(glGetUniformLocation(g.program, "uProj"), 1, GL_FALSE, &projection.m[0][0]);
  const D3DVECTOR& d = lightDirection;
  float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  glUniform3f(glGetUniformLocation(g.program, "uLightDir"), -d.x / len, -d.y / len, -d.z / len);
  glUniform4f(glGetUniformLocation(g.program, "uAmbient"), 0.4f, 0.4f, 0.4f, 0);
  glUniform1i(glGetUniformLocation(g.program, "uTex"), 0);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
}

GlReferenceFrame::~GlReferenceFrame() {
  Names& g = *gl_;
  glDeleteTextures(GLsizei(g.textures.size()), g.textures.data());
  glDeleteBuffers(1, &g.vb);
  glDeleteBuffers(1, &g.ib);
  glDeleteVertexArrays(1, &g.vao);
  glDeleteProgram(g.program);
  delete gl_;
}

void GlReferenceFrame::Draw(const std::vector<ReferenceStep>& steps) {
  Names& g = *gl_;
  glUseProgram(g.program);
  glBindVertexArray(g.vao);
  glActiveTexture(GL_TEXTURE0);
  for (const ReferenceStep& s : steps) {
    glUniformMatrix4fv(g.worldView, 1, GL_FALSE, &s.worldView.m[0][0]);
    if (s.texture >= 0) glBindTexture(GL_TEXTURE_2D, g.textures[size_t(s.texture)]);
    if (s.material >= 0) {
      const D3DMATERIAL8& m = materials_[size_t(s.material)];
      glUniform4fv(g.diffuse, 1, &m.Diffuse.r);
      glUniform4fv(g.ambient, 1, &m.Ambient.r);
    }
    if (s.blend == 1) glEnable(GL_BLEND);
    if (s.blend == 0) glDisable(GL_BLEND);
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_SHORT, nullptr);
  }
}

void FinishGlWork() { glFinish(); }

}  // namespace gfx
