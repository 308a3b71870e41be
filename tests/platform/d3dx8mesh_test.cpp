/*
 * Checks loading, cloning, normals and drawing of D3DX meshes. Mesh text is put into the fixture's
 * file system, loaded through the public loader, and then examined through locked buffers or
 * through the draw calls that the graphics backend recorded. Meshes, clones and the material and
 * adjacency buffers are reference counted, and the test that receives one has to release it.
 * Several tests use the same two-triangle model, whose first face has material 1 and second face
 * material 0, so that face order and material order cannot be confused.
 */
#include "platform/d3dx/d3dx8mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/d3dx_device_fixture.h"

namespace {

// Two triangles sharing the edge 1-2, the second of material 0, the first of material 1;
// positions only.
const char* const kTwoTriangles = R"(xof 0302txt 0032
Mesh {
 4; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;;
 2; 3;0,1,2;, 3;2,1,3;;
 MeshMaterialList { 2; 2; 1, 0;;
  Material { 1;0;0;1;; 8; 1;1;1;; 0;0;0;; TextureFilename { "skin.bmp"; } }
  Material { 0;0;1;0.5;; 0; 0;0;0;; 0;0;0;; }
 }
}
)";

// Mirrors the vertex layout of format 0x112: position, normal and one pair of texture coordinates,
// eight floats or 32 bytes. Locked bytes are read through it, so the order of the fields must stay
// as it is.
struct Vertex112 {
  float x, y, z, nx, ny, nz, u, v;
};

class D3dxMeshTest : public D3dxDeviceTest {
 protected:
  // Loads the text as a mesh that the caller must release. Material and adjacency buffers are
  // requested only when a place for them is given, and then belong to the caller too.
  ID3DXMesh* Load(const char* text, DWORD* materialCount = nullptr, ID3DXBuffer** materials = nullptr,
                  ID3DXBuffer** adjacency = nullptr) {
    fs.AddFile("/data/model.x", text);
    ID3DXMesh* mesh = nullptr;
    // The count goes into a local first, so a caller who does not need it can pass null.
    DWORD count = 0;
    EXPECT_EQ(D3DXLoadMeshFromX("model.x", D3DXMESH_SYSTEMMEM, device, adjacency, materials, &count, &mesh), D3D_OK);
    if (materialCount) *materialCount = count;
    return mesh;
  }
};

