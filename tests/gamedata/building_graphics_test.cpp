// The building graphics on a recording device over a game folder in memory: footprints in
// float arithmetic, a mesh copied into the game's buffers byte for byte, tween sets with
// and without their third key (and keys too short to pair), texture series with gaps,
// frames only with their part, loading once, releasing and reloading with the device, the
// construction-site and tool models made once, and the placed buildings' matrices.
#include "gamedata/building_graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/core/mesh_file.h"
#include "platform/d3dx/d3dx8mesh.h"
#include "tests/gamedata/map_fixture.h"
#include "tests/support/box_model.h"
#include "tests/support/placed_buildings.h"

namespace {

// A model of one triangle: too short to pair with a box as a tween key.
std::string TriangleModel() { return "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n"; }

class BuildingGraphicsTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    fs.AddFolder("/game/building_graphics");
    fs.AddFolder("/game/other_graphics");
  }
  void TearDown() override {
    FreeHeldModels(held);
    FreeBuildingTypes();
    FreeMapGrid();
    MapFixture::TearDown();
  }
  void Types(const std::string& text) {
    ASSERT_EQ(ReadBuildingTypes(text + " [END]", DisasterNames{}, nullptr), BuildingReadResult::kComplete);
  }
  void Add(const std::string& name, const std::string& contents, const char* folder = "building_graphics") {
    fs.AddFile(std::string("/game/") + folder + "/" + name, contents);
  }
  void Picture(const std::string& name) { Add(name, Bmp24(2, 2, {0x203040, 0x506070, 0x8090a0, 0xb0c0d0})); }
  BuildingType& Type(int i) { return *BuildingTypes[i]; }
  int Live(gfx::ObjectKind kind) const { return graphics.Count(kind).Live(); }
  int LiveBuffers() const { return Live(gfx::ObjectKind::VertexBuffer) + Live(gfx::ObjectKind::IndexBuffer); }

  HeldModels held;
};

TEST_F(BuildingGraphicsTest, FootprintsAreWholeCellsInFloatArithmetic) {
  struct Case {
    float minimum, maximum;
    float cells;
  };
  // Up to 0.4 of a cell past a whole number is rounded down. Just past 7.2 in float is still
  // two cells (in double it would be three). A box narrower than 1.2 keeps one cell (the
  // rule alone gives none), and one of absurd size the widest map.
  const float pastSevenPointTwo = std::nextafter(7.2f, 100.0f);
  const Case cases[] = {{-1.65f, 1.65f, 1}, {0.0f, 7.2f, 2},  {0.0f, pastSevenPointTwo, 2},
                        {-3.65f, 3.65f, 3}, {0.0f, 4.3f, 2},  {-0.5f, 0.5f, 1},
                        {0.0f, 1.2f, 1},    {-1.3f, 1.3f, 1}, {0.0f, 1e30f, 255}};
  const ModelSizes fallback{3.0f, 1.6f, 3.0f};
  for (const Case& c : cases) {
    ModelBounds bounds;
    bounds.Add(D3DXVECTOR3(c.minimum, -1.0f, c.minimum));
    bounds.Add(D3DXVECTOR3(c.maximum, 1.5f, 0.5f * (c.minimum + c.maximum)));
    const ModelSizes f = SizesOfBounds(bounds, fallback);
    EXPECT_FLOAT_EQ(f.sizeX, 3.0f * c.cells) << c.minimum << " .. " << c.maximum;
    EXPECT_FLOAT_EQ(f.height, 2.7f);
  }
  // Nothing loaded: the sizes the record had (not 20001 wide and 20000.2 high).
  const ModelSizes none = SizesOfBounds(ModelBounds{}, fallback);
  EXPECT_FLOAT_EQ(none.sizeX, 3.0f);
  EXPECT_FLOAT_EQ(none.height, 1.6f);
  EXPECT_FLOAT_EQ(none.sizeZ, 3.0f);
}

