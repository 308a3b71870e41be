// Meshes of the maths and model services: a mesh held in system memory (vertices of one
// flexible vertex format, 16-bit indices, one attribute per face), loaded from a ".x"
// file, cloned to another vertex format, with normals recomputed; drawn subset by subset
// through the device's buffers.
#pragma once

#include "platform/gfx/d3d8.h"

constexpr HRESULT D3DXERR_CANNOTMODIFYINDEXBUFFER = MakeStatus(0x88760B54u);
constexpr HRESULT D3DXERR_INVALIDMESH = MakeStatus(0x88760B55u);
constexpr HRESULT D3DXERR_INVALIDDATA = MakeStatus(0x88760B59u);

// Mesh options. Where the device buffers of DrawSubset live: system memory, managed, or
// (neither bit) the default pool.
constexpr DWORD D3DXMESH_32BIT = 0x001u;
constexpr DWORD D3DXMESH_VB_SYSTEMMEM = 0x010u;
constexpr DWORD D3DXMESH_VB_MANAGED = 0x020u;
constexpr DWORD D3DXMESH_VB_WRITEONLY = 0x040u;
constexpr DWORD D3DXMESH_VB_DYNAMIC = 0x080u;
constexpr DWORD D3DXMESH_IB_SYSTEMMEM = 0x100u;
constexpr DWORD D3DXMESH_IB_MANAGED = 0x200u;
constexpr DWORD D3DXMESH_IB_WRITEONLY = 0x400u;
constexpr DWORD D3DXMESH_IB_DYNAMIC = 0x800u;
constexpr DWORD D3DXMESH_SYSTEMMEM = D3DXMESH_VB_SYSTEMMEM | D3DXMESH_IB_SYSTEMMEM;
constexpr DWORD D3DXMESH_MANAGED = D3DXMESH_VB_MANAGED | D3DXMESH_IB_MANAGED;
constexpr DWORD D3DXMESH_WRITEONLY = D3DXMESH_VB_WRITEONLY | D3DXMESH_IB_WRITEONLY;
constexpr DWORD D3DXMESH_DYNAMIC = D3DXMESH_VB_DYNAMIC | D3DXMESH_IB_DYNAMIC;

// A run of faces sharing one attribute, and the vertices they use.
struct D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart, FaceCount;
  DWORD VertexStart, VertexCount;
};

// A material of a model file; the name points into the same buffer, null without texture.
struct D3DXMATERIAL {
  D3DMATERIAL8 MatD3D;
  char* pTextureFilename;
};

class ID3DXBuffer : public IUnknownCounted {
 public:
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);

class ID3DXMesh : public IUnknownCounted {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual DWORD GetFVF() = 0;
  virtual DWORD GetOptions() = 0;
  virtual DWORD GetNumVertices() = 0;
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumBytesPerVertex() = 0;
  // The data stays valid until the mesh is released; locks only mark it changed.
  virtual HRESULT LockVertexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  virtual HRESULT LockIndexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
  virtual HRESULT UnlockAttributeBuffer() = 0;
  // With a null table, *size receives the number of entries.
  virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
  // Draws the faces of one attribute as an indexed triangle list, with the mesh's format
  // as vertex shader and the mesh's own device buffers in stream 0 and as indices.
  virtual HRESULT DrawSubset(DWORD attribId) = 0;
  // A copy with another vertex format: components both formats have are copied, the rest
  // are zero (a diffuse colour opaque white).
  virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** clone) = 0;
};

// An empty mesh of faceCount faces and vertexCount vertices.
HRESULT D3DXCreateMeshFVF(DWORD faceCount, DWORD vertexCount, DWORD options, DWORD fvf, IDirect3DDevice8* device,
                          ID3DXMesh** mesh);

// Loads every mesh of a ".x" file into one mesh (see xfile.h for how): vertex format
// position, plus normal and one texture-coordinate pair when the file has them. The
// materials buffer holds numMaterials D3DXMATERIAL records (none when the file has
// none). Adjacency, when asked for, gives three neighbouring faces per face (0xFFFFFFFF
// across an open edge). D3DXERR_INVALIDDATA when the file cannot be read or is not a
// usable model (one without vertices, past the reader's limits, or malformed);
// D3DERR_INVALIDCALL for missing pointers or 32-bit indices.
HRESULT D3DXLoadMeshFromX(const char* fileName, DWORD options, IDirect3DDevice8* device, ID3DXBuffer** adjacency,
                          ID3DXBuffer** materials, DWORD* numMaterials, ID3DXMesh** mesh);

// Vertex normals as the normalised sum of the unit normals of the faces using each
// vertex (clockwise faces face the viewer, as the device culls them). The mesh's format
// must hold normals. Adjacency is not needed and may be null.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency);
