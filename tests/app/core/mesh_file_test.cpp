/*
 * Tests loading a model file with its materials and textures, converting its meshes to the game's
 * vertex format, and two neighbours of that work: texture loading and turning a cursor icon into a
 * device cursor. Small models and bitmaps are placed in an in-memory file system and loaded
 * through a test device. The device counts its live objects, which lets the tests prove that
 * textures and surfaces are released once and not leaked.
 */
#include "app/core/mesh_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/core/texture_loaders.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/d3dx_device_fixture.h"

namespace {

// A triangle with two materials: the first names a texture that exists, the second one
// that does not.
const char* const kHull = R"(xof 0302txt 0032
Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;;
 1; 3;0,1,2;;
 MeshTextureCoords { 3; 0;0;, 0;1;, 1;0;; }
 MeshMaterialList { 2; 1; 0;;
  Material { 0.5;0.25;1;1;; 4; 0;0;0;; 0;0;0;; TextureFilename { "hull.bmp"; } }
  Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "gone.bmp"; } }
 }
}
)";
// Has no material list at all, which is a valid model and must load with no materials and no
// textures.
const char* const kBare = "xof 0302txt 0032\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }\n";

class MeshFileTest : public D3dxDeviceTest {
 protected:
  void SetUp() override {
    D3dxDeviceTest::SetUp();
    fs.AddFile("/data/hull.x", kHull);
    fs.AddFile("/data/bare.x", kBare);
    // The first row is black and then white, which the texture test reads back to tell keyed
    // pixels from the others.
    fs.AddFile("/data/hull.bmp", Bmp24(2, 2, {0x000000, 0xFFFFFF, 0x102030, 0x000000}));
  }
};

TEST_F(MeshFileTest, LoadKeepsMaterialsAndLoadsTheTexturesThatExist) {
  MeshFile mesh;
  ASSERT_EQ(mesh.Load(device, "hull.x"), S_OK);
  ASSERT_NE(mesh.systemMesh, nullptr);
  EXPECT_EQ(mesh.systemMesh->GetOptions(), 0x110u);
  ASSERT_EQ(mesh.materialCount, 2u);
  EXPECT_FLOAT_EQ(mesh.materials[0].Diffuse.g, 0.25f);
  EXPECT_FLOAT_EQ(mesh.materials[0].Ambient.g, 0.25f);  // ambient := diffuse
  EXPECT_FLOAT_EQ(mesh.materials[0].Power, 4.0f);
  EXPECT_NE(mesh.textures[0], nullptr);
  // A texture that cannot be found leaves its slot null and does not fail the load, so drawing
  // code has to expect null entries.
  EXPECT_EQ(mesh.textures[1], nullptr);
  EXPECT_STREQ(mesh.texturePath, "gone.bmp");  // the last one looked for
  EXPECT_EQ(mesh.useMaterials, 1u);
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 1);

  // Destroy releases the textures and resets pointers and count together, which is what lets it
  // run twice and lets the object be loaded again.
  mesh.Destroy();
  EXPECT_EQ(mesh.systemMesh, nullptr);
  EXPECT_EQ(mesh.materials, nullptr);
  EXPECT_EQ(mesh.textures, nullptr);
  EXPECT_EQ(mesh.materialCount, 0u);
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 0);
  mesh.Destroy();  // twice is harmless

  ASSERT_EQ(mesh.Load(device, "bare.x"), S_OK);  // and it loads again
  EXPECT_EQ(mesh.materialCount, 0u);
  EXPECT_EQ(mesh.materials, nullptr);
  EXPECT_EQ(mesh.textures, nullptr);
}

// Texture names come from the model file: one that is a path (which would reach outside
// the model's folder) is not opened; one named by several materials is loaded once.
TEST_F(MeshFileTest, TextureNamesArePlainFileNamesLoadedOnceEach) {
  // Both files really exist, so a null slot further down shows that the name was refused and not
  // that the file was missing.
  fs.AddFile("/outside.bmp", Bmp24(2, 2, {0x102030, 0x102030, 0x102030, 0x102030}));
  fs.AddFile("/data/sub/inner.bmp", Bmp24(2, 2, {0x102030, 0x102030, 0x102030, 0x102030}));
  std::string model =
      "xof 0302txt 0032\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;\n MeshMaterialList { 5; 1; 0;;\n";
  // The order matters: the plain name comes first and again fourth, with a parent path, a
  // backslash path and an absolute path between and after.
  for (const char* name : {"hull.bmp", "../outside.bmp", "sub\\inner.bmp", "hull.bmp", "/outside.bmp"})
    model += std::string("  Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"") + name + "\"; } }\n";
  fs.AddFile("/data/named.x", model + " }\n}\n");

  MeshFile mesh;
  ASSERT_EQ(mesh.Load(device, "named.x"), S_OK);
  ASSERT_EQ(mesh.materialCount, 5u);
  EXPECT_NE(mesh.textures[0], nullptr);
  EXPECT_EQ(mesh.textures[1], nullptr);
  EXPECT_EQ(mesh.textures[2], nullptr);
  // The repeated name shares the pointer of the first slot. Destroy must therefore release it once
  // for both slots, which the live count of 0 at the end confirms.
  EXPECT_EQ(mesh.textures[3], mesh.textures[0]);
  EXPECT_EQ(mesh.textures[4], nullptr);
  // A refused name is not recorded here: the last material names "/outside.bmp", yet the path
  // still holds the last name that was looked for.
  EXPECT_STREQ(mesh.texturePath, "hull.bmp");
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 1);
  mesh.Destroy();
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 0);
}