TEST_F(BuildingGraphicsTest, AMeshIsCopiedIntoWriteOnlyManagedBuffersByteForByte) {
  Add("cube.x", BoxModel(-1, 0, -1, 1, 2, 1));
  EnterGameFolder("building_graphics");
  MeshPart part;
  ModelBounds bounds;
  ASSERT_TRUE(LoadMeshPart(Target(), "cube.x", part, bounds));
  ASSERT_EQ(part.vertexCount, 8u);
  ASSERT_EQ(part.primitiveCount, 12u);
  EXPECT_FLOAT_EQ(bounds.minimum.y, 0.0f);
  EXPECT_FLOAT_EQ(bounds.maximum.x, 1.0f);

  // The same file through the mesh loader, converted and with its normals recomputed.
  MeshFile reference;
  ASSERT_EQ(reference.Load(device, "cube.x"), S_OK);
  ASSERT_EQ(reference.RestoreDeviceObjects(device, kModelVertexFormat), S_OK);
  BYTE* vertices = nullptr;
  BYTE* indices = nullptr;
  ASSERT_EQ(reference.systemMesh->LockVertexBuffer(0, &vertices), S_OK);
  ASSERT_EQ(reference.systemMesh->LockIndexBuffer(0, &indices), S_OK);
  const auto copiedVertices = Contents<BYTE>(part.vertexBuffer);
  const auto copiedIndices = Contents<BYTE>(part.indexBuffer);
  ASSERT_EQ(copiedVertices.size(), 8u * 32u);
  ASSERT_EQ(copiedIndices.size(), 12u * 6u);
  EXPECT_EQ(std::memcmp(copiedVertices.data(), vertices, copiedVertices.size()), 0);
  EXPECT_EQ(std::memcmp(copiedIndices.data(), indices, copiedIndices.size()), 0);
  reference.systemMesh->UnlockVertexBuffer();
  reference.systemMesh->UnlockIndexBuffer();

  D3DVERTEXBUFFER_DESC vertexDesc{};
  part.vertexBuffer->GetDesc(&vertexDesc);
  EXPECT_EQ(vertexDesc.FVF, kModelVertexFormat);
  EXPECT_EQ(vertexDesc.Usage, DWORD(D3DUSAGE_WRITEONLY));
  EXPECT_EQ(vertexDesc.Pool, D3DPOOL_MANAGED);
  D3DINDEXBUFFER_DESC indexDesc{};
  part.indexBuffer->GetDesc(&indexDesc);
  EXPECT_EQ(indexDesc.Format, D3DFMT_INDEX16);
  EXPECT_EQ(indexDesc.Pool, D3DPOOL_MANAGED);

  // A file that is missing or no model leaves the part absent, and what it held released.
  Add("broken.x", "xof 0302txt 0032\nMesh { 3; 0;0;0;");
  for (const char* name : {"missing.x", "broken.x"}) {
    EXPECT_FALSE(LoadMeshPart(Target(), name, part, bounds)) << name;
    EXPECT_EQ(part.vertexBuffer, nullptr);
    EXPECT_EQ(part.vertexCount, 0u);
  }
  EXPECT_EQ(LiveBuffers(), 0);
}

TEST_F(BuildingGraphicsTest, ABufferThatCannotBeMadeLeavesThePartAbsent) {
  Add("cube.x", BoxModel(-1, 0, -1, 1, 2, 1));
  EnterGameFolder("building_graphics");
  graphics.failBufferCreate = [](gfx::ObjectKind kind, UINT) { return kind == gfx::ObjectKind::IndexBuffer; };
  MeshPart part;
  ModelBounds bounds;
  EXPECT_FALSE(LoadMeshPart(Target(), "cube.x", part, bounds));
  EXPECT_FALSE(PartPresent(part));
  EXPECT_EQ(part.vertexCount, 0u);
  EXPECT_EQ(LiveBuffers(), 0);
  // The footprint still follows the geometry the file holds.
  EXPECT_FLOAT_EQ(bounds.maximum.y, 2.0f);
}

