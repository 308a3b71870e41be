// A ".x" mesh with its materials and material textures, held in system memory; callers
// convert it to the game's vertex format and copy it into buffers of their own.
#pragma once

#include "app/core/d3d_helpers.h"
#include "platform/d3dx/d3dx8mesh.h"
#include "platform/gfx/d3d8.h"

// The game's mesh vertex: position, normal, one texture-coordinate pair (32 bytes).
constexpr DWORD kMeshVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

class MeshFile {
 public:
  MeshFile() = default;
  MeshFile(const MeshFile&) = delete;
  MeshFile& operator=(const MeshFile&) = delete;
  virtual ~MeshFile();

  // Finds the file with LocateMediaFile and loads it into the system-memory mesh, with
  // one material and one texture entry per material (ambient := diffuse; a texture that
  // cannot be found or loaded leaves a null entry). A texture name from the file that is
  // not a plain file name (a path) is not looked for and leaves a null entry; materials
  // naming the same file share one texture. The loader's failure code when the mesh
  // cannot be loaded (the object stays empty), else 0. A mesh already loaded is destroyed
  // first.
  HRESULT Load(IDirect3DDevice8* device, const char* fileName);
  // Converts the system-memory mesh (and the device mesh when there is one) to the vertex
  // format and recomputes their normals. E_FAIL, with the old meshes kept, when a
  // conversion fails or nothing is loaded.
  HRESULT RestoreDeviceObjects(IDirect3DDevice8* device, DWORD vertexFormat);
  // Releases the device mesh.
  HRESULT InvalidateDeviceObjects();
  // Releases everything; safe to call twice, and the object can be loaded again.
  HRESULT Destroy();

  ID3DXMesh* systemMesh = nullptr;
  ID3DXMesh* deviceMesh = nullptr;  // only ever put here by a caller
  DWORD materialCount = 0;
  D3DMATERIAL8* materials = nullptr;
  IDirect3DTexture8** textures = nullptr;
  DWORD useMaterials = 1;
  char texturePath[kMediaPathSize] = "";
};