// Covers a file that is absent, one cut off in the middle of a mesh, and one that parses but has
// no vertices or faces. Each has to fail without leaving a half-filled object.
TEST_F(MeshFileTest, MissingOrBrokenFilesLeaveTheObjectEmpty) {
  fs.AddFile("/data/broken.x", "xof 0302txt 0032 Mesh {");
  fs.AddFile("/data/empty.x", "xof 0302txt 0032 Mesh { 0;; 0;; }");
  for (const char* name : {"nothing.x", "broken.x", "empty.x"}) {
    SCOPED_TRACE(name);
    MeshFile mesh;
    EXPECT_TRUE(FAILED(mesh.Load(device, name)));
    EXPECT_EQ(mesh.systemMesh, nullptr);
    EXPECT_EQ(mesh.materialCount, 0u);
    EXPECT_EQ(mesh.materials, nullptr);
  }
}

TEST_F(MeshFileTest, RestoreConvertsEachMeshPresentAndKeepsThemOnFailure) {
  MeshFile mesh;
  ASSERT_EQ(mesh.Load(device, "hull.x"), S_OK);
  // The file gives positions and texture coordinates but no normals, so the conversion has to
  // create them.
  EXPECT_EQ(mesh.systemMesh->GetFVF(), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_TEX1));
  ASSERT_EQ(mesh.RestoreDeviceObjects(device, kMeshVertexFormat), S_OK);
  EXPECT_EQ(mesh.systemMesh->GetFVF(), 0x112u);
  EXPECT_EQ(mesh.systemMesh->GetOptions(), 0x110u);
  EXPECT_EQ(mesh.deviceMesh, nullptr);
  BYTE* bytes = nullptr;
  // The pointer is valid only until the unlock, so the vertex is copied out first and checked
  // afterwards.
  mesh.systemMesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes);
  float vertex[8];
  // A converted vertex is eight floats or 32 bytes: position, normal, then u and v. The third one
  // therefore starts at byte 64.
  std::memcpy(vertex, bytes + 64, sizeof vertex);  // the third vertex
  mesh.systemMesh->UnlockVertexBuffer();
  EXPECT_FLOAT_EQ(vertex[0], 1.0f);
  // The edges from the first corner are (0,1,0) and (1,0,0), and their cross product is (0,0,-1),
  // so the z of the normal is -1.
  EXPECT_FLOAT_EQ(vertex[5], -1.0f);  // recomputed normal
  EXPECT_FLOAT_EQ(vertex[6], 1.0f);   // u kept

  // A device mesh put there by a caller is converted too.
  ASSERT_EQ(mesh.systemMesh->CloneMeshFVF(0, D3DFVF_XYZ, device, &mesh.deviceMesh), D3D_OK);
  ASSERT_EQ(mesh.RestoreDeviceObjects(device, kMeshVertexFormat), S_OK);
  EXPECT_EQ(mesh.deviceMesh->GetFVF(), 0x112u);
  // The clone was made with options 0 and keeps them: a conversion changes the vertex format and
  // not where the mesh lives.
  EXPECT_EQ(mesh.deviceMesh->GetOptions(), 0u);

  ID3DXMesh* const before = mesh.systemMesh;
  ID3DXMesh* const deviceBefore = mesh.deviceMesh;
  // The conversion to this format fails. The old meshes may be let go only once their replacements
  // exist, so both pointers must be the same as before.
  EXPECT_EQ(mesh.RestoreDeviceObjects(device, D3DFVF_XYZRHW), E_FAIL);
  EXPECT_EQ(mesh.systemMesh, before);
  EXPECT_EQ(mesh.deviceMesh, deviceBefore);
  // Drops the device mesh, which belongs to the device being reset.
  EXPECT_EQ(mesh.InvalidateDeviceObjects(), S_OK);
  EXPECT_EQ(mesh.deviceMesh, nullptr);
}