TEST_F(BuildingGraphicsTest, TweenSetsPairTheirKeysVertexByVertex) {
  Add("kelpa1.x", BoxModel(-1, 0, -1, 1, 1, 1));
  Add("kelpa2.x", BoxModel(-1, 0, -1, 1, 1, 1, 0.5f));
  Add("kelpa3.x", BoxModel(-1, 0, -1, 1, 1, 1, 1.5f));
  Add("shorta1.x", BoxModel(-1, 0, -1, 1, 1, 1));
  Add("shorta2.x", TriangleModel());
  Add("shorta3.x", BoxModel(-1, 0, -1, 1, 1, 1));
  Add("lonea1.x", BoxModel(-1, 0, -1, 1, 1, 1));
  Add("lonea3.x", BoxModel(-1, 0, -1, 1, 1, 1));
  Add("shortca1.x", BoxModel(-1, 0, -1, 1, 1, 1));
  Add("shortca2.x", BoxModel(-1, 0, -1, 1, 1, 1, 0.5f));
  Add("shortca3.x", TriangleModel());
  EnterGameFolder("building_graphics");

  struct Case {
    const char* stem;
    bool set, keyC;
    float top;  // the highest point of all keys
  };
  const Case cases[] = {
      {"kelp", true, true, 2.5f},      // all three keys
      {"short", false, false, -1e4f},  // a second key of 3 vertices cannot pair with 8
      {"lone", false, false, -1e4f},   // "a1" alone: no set, and "a3" is not read
      {"shortc", true, false, 1.5f},   // a third key too short: the set without it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    const std::string stem = c.stem;
    TweenSet set;
    ModelBounds bounds;
    EXPECT_EQ(
        LoadTweenSet(Target(), (stem + "a1.x").c_str(), (stem + "a2.x").c_str(), (stem + "a3.x").c_str(), set, bounds),
        c.set);
    EXPECT_EQ(TweenPresent(set), c.set);
    EXPECT_EQ(set.hasKeyC, c.keyC ? 1 : 0);
    EXPECT_EQ(set.keyC != nullptr, c.keyC);
    EXPECT_FLOAT_EQ(bounds.maximum.y, c.top);
    if (c.set) {
      EXPECT_EQ(set.vertexCount, 8u);
      EXPECT_EQ(set.primitiveCount, 12u);
      // Positions and normals per key, the texture pairs of the first once, in plain
      // streams of system memory.
      const auto a = Contents<float>(set.keyA);
      const auto b = Contents<float>(set.keyB);
      const auto uv = Contents<float>(set.texCoords);
      ASSERT_EQ(a.size(), 8u * 6u);
      ASSERT_EQ(b.size(), 8u * 6u);
      ASSERT_EQ(uv.size(), 8u * 2u);
      EXPECT_FLOAT_EQ(a[7 * 6 + 1], 1.0f);  // vertex 7 is a top corner
      EXPECT_FLOAT_EQ(b[7 * 6 + 1], 1.5f);
      EXPECT_FLOAT_EQ(uv[2 * 3 + 0], 1.0f);
      EXPECT_FLOAT_EQ(uv[2 * 3 + 1], 1.0f);
      D3DVERTEXBUFFER_DESC desc{};
      set.keyB->GetDesc(&desc);
      EXPECT_EQ(desc.FVF, 0u);
      EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
      if (c.keyC) {
        EXPECT_FLOAT_EQ(Contents<float>(set.keyC)[7 * 6 + 1], 2.5f);
      }
    }
    ModelSet models;
    models.tween = set;
    ReleaseModelSet(models);
  }
  EXPECT_EQ(LiveBuffers(), 0);
}