TEST_F(D3dxMeshTest, LoadGivesCountsFormatMaterialsAndAdjacency) {
  DWORD count = 0;
  ID3DXBuffer* materials = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  ID3DXMesh* mesh = Load(kTwoTriangles, &count, &materials, &adjacency);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNumVertices(), 4u);
  EXPECT_EQ(mesh->GetNumFaces(), 2u);
  EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ);
  // Three floats of position and nothing else, because the text has neither normals nor texture
  // coordinates.
  EXPECT_EQ(mesh->GetNumBytesPerVertex(), 12u);
  EXPECT_EQ(mesh->GetOptions(), D3DXMESH_SYSTEMMEM);

  ASSERT_EQ(count, 2u);
  ASSERT_NE(materials, nullptr);
  const auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  EXPECT_STREQ(records[0].pTextureFilename, "skin.bmp");
  EXPECT_FLOAT_EQ(records[0].MatD3D.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(records[0].MatD3D.Power, 8.0f);
  EXPECT_EQ(records[1].pTextureFilename, nullptr);
  EXPECT_FLOAT_EQ(records[1].MatD3D.Diffuse.a, 0.5f);
  materials->Release();

  ASSERT_NE(adjacency, nullptr);
  // Three entries for each of the two faces, one per edge.
  ASSERT_EQ(adjacency->GetBufferSize(), 6 * sizeof(DWORD));
  const auto* adj = static_cast<const DWORD*>(adjacency->GetBufferPointer());
  // Entry n of a face names the neighbour across the edge from corner n to the next one. Face 0
  // (0, 1, 2) meets face 1 at its second edge, 1-2; face 1 (2, 1, 3) meets face 0 at its first
  // edge. 0xFFFFFFFF marks an edge without a neighbour.
  EXPECT_EQ(std::vector<DWORD>(adj, adj + 6),
            (std::vector<DWORD>{0xFFFFFFFF, 1, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
  adjacency->Release();

  BYTE* indices = nullptr;
  ASSERT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices), D3D_OK);
  // The mesh was loaded without D3DXMESH_32BIT, so each index is 16 bits wide.
  const auto* words = reinterpret_cast<const WORD*>(indices);
  EXPECT_EQ(std::vector<WORD>(words, words + 6), (std::vector<WORD>{0, 1, 2, 2, 1, 3}));
  mesh->UnlockIndexBuffer();
  // A result of 0 shows that this was the last reference and that nothing else still holds the
  // mesh.
  EXPECT_EQ(mesh->Release(), 0u);
}

TEST_F(D3dxMeshTest, UnreadableFilesFailWithNothingMade) {
  fs.AddFile("/data/broken.x", "xof 0302txt 0032 Mesh { 3; 0;0;0;");
  // A mesh without vertices has nothing to draw.
  fs.AddFile("/data/empty.x", "xof 0302txt 0032 Mesh { 0;; 0;; }");
  const char* names[] = {"missing.x", "broken.x", "empty.x"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The outputs start with values that are not null, so the checks below prove that a failed
    // load clears them. These pointers must never be followed.
    ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
    ID3DXBuffer* materials = reinterpret_cast<ID3DXBuffer*>(1);
    DWORD count = 7;
    EXPECT_EQ(D3DXLoadMeshFromX(name, D3DXMESH_SYSTEMMEM, device, nullptr, &materials, &count, &mesh),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(materials, nullptr);
    EXPECT_EQ(count, 0u);
  }
  ID3DXMesh* mesh = nullptr;
  // The file is broken as well, yet the answer is INVALIDCALL and not INVALIDDATA: the unsupported
  // option decides the result.
  EXPECT_EQ(D3DXLoadMeshFromX("broken.x", D3DXMESH_32BIT, device, nullptr, nullptr, nullptr, &mesh),
            D3DERR_INVALIDCALL);
}

TEST_F(D3dxMeshTest, CloneConvertsFormatsAndComputeNormalsFacesTheViewer) {
  ID3DXMesh* mesh = Load(kTwoTriangles);
  ASSERT_NE(mesh, nullptr);
  ID3DXMesh* clone = nullptr;
  // The source has positions only. The clone gains room for normals, which D3DXComputeNormals
  // fills below, and for texture coordinates, which read as 0.
  ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, device, &clone), D3D_OK);
  EXPECT_EQ(clone->GetFVF(), 0x112u);
  EXPECT_EQ(clone->GetNumBytesPerVertex(), 32u);
  EXPECT_EQ(clone->GetNumVertices(), 4u);
  EXPECT_EQ(clone->GetNumFaces(), 2u);

  ASSERT_EQ(D3DXComputeNormals(clone, nullptr), D3D_OK);
  BYTE* bytes = nullptr;
  ASSERT_EQ(clone->LockVertexBuffer(0, &bytes), D3D_OK);
  const auto* v = reinterpret_cast<const Vertex112*>(bytes);
  // Both faces lie in the plane z = 0 and wind the same way, so the two shared vertices get the
  // same normal as the others.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Clockwise in the x-y plane seen from -z: the normals point at -z.
    EXPECT_FLOAT_EQ(v[i].nz, -1.0f);
    EXPECT_FLOAT_EQ(v[i].u, 0.0f);
  }
  EXPECT_FLOAT_EQ(v[3].x, 1.0f);
  EXPECT_FLOAT_EQ(v[3].y, 1.0f);
  clone->UnlockVertexBuffer();

  // A diffuse colour the source lacks reads opaque white.
  ID3DXMesh* coloured = nullptr;
  ASSERT_EQ(clone->CloneMeshFVF(0, D3DFVF_XYZ | D3DFVF_DIFFUSE, device, &coloured), D3D_OK);
  ASSERT_EQ(coloured->LockVertexBuffer(D3DLOCK_READONLY, &bytes), D3D_OK);
  DWORD diffuse = 0;
  // The colour follows the 12 bytes of position. Copying it out avoids reading a DWORD through a
  // byte pointer.
  std::memcpy(&diffuse, bytes + 12, 4);
  EXPECT_EQ(diffuse, 0xFFFFFFFFu);

  EXPECT_EQ(D3DXComputeNormals(coloured, nullptr), D3DERR_INVALIDCALL);  // no normals to write
  ID3DXMesh* refused = nullptr;
  // Positions that are already transformed are not accepted as a target format, and no mesh is
  // handed out.
  EXPECT_EQ(mesh->CloneMeshFVF(0, D3DFVF_XYZRHW, device, &refused), D3DERR_INVALIDCALL);
  EXPECT_EQ(refused, nullptr);
  coloured->Release();
  clone->Release();
  mesh->Release();
}

