// Hand-written OpenGL that draws the graphics benchmark's frame with only the calls it
// needs: the yardstick the layer's cost per draw is measured against. It runs on the
// context that is current when it is set up (the layer device's), so both paths share it.
#pragma once

#include <vector>

#include "platform/gfx/d3d8.h"

namespace gfx {

struct ReferenceStep {
  D3DMATRIX worldView;
  int texture;   // -1: unchanged
  int material;  // -1: unchanged
  int blend;     // -1: unchanged, else 0 or 1
};

class GlReferenceFrame {
 public:
  // Mesh vertices in the 0x112 layout, 16-bit triangle-list indices, 4 x 4 ARGB textures.
  GlReferenceFrame(const std::vector<BYTE>& vertices, const std::vector<WORD>& indices,
                   const std::vector<std::vector<DWORD>>& textures, const std::vector<D3DMATERIAL8>& materials,
                   const D3DMATRIX& projection, const D3DVECTOR& lightDirection);
  ~GlReferenceFrame();
  GlReferenceFrame(const GlReferenceFrame&) = delete;
  GlReferenceFrame& operator=(const GlReferenceFrame&) = delete;
  void Draw(const std::vector<ReferenceStep>& steps);

 private:
  std::vector<D3DMATERIAL8> materials_;
  struct Names;
  Names* gl_;
  int indexCount_;
};

// Waits until every GL command issued on the current context has finished.
void FinishGlWork();

}  // namespace gfx