TEST_F(BuildingGraphicsTest, ATypeLoadsItsPartsSeriesAndFootprintOnFirstUseOnly) {
  Types("[OBJECT_START] [MODEL_NAME] dome [OBJECT_START] [MODEL_NAME] plain [OBJECT_START] [MODEL_NAME] ..\\\\dome");
  Add("dome.x", BoxModel(-3.6f, 0, -1.5f, 3.6f, 2.8f, 1.5f));
  Add("domer.x", BoxModel(-0.5f, 2.8f, -0.5f, 0.5f, 3.8f, 0.5f));
  Add("domes.x", BoxModel(-0.2f, 3.8f, -0.2f, 0.2f, 4.0f, 0.2f));
  Picture("dome.bmp");
  Picture("domen0.bmp");
  Picture("domen2.bmp");  // no "domen1": the series ends at the gap
  Picture("domed0.bmp");  // frames of a d part the type does not have
  Picture("domes0.bmp");
  Picture("domes1.bmp");
  Picture("desc_p_0.bmp");
  Add("plain.x", BoxModel(-1.3f, 0, -1.3f, 1.3f, 1.0f, 1.3f));

  ASSERT_EQ(LoadBuildingTypeGraphics(0, Target()), 1);
  const ModelSet& dome = Type(0).models;
  EXPECT_TRUE(PartPresent(dome.main));
  EXPECT_TRUE(PartPresent(dome.r));
  EXPECT_TRUE(PartPresent(dome.s));
  EXPECT_FALSE(PartPresent(dome.t));
  EXPECT_FALSE(PartPresent(dome.d));
  EXPECT_FALSE(TweenPresent(dome.tween));
  EXPECT_NE(dome.texture, nullptr);
  EXPECT_EQ(dome.nightTextureCount, 1);
  EXPECT_NE(dome.nightTextures[0], nullptr);
  EXPECT_EQ(dome.dFrameCount, 0);  // frames are read only with their part
  EXPECT_EQ(dome.dFrames, nullptr);
  EXPECT_EQ(dome.sFrameCount, 2);
  EXPECT_NE(Type(0).picture, nullptr);
  EXPECT_EQ(Type(0).graphicsLoaded, 1);
  // Over all parts: 7.2 wide (two cells), 3 deep (one), 4 high.
  EXPECT_FLOAT_EQ(Type(0).sizeX, 6.0f);
  EXPECT_FLOAT_EQ(Type(0).sizeZ, 3.0f);
  EXPECT_FLOAT_EQ(Type(0).height, 4.2f);
  EXPECT_EQ(Cwd(), "/game");

  // The second call changes nothing and makes nothing.
  const int buffers = LiveBuffers(), textures = Live(gfx::ObjectKind::Texture);
  EXPECT_EQ(LoadBuildingTypeGraphics(0, Target()), 0);
  EXPECT_EQ(LiveBuffers(), buffers);
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), textures);

  // Only a main mesh: every other part empty, one null night texture, the footprint of
  // the mesh, no picture.
  ASSERT_EQ(LoadBuildingTypeGraphics(1, Target()), 1);
  const ModelSet& plain = Type(1).models;
  EXPECT_TRUE(PartPresent(plain.main));
  for (const MeshPart* part : {&plain.r, &plain.t, &plain.p, &plain.d, &plain.s}) EXPECT_FALSE(PartPresent(*part));
  EXPECT_EQ(plain.texture, nullptr);
  ASSERT_EQ(plain.nightTextureCount, 1);
  EXPECT_EQ(plain.nightTextures[0], nullptr);
  EXPECT_EQ(Type(1).picture, nullptr);
  EXPECT_FLOAT_EQ(Type(1).sizeX, 3.0f);

  // A stem that names another folder loads nothing and keeps the sizes it had; indices
  // outside the table load nothing.
  ASSERT_EQ(LoadBuildingTypeGraphics(2, Target()), 1);
  EXPECT_FALSE(PartPresent(Type(2).models.main));
  EXPECT_FLOAT_EQ(Type(2).sizeX, 3.0f);
  EXPECT_FLOAT_EQ(Type(2).height, 1.6f);
  EXPECT_EQ(LoadBuildingTypeGraphics(3, Target()), 0);
  EXPECT_EQ(LoadBuildingTypeGraphics(-1, Target()), 0);
}