TEST_F(D3dxMeshTest, NormalsOfAFoldSumTheFaces) {
  // Two faces meeting at a right angle along the edge 0-1: one facing -z, one facing +y.
  ID3DXMesh* mesh = Load(R"(xof 0302txt 0032
Mesh { 4; 0;0;0;, 1;0;0;, 0;-1;0;, 0;0;1;;
 2; 3;0,1,2;, 3;0,3,1;; }
)");
  ID3DXMesh* clone = nullptr;
  ASSERT_EQ(mesh->CloneMeshFVF(0, 0x112, device, &clone), D3D_OK);
  ASSERT_EQ(D3DXComputeNormals(clone, nullptr), D3D_OK);
  BYTE* bytes = nullptr;
  clone->LockVertexBuffer(D3DLOCK_READONLY, &bytes);
  const auto* v = reinterpret_cast<const Vertex112*>(bytes);
  const float h = 0.70710678f;
  // Vertex 0 belongs to both faces: (0, 0, -1) + (0, 1, 0) = (0, 1, -1), which has length 1.414
  // and becomes (0, 0.707, -0.707). Vertices 2 and 3 each belong to one face and keep its normal.
  EXPECT_NEAR(v[0].ny, h, 1e-5f);
  EXPECT_NEAR(v[0].nz, -h, 1e-5f);
  EXPECT_NEAR(v[2].nz, -1.0f, 1e-5f);
  EXPECT_NEAR(v[3].ny, 1.0f, 1e-5f);
  clone->Release();
  mesh->Release();
}

TEST_F(D3dxMeshTest, SubsetsDrawTheirFacesThroughOneSetOfDeviceBuffers) {
  ID3DXMesh* mesh = Load(kTwoTriangles);
  ASSERT_NE(mesh, nullptr);
  DWORD size = 0;
  // Called without a table, this only reports how many ranges there are; the second call fills
  // them in.
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &size), D3D_OK);
  ASSERT_EQ(size, 2u);
  D3DXATTRIBUTERANGE table[2];
  mesh->GetAttributeTable(table, &size);
  // The ranges follow the order of the faces here, so material 1 comes first.
  EXPECT_EQ(table[0].AttribId, 1u);
  EXPECT_EQ(table[0].FaceStart, 0u);
  EXPECT_EQ(table[0].FaceCount, 1u);
  EXPECT_EQ(table[0].VertexStart, 0u);
  EXPECT_EQ(table[0].VertexCount, 3u);
  EXPECT_EQ(table[1].AttribId, 0u);
  EXPECT_EQ(table[1].FaceStart, 1u);
  // Face 1 uses vertices 2, 1 and 3, so its range starts at the lowest, 1, and spans 3.
  EXPECT_EQ(table[1].VertexStart, 1u);
  EXPECT_EQ(table[1].VertexCount, 3u);

  EXPECT_EQ(mesh->DrawSubset(0), D3DERR_INVALIDCALL);  // outside a scene
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(mesh->DrawSubset(0), D3D_OK);
  ASSERT_EQ(mesh->DrawSubset(1), D3D_OK);
  ASSERT_EQ(mesh->DrawSubset(5), D3D_OK);  // no faces: nothing drawn
  device->EndScene();
  // Three subsets were asked for but only two have faces, so two draws were recorded, in the order
  // of the calls.
  ASSERT_EQ(graphics.draws.size(), 2u);
  const gfx::DrawCall& first = graphics.draws[0].call;
  EXPECT_TRUE(first.indexed);
  EXPECT_EQ(first.type, D3DPT_TRIANGLELIST);
  // Subset 0 is face 1, whose indices begin after the three of face 0.
  EXPECT_EQ(first.startIndex, 3u);
  EXPECT_EQ(first.primitiveCount, 1u);
  EXPECT_EQ(first.minIndex, 1u);
  EXPECT_EQ(first.numVertices, 3u);
  EXPECT_EQ(graphics.draws[1].call.startIndex, 0u);
  EXPECT_EQ(Live(gfx::ObjectKind::VertexBuffer), 1);
  EXPECT_EQ(Live(gfx::ObjectKind::IndexBuffer), 1);
  EXPECT_EQ(mesh->Release(), 0u);
  // Drawing left the mesh's buffers bound to the device, which can keep them alive after the mesh
  // is gone. They are unbound before the live objects are counted.
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  EXPECT_EQ(Live(gfx::ObjectKind::VertexBuffer), 0);
  EXPECT_EQ(Live(gfx::ObjectKind::IndexBuffer), 0);
}

}  // namespace
