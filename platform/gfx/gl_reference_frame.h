// Hand-written OpenGL that draws the graphics benchmark's frame with only the calls it
// needs: the yardstick the layer's cost per draw is measured against. It runs on the
// context that is current when it is set up (the layer device's) and draws into the
// framebuffer bound there (the device's back buffer), so both paths make the same pixels.
#pragma once

#include <vector>

#include "platform/gfx/d3d8.h"

namespace gfx {

// What both paths draw: one lit, textured, fogged patch, many times.
struct ReferenceScene {
  std::vector<BYTE> vertices;                // the patch in the 0x112 layout (position, normal, one pair)
  std::vector<WORD> indices;                 // its triangle list
  std::vector<std::vector<DWORD>> textures;  // 4 x 4 ARGB texels each
  std::vector<D3DMATERIAL8> materials;       // diffuse and ambient are used
  D3DMATRIX view{}, projection{};
  D3DVECTOR lightDirection{};      // a white directional light, in world space
  float ambient = 0;               // grey level of the ambient light
  float fogStart = 0, fogEnd = 1;  // linear vertex fog towards black, by camera depth
  D3DCOLOR clearColor = 0;
  UINT width = 0, height = 0;  // the viewport, the whole back buffer
};

// What changes before one draw.
struct ReferenceStep {
  D3DMATRIX world;
  int texture;   // -1: unchanged
  int material;  // -1: unchanged
  int blend;     // -1: unchanged, else 0 or 1
};

// The bytes of the patch as a triangle list of 0x112 vertices with `world` applied
// (positions and normals), as the streamed drawing writes them each draw.
UINT StreamedPatchBytes(const ReferenceScene& scene);
void WriteStreamedPatch(const ReferenceScene& scene, const D3DMATRIX& world, BYTE* out);

class GlReferenceFrame {
 public:
  explicit GlReferenceFrame(const ReferenceScene& scene);
  ~GlReferenceFrame();
  GlReferenceFrame(const GlReferenceFrame&) = delete;
  GlReferenceFrame& operator=(const GlReferenceFrame&) = delete;
  // Clears colour and depth, sets every state the drawing relies on, then draws the
  // patch once per step with the step's world matrix (times the view, on the CPU).
  void DrawIndexed(const std::vector<ReferenceStep>& steps);
  // The same picture with the world applied on the CPU: each step writes its patch into
  // one streaming buffer (its whole contents given anew) and draws it.
  void DrawStreamed(const std::vector<ReferenceStep>& steps);

 private:
  void Begin(bool streamed);
  void Change(const ReferenceStep& step);
  ReferenceScene scene_;
  struct Names;
  Names* gl_;
  std::vector<BYTE> staging_;
};

// The GL state a frame of hand-written drawing changes, saved when made and put back when
// destroyed, so that a device's cache of the GL state stays true while both share one
// context.
class SavedGlState {
 public:
  SavedGlState();
  ~SavedGlState();
  SavedGlState(const SavedGlState&) = delete;
  SavedGlState& operator=(const SavedGlState&) = delete;

 private:
  struct Values;
  Values* values_;
};

// Waits until every GL command issued on the current context has finished.
void FinishGlWork();

}  // namespace gfx