TEST_F(MeshFileTest, TextureLoadersApplyKeyAndMipCount) {
  IDirect3DTexture8* plain = nullptr;
  IDirect3DTexture8* keyed = nullptr;
  ASSERT_EQ(LoadTexture(device, "hull.bmp", &plain, 1), D3D_OK);
  // The key is opaque black, so matching texels become fully transparent. Two levels are the most
  // a 2 by 2 image can have: 2 by 2 and 1 by 1.
  ASSERT_EQ(LoadTextureKeyed(device, "hull.bmp", &keyed, 0xFF000000, 2), D3D_OK);
  EXPECT_EQ(plain->GetLevelCount(), 1u);
  EXPECT_EQ(keyed->GetLevelCount(), 2u);
  D3DLOCKED_RECT locked{};
  keyed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
  DWORD row[2];
  std::memcpy(row, locked.pBits, 8);
  keyed->UnlockRect(0);
  EXPECT_EQ(row[0], 0x00000000u);
  EXPECT_EQ(row[1], 0xFFFFFFFFu);
  plain->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
  std::memcpy(row, locked.pBits, 8);
  plain->UnlockRect(0);
  // Without a key the same black pixel stays opaque.
  EXPECT_EQ(row[0], 0xFF000000u);
  plain->Release();
  keyed->Release();

  IDirect3DTexture8* none = nullptr;
  // On failure the output pointer stays null, so there is nothing to release.
  EXPECT_TRUE(FAILED(LoadTexture(device, "gone.bmp", &none, 1)));
  EXPECT_EQ(none, nullptr);
}

TEST_F(MeshFileTest, TheArrowBecomesAThirtyTwoSquareDeviceCursor) {
  // Counted before the call, since the device may already own surfaces. An equal count afterwards
  // means the temporary image surface was released.
  const int surfaces = Live(gfx::ObjectKind::Surface);
  ASSERT_EQ(SetDeviceCursorFromIcon(device, BuiltinArrowCursor()), S_OK);
  const gfx::SurfaceData& image = Core().CursorImage();
  ASSERT_EQ(image.width, 32u);
  ASSERT_EQ(image.height, 32u);
  EXPECT_EQ(Core().CursorHotSpotX(), 0u);
  EXPECT_EQ(Core().CursorHotSpotY(), 0u);
  auto at = [&](int x, int y) {
    return gfx::ReadTexelArgb(image.format, image.bytes.data() + y * image.Pitch() + x * 4);
  };
  EXPECT_EQ(at(0, 0), 0xFF000000u);    // the black tip
  EXPECT_EQ(at(1, 2), 0xFFFFFFFFu);    // white inside
  EXPECT_EQ(at(2, 2), 0xFF000000u);    // black outline
  EXPECT_EQ(at(20, 20), 0x00000000u);  // transparent where the AND mask is set
  EXPECT_EQ(at(3, 1), 0x00000000u);
  EXPECT_EQ(Live(gfx::ObjectKind::Surface), surfaces);  // released; the device keeps a copy
}

TEST_F(MeshFileTest, ColourCursorsTakeTheirColourBitmap) {
  CursorIcon icon;
  icon.hotSpotX = 1;
  icon.hotSpotY = 0;
  icon.width = 2;
  icon.maskHeight = 2;
  // Each mask row takes two bytes, with the leftmost pixel in the highest bit. 0x40 is binary
  // 01000000, so row 0 has its bit set at x = 1 and row 1 is clear.
  icon.maskBits = {0x40, 0x00, 0x00, 0x00};  // AND set at (1, 0) only
  // The colours carry no alpha. The mask decides it: 0x00112233 comes out as opaque 0xFF112233,
  // while the masked 0x00445566 becomes 0.
  icon.colourPixels = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
  ASSERT_EQ(SetDeviceCursorFromIcon(device, &icon), S_OK);
  const gfx::SurfaceData& image = Core().CursorImage();
  ASSERT_EQ(image.height, 2u);
  auto at = [&](int x, int y) {
    return gfx::ReadTexelArgb(image.format, image.bytes.data() + y * image.Pitch() + x * 4);
  };
  EXPECT_EQ(at(0, 0), 0xFF112233u);
  EXPECT_EQ(at(1, 0), 0x00000000u);
  EXPECT_EQ(at(1, 1), 0xFFAABBCCu);
  EXPECT_EQ(Core().CursorHotSpotX(), 1u);

  CursorIcon broken = icon;
  // Leaves three colours for four pixels. The size has to be checked before copying, or the last
  // pixel would be read past the end.
  broken.colourPixels.pop_back();
  EXPECT_EQ(SetDeviceCursorFromIcon(device, &broken), E_FAIL);
  EXPECT_EQ(SetDeviceCursorFromIcon(device, nullptr), E_FAIL);
}

}  // namespace