TEST_F(BuildingGraphicsTest, ReleasingWithTheDeviceKeepsTheFlagsAndReloadingLoadsExactlyThoseTypes) {
  Types("[OBJECT_START] [MODEL_NAME] used [OBJECT_START] [MODEL_NAME] unused");
  Add("used.x", BoxModel(-1, 0, -1, 1, 1, 1));
  Add("unused.x", BoxModel(-1, 0, -1, 1, 1, 1));
  Picture("desc_p_0.bmp");
  Picture("desc_p_1.bmp");
  ASSERT_EQ(LoadBuildingTypeGraphics(0, Target()), 1);

  ReleaseBuildingDeviceObjects();
  EXPECT_EQ(Type(0).graphicsLoaded, 1);
  EXPECT_FALSE(PartPresent(Type(0).models.main));
  EXPECT_EQ(Type(0).models.nightTextures, nullptr);
  EXPECT_EQ(Type(0).picture, nullptr);
  EXPECT_EQ(LiveBuffers(), 0);
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 0);

  EXPECT_EQ(ReloadBuildingGraphics(Target()), 1);
  EXPECT_TRUE(PartPresent(Type(0).models.main));
  EXPECT_FALSE(PartPresent(Type(1).models.main));
  EXPECT_EQ(Type(1).graphicsLoaded, 0);
  // Every type's picture comes back, loaded or not.
  EXPECT_NE(Type(0).picture, nullptr);
  EXPECT_NE(Type(1).picture, nullptr);
  // Reloading again releases what it replaces.
  const int buffers = LiveBuffers(), textures = Live(gfx::ObjectKind::Texture);
  EXPECT_EQ(ReloadBuildingGraphics(Target()), 1);
  EXPECT_EQ(LiveBuffers(), buffers);
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), textures);

  // Leaving the map clears the flags: the next map loads on first use again.
  ReleaseBuildingTypeGraphics();
  EXPECT_EQ(Type(0).graphicsLoaded, 0);
  EXPECT_EQ(LiveBuffers(), 0);
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 0);
  EXPECT_EQ(LoadBuildingTypeGraphics(0, Target()), 1);

  // Nothing at all in the folder: the reload still reports success.
  FreeBuildingTypes();
  Types("[OBJECT_START] [MODEL_NAME] gone");
  Type(0).graphicsLoaded = 1;
  EXPECT_EQ(ReloadBuildingGraphics(Target()), 1);
}

TEST_F(BuildingGraphicsTest, SitesAndToolsAreMadeOnceAndLoadedAgainOnEveryDeviceCreation) {
  Add("c0.x", BoxModel(-1.45f, 0, -1.45f, 1.45f, 3.0f, 1.45f));
  Add("c0r.x", BoxModel(-0.1f, 0, -0.1f, 0.1f, 2.8f, 0.1f));
  Add("c1.x", BoxModel(-1.45f, 0, -1.45f, 1.45f, 3.0f, 1.45f));
  Add("c2.x", BoxModel(-1.45f, 0, -1.45f, 1.45f, 3.0f, 1.45f));
  Picture("c0.bmp");
  Picture("c0n0.bmp");
  for (const char* tool : {"raise", "lower", "demolish", "hunting"}) {
    Add(std::string(tool) + ".x", BoxModel(-1, 0, -1, 1, 0.1f, 1), "other_graphics");
    Add(std::string(tool) + "_a1.x", BoxModel(-0.2f, 0, -0.2f, 0.2f, 1, 0.2f), "other_graphics");
    Add(std::string(tool) + "_a2.x", BoxModel(-0.2f, 0, -0.2f, 0.2f, 1, 0.2f, 0.5f), "other_graphics");
    Add(std::string(tool) + ".bmp", Bmp24(2, 2, {1, 2, 3, 4}), "other_graphics");  // tools take no texture
  }
  LoadConstructionAndToolModels(held, Target());
  for (BuildingType* site : held.constructionModels) {
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->graphicsLoaded, 1);
    EXPECT_TRUE(PartPresent(site->models.main));
  }
  EXPECT_TRUE(PartPresent(held.constructionModels[0]->models.r));
  EXPECT_FALSE(PartPresent(held.constructionModels[2]->models.r));
  EXPECT_NE(held.constructionModels[0]->models.texture, nullptr);
  EXPECT_NE(held.constructionModels[0]->models.nightTextures[0], nullptr);
  for (BuildingType* tool : {held.toolModels[0], held.toolModels[1], held.toolModels[2], held.huntingModel}) {
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(PartPresent(tool->models.main));
    EXPECT_TRUE(TweenPresent(tool->models.tween));
    EXPECT_EQ(tool->models.tween.hasKeyC, 0);
    EXPECT_EQ(tool->models.texture, nullptr);
  }
  EXPECT_EQ(Cwd(), "/game");

  // Every device creation loads them again into the same records: nothing is made twice.
  const BuildingType* first = held.constructionModels[1];
  const int buffers = LiveBuffers(), textures = Live(gfx::ObjectKind::Texture);
  LoadConstructionAndToolModels(held, Target());
  EXPECT_EQ(held.constructionModels[1], first);
  EXPECT_EQ(LiveBuffers(), buffers);
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), textures);

  ReleaseHeldModelGraphics(held);
  EXPECT_EQ(LiveBuffers(), 0);
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 0);
  EXPECT_NE(held.constructionModels[0], nullptr);
}

TEST_F(BuildingGraphicsTest, PlacedBuildingsGetTheirWorldMatricesWhenTheTypeIsLoaded) {
  MapSize = 11;
  ASSERT_TRUE(AllocateMapGrid());
  Types("[OBJECT_START] [MODEL_NAME] long");
  Add("long.x", BoxModel(-3.6f, 0, -1.5f, 3.6f, 2.0f, 1.5f));  // 6 x 3
  // Placed before its graphics (as a saved game does): the sizes are still the first ones.
  MapCell* turned = sample::PlaceBuilding({0, 4, 2, 1});
  MapCell* straight = sample::PlaceBuilding({0, 7, 5, 0});
  ASSERT_NE(turned, nullptr);
  ASSERT_NE(straight, nullptr);
  turned->MAP_TIP_POLJA = 2;
  // A record of a cell off the map (a saved game may hold one) is passed over.
  BuildingType& type = Type(0);
  type.placedPositions = static_cast<PlacementRecord*>(std::realloc(type.placedPositions, 3 * sizeof(PlacementRecord)));
  type.placedPositions[type.placedCount++] = PlacementRecord{40, -3};

  ASSERT_EQ(LoadBuildingTypeGraphics(0, Target()), 1);
  ASSERT_FLOAT_EQ(type.sizeX, 6.0f);
  // A quarter turn swaps the half-extents: the centre is 1.5 across and 3 deep.
  const D3DXMATRIX& m = turned->worldMatrix;
  EXPECT_NEAR(m._41, 2 * 3.0f + 1.5f, 1e-5f);
  EXPECT_NEAR(m._42, 2 * 1.6f + 0.04f, 1e-5f);
  EXPECT_NEAR(m._43, 4 * 3.0f + 3.0f, 1e-5f);
  EXPECT_NEAR(m._11, 0.0f, 1e-4f);  // turned about y by a quarter
  EXPECT_NEAR(m._13, -1.0f, 1e-4f);
  const D3DXMATRIX& s = straight->worldMatrix;
  EXPECT_NEAR(s._41, 5 * 3.0f + 3.0f, 1e-5f);
  EXPECT_NEAR(s._43, 7 * 3.0f + 1.5f, 1e-5f);
  EXPECT_NEAR(s._11, 1.0f, 1e-6f);
}

}  // namespace
