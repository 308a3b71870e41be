// The frame drawing on the recording device, with the game started on the headless
// backends and hand-made terrain buffers (tests/support/sample_terrain.h): the order of
// the world's passes with their states and streams, the hardware and software terrain
// paths, stage 1 by day and night, the top view, the animation frames stepped by the
// manual clock, the grid overlay, the mouse cursor last, the title screen's end and a
// failed BeginScene.
#include "app/render_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/camera.h"
#include "app/core/game_clock.h"
#include "app/core/root_path.h"
#include "app/game_app.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "tests/app/framework_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/box_model.h"
#include "tests/support/placed_buildings.h"
#include "tests/support/sample_terrain.h"
#include "tests/support/scripted_adapters_fixture.h"
#include "world/effects.h"
#include "world/terrain_objects.h"

namespace {

constexpr int kMap = 6;
constexpr DWORD kHardwareOptions = 1;

class RenderFrameTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    SetAdapterSource(&adapters);
    fs.AddFile("/game/options.inf", "[SCREEN_SIZE] 800 600 16\n[END]\n");
    VideoDisabled = 1;
    Daylight = 1;
    DebugMode = 0;
    TopViewActive = 0;
    GridOverlayOn = 0;
    EffectsTick = 0;
    AnimationFrame = CausticFrame = 0;
    AnimationFrameTime = CausticFrameTime = 0.0f;
    TitleStartTaken = false;
    savedMapSize_ = MapSize;
  }
  void TearDown() override {
    if (IsWindow(app.window)) SendMessageA(app.window, WM_CLOSE, 0, 0);
    sample::FreeIndexLists(app.terrain);
    EXPECT_EQ(graphics.LiveObjects(), 0);
    HeadlessAppTest::TearDown();
    SetAdapterSource(nullptr);
    MapSize = savedMapSize_;
    InMainMenu = 1;
    DebugMode = 0;
  }
  D3DAppFramework& App() override { return app; }

  // Starts the game on a mixed (hardware T&L) or software device, with the sample map
  // and the world shown.
  void Start(bool mixedDevice) {
    adapters.adapters = {TypicalAdapter("Card", mixedDevice)};
    StartLogs();
    ASSERT_EQ(app.Startup(nullptr), S_OK);
    ASSERT_EQ(app.behaviorFlags,
              DWORD(mixedDevice ? D3DCREATE_MIXED_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    sample::MakeTextures(app.terrain, app.device);
    sample::MakeBuffers(app.terrain, app.device, kMap);
    InMainMenu = 0;
  }
  // One frame at the given GameClock; the draws it made.
  std::vector<RecordingGraphics::Draw> Frame(float clockMs = 1.0f) {
    GameClock = clockMs;
    graphics.draws.clear();
    graphics.clears.clear();
    EXPECT_EQ(app.RenderFrame(), S_OK);
    return graphics.draws;
  }
  // What each draw of the world is, by its buffers.
  std::string Name(const RecordingGraphics::Draw& d) const {
    const IDirect3DIndexBuffer8* indices = d.call.indexed ? d.state.indices : nullptr;
    if (d.state.streams[0].buffer != nullptr && d.state.streams[0].buffer == app.cursorQuadVB) return "cursor";
    if (d.call.type == D3DPT_LINELIST && indices == app.terrain.gridLineIB) return "grid";
    if (indices == app.terrain.environmentIB) return d.call.startIndex == 72 ? "water" : "apron";
    for (int k = 0; k < kLandTextureCount; ++k) {
      if (indices != nullptr && indices == app.terrain.landIndexBuffers[k]) return "land" + std::to_string(k);
    }
    // The buildings' parts, by the vertices they bind.
    const IDirect3DVertexBuffer8* vertices = d.state.streams[0].buffer;
    for (std::int32_t t = 0; t < BuildingTypeCount && vertices != nullptr; ++t) {
      const ModelSet& m = BuildingTypes[t]->models;
      const std::pair<const IDirect3DVertexBuffer8*, const char*> parts[] = {
          {m.main.vertexBuffer, "main"}, {m.p.vertexBuffer, "p"}, {m.r.vertexBuffer, "r"}, {m.t.vertexBuffer, "t"},
          {m.d.vertexBuffer, "d"},       {m.s.vertexBuffer, "s"}, {m.tween.keyA, "tween"}, {m.tween.keyC, "tween"}};
      for (const auto& [buffer, name] : parts)
        if (buffer == vertices) return std::string(BuildingTypes[t]->modelStem) + "." + name;
    }
    for (int phase = 0; phase < kConstructionPhaseModels && vertices != nullptr; ++phase) {
      const BuildingType* site = app.heldModels.constructionModels[phase];
      if (site != nullptr && site->models.main.vertexBuffer == vertices) return "c" + std::to_string(phase);
    }
    return d.state.vertexShader & D3DFVF_XYZRHW ? "quad" : "other";
  }
  std::vector<std::string> Names(const std::vector<RecordingGraphics::Draw>& draws) const {
    std::vector<std::string> names;
    for (const auto& d : draws) names.push_back(Name(d));
    return names;
  }
  const RecordingGraphics::Draw* Find(const std::vector<RecordingGraphics::Draw>& draws, const std::string& name) {
    for (const auto& d : draws)
      if (Name(d) == name) return &d;
    return nullptr;
  }
  DWORD RenderState(D3DRENDERSTATETYPE type) {
    DWORD value = 0;
    app.device->GetRenderState(type, &value);
    return value;
  }

  ScriptedAdapters adapters;
  GameApp app;

 private:
  std::int32_t savedMapSize_ = 0;
};

const std::vector<std::string> kWorldPasses = {"water", "land0", "land2", "land5", "apron", "cursor"};

TEST_F(RenderFrameTest, HardwareTerrainPathDrawsThePassesInOrder) {
  Start(true);
  ASSERT_EQ(TerrainHw, 1);
  const auto draws = Frame();
  ASSERT_EQ(Names(draws), kWorldPasses);
  ASSERT_EQ(graphics.clears.size(), 1u);
  EXPECT_EQ(graphics.clears[0].flags, DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
  EXPECT_EQ(graphics.clears[0].color, FogColour);

  const auto& water = draws[0];
  EXPECT_EQ(water.state.vertexShader, kTerrainVertexFormat);
  EXPECT_EQ(water.state.streams[0].buffer, app.terrain.environmentVB);
  EXPECT_EQ(water.state.streams[0].stride, 32u);
  EXPECT_EQ(water.call.minIndex, 24u);
  EXPECT_EQ(water.call.numVertices, 4u);
  EXPECT_EQ(water.call.primitiveCount, 2u);
  EXPECT_EQ(water.state.stage[1][D3DTSS_COLOROP], DWORD(D3DTOP_ADDSIGNED));
  EXPECT_EQ(water.state.stage[1][D3DTSS_TEXCOORDINDEX], 0u);
  EXPECT_EQ(water.state.textures[0], app.terrain.animatedTextures[AnimationFrame]);
  EXPECT_EQ(water.state.textures[1], app.terrain.causticTextures[CausticFrame]);
  EXPECT_EQ(water.state.render[D3DRS_SOFTWAREVERTEXPROCESSING], 0u);
  EXPECT_EQ(water.state.render[D3DRS_FOGENABLE], 1u);

  for (int i = 1; i <= 3; ++i) {
    const auto& land = draws[i];
    const int k = sample::kUsedLandLists[i - 1];
    SCOPED_TRACE(k);
    EXPECT_EQ(land.state.vertexShader, kTerrainVertexFormat);
    EXPECT_EQ(land.state.streams[0].buffer, app.terrain.terrainVB);
    EXPECT_EQ(land.state.streams[0].stride, 32u);
    EXPECT_EQ(land.state.render[D3DRS_SOFTWAREVERTEXPROCESSING], 0u);
    EXPECT_EQ(land.state.textures[0], app.terrain.landTextures[k]);
    EXPECT_EQ(land.call.numVertices, UINT(app.terrain.vertexCount));
    EXPECT_EQ(land.call.primitiveCount, UINT(app.terrain.terrainIndexLists[k].count / 3));
    // The caustics by day: pair 0 scaled by 0.05.
    EXPECT_EQ(land.state.textures[1], app.terrain.causticTextures[CausticFrame]);
    EXPECT_EQ(land.state.stage[1][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE2X));
    EXPECT_EQ(land.state.stage[1][D3DTSS_TEXCOORDINDEX], 0u);
    EXPECT_EQ(land.state.stage[1][D3DTSS_TEXTURETRANSFORMFLAGS], DWORD(D3DTTFF_COUNT2));
    EXPECT_FLOAT_EQ(land.state.textureMatrix[1]._11, 0.05f);
    EXPECT_FLOAT_EQ(land.state.textureMatrix[1]._22, 0.05f);
    EXPECT_FLOAT_EQ(land.state.textureMatrix[1]._33, 0.05f);
    EXPECT_EQ(land.state.render[D3DRS_ALPHABLENDENABLE], 0u);
  }
  int cells = 0;
  for (int k : sample::kUsedLandLists) cells += app.terrain.terrainIndexLists[k].count / 6;
  EXPECT_EQ(cells, kMap * kMap);

  const auto& apron = draws[4];
  EXPECT_EQ(apron.state.textures[0], app.terrain.landTextures[0]);
  EXPECT_EQ(apron.state.streams[0].buffer, app.terrain.environmentVB);
  EXPECT_EQ(apron.call.startIndex, 0u);
  EXPECT_EQ(apron.call.numVertices, 24u);
  EXPECT_EQ(apron.call.primitiveCount, 24u);

  // The frame ends on hardware processing, the device's own kind.
  EXPECT_EQ(RenderState(D3DRS_SOFTWAREVERTEXPROCESSING), 0u);
  EXPECT_FALSE(static_cast<gfx::DeviceCore*>(app.device)->InScene());
}

TEST_F(RenderFrameTest, AGeneratedMapDrawsEveryCellOnce) {
  Start(true);
  sample::FreeIndexLists(app.terrain);
  GameClock = 7.0f;  // the relief's seed
  MapSize = kDefaultMapSize;
  app.CreateRandomMap();
  ASSERT_TRUE(MapExists());
  for (int hardware : {1, 0}) {
    TerrainHw = hardware;
    const auto draws = Frame();
    ASSERT_GE(draws.size(), 3u);
    EXPECT_EQ(Name(draws.front()), "water");
    EXPECT_EQ(Name(draws.back()), "cursor");
    EXPECT_EQ(draws[draws.size() - 2].call.primitiveCount, 24u);
    // One draw per non-empty land list, in list order, two triangles a cell in all.
    std::vector<std::string> expected = {"water"};
    for (int k = 0; k < kLandTextureCount; ++k)
      if (app.terrain.terrainIndexLists[k].count > 0) expected.push_back("land" + std::to_string(k));
    expected.push_back("apron");
    expected.push_back("cursor");
    EXPECT_EQ(Names(draws), expected);
    UINT triangles = 0;
    for (size_t i = 1; i + 2 < draws.size(); ++i) triangles += draws[i].call.primitiveCount;
    EXPECT_EQ(triangles, UINT(2 * kDefaultMapSize * kDefaultMapSize));
  }
  app.FreeMap();
}

TEST_F(RenderFrameTest, BuildingsAreSteppedAndDrawnAtTheirPlacesInTheFrame) {
  // Two types from the game folder: one with every kind of part, one with a main part only;
  // the construction site of phase 0. On day 0 of the colony, their build time and service
  // life keep every building at its phase.
  AddStored("/game/buildings.inf",
            "[OBJECT_START] [MODEL_NAME] hab [BUILD_TIME] 900 [SERVICE_LIFE] 90 "
            "[OBJECT_START] [MODEL_NAME] hut [BUILD_TIME] 900 [SERVICE_LIFE] 90 [END]");
  for (const char* name : {"hab.x", "habp.x", "habr.x", "habt.x", "habd.x", "habs.x", "haba1.x", "haba2.x"})
    fs.AddFile(std::string("/game/building_graphics/") + name, BoxModel(-1, 0, -1, 1, 1, 1));
  const std::string picture = Bmp24(2, 2, {0x405060, 0x506070, 0x607080, 0x708090});
  for (const char* name : {"hab.bmp", "habn0.bmp", "habd0.bmp", "habs0.bmp", "c0.bmp"})
    fs.AddFile(std::string("/game/building_graphics/") + name, picture);
  fs.AddFile("/game/building_graphics/hut.x", BoxModel(-1, 0, -1, 1, 0.5f, 1));
  fs.AddFile("/game/building_graphics/c0.x", BoxModel(-1.4f, 0, -1.4f, 1.4f, 3, 1.4f));
  Start(true);
  ColonyState.day = 0.0f;
  ASSERT_EQ(BuildingTypeCount, 2);
  // A grid under the sample terrain (of a size a map may have; the terrain draws its own).
  MapSize = kMinMapSize;
  ASSERT_TRUE(AllocateMapGrid());
  ASSERT_NE(app.heldModels.constructionModels[0], nullptr);
  // Placed before their graphics are loaded: the frame loads them on first use.
  ASSERT_NE(sample::PlaceBuilding({1, 1, 1}), nullptr);
  MapCell* hab = sample::PlaceBuilding({0, 1, 3});
  ASSERT_NE(hab, nullptr);
  ASSERT_NE(sample::PlaceBuilding({0, 3, 3, 0, 0}), nullptr);
  EXPECT_EQ(BuildingTypes[0]->graphicsLoaded, 0);
  CameraEye = D3DXVECTOR3(9.0f, 12.0f, -6.0f);
  CameraTarget = D3DXVECTOR3(9.0f, 11.5f, -5.0f);
  for (int night = 0; night < 2; ++night) {
    SCOPED_TRACE(night ? "night" : "day");
    Daylight = night ? 0 : 1;
    const auto draws = Frame(2000.0f + 1000.0f * night);
    EXPECT_EQ(BuildingTypes[0]->graphicsLoaded, 1);
    EXPECT_EQ(Names(draws),
              (std::vector<std::string>{"water", "hab.main", "hab.p", "hab.r", "c0", "hut.main", "hab.tween", "land0",
                                        "land2", "land5", "apron", "hab.d", "hab.t", "hab.s", "cursor"}));
    EXPECT_EQ(DrawnPrimitiveCount, 9 * 12);
    // The bodies under the objects' rule (hardware on this mixed device), blended by their
    // texture's alpha; stage 1 adds the night texture at night and modulates the caustics
    // by day.
    const auto& body = draws[1];
    EXPECT_EQ(body.state.render[D3DRS_SOFTWAREVERTEXPROCESSING], 0u);
    EXPECT_EQ(body.state.render[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(body.state.stage[1][D3DTSS_COLOROP], DWORD(night ? D3DTOP_ADD : D3DTOP_MODULATE2X));
    EXPECT_EQ(body.state.textures[1],
              night ? BuildingTypes[0]->models.nightTextures[0] : app.terrain.causticTextures[CausticFrame]);
  }
  // A building worn out goes in its step: it is drawn no more, the others still are.
  hab->MAP_FAZA_IZGRADNJE = -1;
  const auto names = Names(Frame(4000.0f));
  EXPECT_EQ(std::count(names.begin(), names.end(), "hab.main"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "c0"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "hut.main"), 1);
  Daylight = 1;
  FreeBuildingTypes();
  FreeMapGrid();
}

// The particle pass draws the emitters (only while particles are on) before the effect
// systems, which are drawn whenever the list holds any; the world step's tick advances
// both once.
TEST_F(RenderFrameTest, ParticlesDrawEmittersThenEffectsAndAdvanceOnTheTick) {
  Start(true);
  MapSize = kMinMapSize;
  ASSERT_TRUE(AllocateMapGrid());
  TerrainObjects.TakeTypes(
      "[OBJECT_BEGIN] [MODEL_NAME] spring [USE_PARTICLES] 1 [PATICLES_EFFECT] 3 "
      "[NO_PARTICLES] 7 [NUM_PARTICLES_TEXTURE] 0 [END]");
  TerrainObject* spring = TerrainObjects.AddInstance(0, 0, 6, 1, 6, 0, 0, 0, 2, 2, 0, 0);
  ASSERT_NE(spring, nullptr);
  ASSERT_NE(spring->emitter, nullptr);
  CameraEye = D3DXVECTOR3(6.0f, 8.0f, -6.0f);
  CameraTarget = D3DXVECTOR3(6.0f, 7.5f, -5.0f);
  auto points = [&](const std::vector<RecordingGraphics::Draw>& draws) {
    std::vector<UINT> counts;
    for (const auto& d : draws)
      if (d.call.type == D3DPT_POINTLIST) counts.push_back(d.call.primitiveCount);
    return counts;
  };
  ParticlesOn = 0;
  EXPECT_TRUE(points(Frame(1000.0f)).empty());
  ParticlesOn = 1;
  app.SpawnEffect(kEffectBubbleColumn, 0, -1, 6, 1, 6, 1.0f);
  EXPECT_EQ(points(Frame(1000.0f)), (std::vector<UINT>{7, 100}));
  ParticlesOn = 0;
  EXPECT_EQ(points(Frame(1000.0f)), std::vector<UINT>{100});  // made before the switch went off
  ParticlesOn = 1;

  const float bubble = Effects.particleSystems->next->particles[0].y, emitted = spring->emitter->particles[0].y;
  Frame(1030.0f);
  EXPECT_EQ(Effects.particleSystems->next->particles[0].y, bubble);
  EffectsTick = 1;
  Frame(1060.0f);
  EXPECT_EQ(EffectsTick, 0);
  EXPECT_FLOAT_EQ(Effects.particleSystems->next->particles[0].y, bubble + 2 * 0.02f);
  EXPECT_FLOAT_EQ(spring->emitter->particles[0].y, emitted + 3 * 0.03f);
  TerrainObjects.FinalCleanup();
  FreeMapGrid();
}

TEST_F(RenderFrameTest, SoftwareTerrainPathProcessesTheVerticesOnce) {
  Start(true);
  const auto hardware = Frame();
  TerrainHw = 0;
  const auto software = Frame();
  ASSERT_EQ(Names(software), kWorldPasses);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const auto& land = software[i];
    // The same lists over the same vertex count ...
    EXPECT_EQ(land.state.indices, hardware[i].state.indices);
    EXPECT_EQ(land.call.primitiveCount, hardware[i].call.primitiveCount);
    EXPECT_EQ(land.call.numVertices, hardware[i].call.numVertices);
    // ... from the processed buffer, caustics from the second pair.
    EXPECT_EQ(land.state.vertexShader, kProcessedTerrainVertexFormat);
    EXPECT_EQ(land.state.streams[0].buffer, app.terrain.terrainProcessedVB);
    EXPECT_EQ(land.state.streams[0].stride, 40u);
    EXPECT_EQ(land.state.render[D3DRS_SOFTWAREVERTEXPROCESSING], 1u);
    EXPECT_EQ(land.state.stage[1][D3DTSS_TEXCOORDINDEX], 1u);
  }
  // The water on the terrain rule is software now; the apron gets the 0.05 scaling itself.
  EXPECT_EQ(software[0].state.render[D3DRS_SOFTWAREVERTEXPROCESSING], 1u);
  EXPECT_EQ(software[4].state.stage[1][D3DTSS_TEXTURETRANSFORMFLAGS], DWORD(D3DTTFF_COUNT2));
  EXPECT_EQ(software[4].state.stage[1][D3DTSS_TEXCOORDINDEX], 0u);

  // The processed buffer holds each terrain vertex transformed to the screen, with the
  // caustic pair of the second stream.
  const int last = app.terrain.vertexCount - 1;
  auto* processed = static_cast<gfx::VertexBuffer*>(app.terrain.terrainProcessedVB);
  const auto* out = reinterpret_cast<const float*>(processed->Data().bytes.data() + size_t(last) * 40);
  D3DXMATRIX world, view, projection, all;
  app.device->GetTransform(D3DTS_WORLD, &world);
  app.device->GetTransform(D3DTS_VIEW, &view);
  app.device->GetTransform(D3DTS_PROJECTION, &projection);
  all = world * view * projection;
  const D3DXVECTOR3 corner(kCellSize * kMap, sample::HillLevel(kMap, kMap) * kLevelHeight, kCellSize * kMap);
  D3DXVECTOR4 clip;
  D3DXVec3Transform(&clip, &corner, &all);
  EXPECT_NEAR(out[0], (1.0f + clip.x / clip.w) * 400.0f, 0.01f);
  EXPECT_NEAR(out[1], (1.0f - clip.y / clip.w) * 300.0f, 0.01f);
  EXPECT_NEAR(out[3], 1.0f / clip.w, 1e-5f);
  EXPECT_FLOAT_EQ(out[8], kMap * 0.05f);
  EXPECT_FLOAT_EQ(out[9], kMap * 0.05f);
  // Still on the mixed device, the frame ends on hardware processing.
  EXPECT_EQ(RenderState(D3DRS_SOFTWAREVERTEXPROCESSING), 0u);
}

TEST_F(RenderFrameTest, SoftwareDeviceKeepsEveryPassInSoftware) {
  Start(false);
  const auto draws = Frame();
  ASSERT_EQ(Names(draws), kWorldPasses);
  for (const auto& d : draws) EXPECT_EQ(d.state.render[D3DRS_SOFTWAREVERTEXPROCESSING], 1u);
  EXPECT_EQ(draws[1].state.streams[0].buffer, app.terrain.terrainProcessedVB);
  EXPECT_EQ(RenderState(D3DRS_SOFTWAREVERTEXPROCESSING), 1u);
}

TEST_F(RenderFrameTest, AnEmptyLandListIsSkippedAndMissingBuffersDrawNothing) {
  Start(true);
  app.terrain.terrainIndexLists[2].count = 0;
  EXPECT_EQ(Names(Frame()), (std::vector<std::string>{"water", "land0", "land5", "apron", "cursor"}));
  TerrainHw = 0;
  app.terrain.terrainProcessedVB->Release();
  app.terrain.terrainProcessedVB = nullptr;
  app.terrain.environmentIB->Release();
  app.terrain.environmentIB = nullptr;
  EXPECT_EQ(Names(Frame()), (std::vector<std::string>{"cursor"}));
}

TEST_F(RenderFrameTest, StageOneByDayNightAndCaustics) {
  Start(true);
  struct Case {
    int daylight, caustics;
    DWORD landOp;
    bool landCaustic;
  };
  const Case cases[] = {
      {1, 1, D3DTOP_MODULATE2X, true},
      {1, 0, D3DTOP_DISABLE, false},
      {0, 1, D3DTOP_DISABLE, false},
      {0, 0, D3DTOP_DISABLE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "day " << c.daylight << " caustics " << c.caustics);
    Daylight = c.daylight;
    CausticsOn = c.caustics;
    Frame(1.0f);  // settles the states a frame leaves behind
    const auto draws = Frame(1.0f);
    ASSERT_EQ(Names(draws), kWorldPasses);
    // The water surface adds its caustic frame by day and by night.
    EXPECT_EQ(draws[0].state.stage[1][D3DTSS_COLOROP], DWORD(D3DTOP_ADDSIGNED));
    const auto& land = draws[1];
    EXPECT_EQ(land.state.stage[1][D3DTSS_COLOROP], c.landOp);
    if (c.landCaustic) {
      EXPECT_EQ(land.state.textures[1], app.terrain.causticTextures[CausticFrame]);
    } else if (!c.daylight) {
      EXPECT_EQ(land.state.textures[1], nullptr);
    }
  }
  CausticsOn = 1;
  Daylight = 1;
}

TEST_F(RenderFrameTest, TopViewHasNoFogAndNoWater) {
  Start(true);
  TopViewActive = 1;
  const auto draws = Frame();
  EXPECT_EQ(Names(draws), (std::vector<std::string>{"land0", "land2", "land5", "apron", "cursor"}));
  for (const auto& d : draws) EXPECT_EQ(d.state.render[D3DRS_FOGENABLE], 0u);
  TopViewActive = 0;
  EXPECT_EQ(Frame()[0].state.render[D3DRS_FOGENABLE], 1u);
}

TEST_F(RenderFrameTest, WaterAndCausticFramesStepWithTheClock) {
  Start(true);
  struct Step {
    DWORD clock;
    int water, caustic;
  };
  // Water every > 100 ms, caustics every > 50 ms, each from its own last step.
  const Step steps[] = {{100, 0, 1}, {101, 1, 1}, {151, 1, 2}, {200, 1, 2}, {202, 2, 3}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.clock);
    clock.Set(s.clock);
    app.UpdateFrame();
    graphics.draws.clear();
    app.RenderFrame();
    EXPECT_EQ(AnimationFrame, s.water);
    EXPECT_EQ(CausticFrame, s.caustic);
    const auto* water = Find(graphics.draws, "water");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->state.textures[0], app.terrain.animatedTextures[s.water]);
  }
  // Both wrap around their frame counts.
  AnimationFrame = kAnimatedTextureCount - 1;
  CausticFrame = kCausticFrameCount - 1;
  Frame(1000.0f);
  EXPECT_EQ(AnimationFrame, 0);
  EXPECT_EQ(CausticFrame, 0);

  // At night, or with the caustics off, the caustic frame stays; the water goes on.
  for (int night = 0; night < 2; ++night) {
    Daylight = night ? 0 : 1;
    CausticsOn = night ? 1 : 0;
    const int caustic = CausticFrame, water = AnimationFrame;
    for (float t = 1100.0f; t < 1600.0f; t += 60.0f) Frame(t + 1000.0f * night);
    EXPECT_EQ(CausticFrame, caustic);
    EXPECT_NE(AnimationFrame, water);
  }
  Daylight = 1;
  CausticsOn = 1;
}

TEST_F(RenderFrameTest, GridOverlayDrawsTheLinesJustAboveTheTerrain) {
  Start(true);
  GridOverlayOn = 1;
  for (int hardware : {1, 0}) {
    TerrainHw = hardware;
    const auto draws = Frame();
    ASSERT_EQ(Names(draws), (std::vector<std::string>{"water", "land0", "land2", "land5", "grid", "apron", "cursor"}));
    const auto& grid = draws[4];
    EXPECT_EQ(grid.call.primitiveCount, UINT(2 * kMap * (kMap + 1)));
    EXPECT_EQ(grid.state.streams[0].buffer, hardware ? app.terrain.terrainVB : app.terrain.terrainSoftVB);
    EXPECT_EQ(grid.state.vertexShader, kTerrainVertexFormat);
    EXPECT_EQ(grid.state.render[D3DRS_AMBIENT], 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(grid.state.world._42, 0.1f);
    EXPECT_EQ(grid.state.textures[0], nullptr);
    // The apron after it is back on the scene's ambient and an identity world.
    EXPECT_EQ(draws[5].state.render[D3DRS_AMBIENT], 0x00666666u);
    EXPECT_EQ(draws[5].state.world._42, 0.0f);
  }
  GridOverlayOn = 0;
}

TEST_F(RenderFrameTest, DebugOverlayFollowsTheWorld) {
  Start(true);
  DebugMode = 1;
  const auto draws = Frame();
  ASSERT_GT(draws.size(), kWorldPasses.size());
  for (size_t i = kWorldPasses.size(); i < draws.size(); ++i) EXPECT_EQ(Name(draws[i]), "quad");
  // With the terrain tools, the treasure type the editor buries is named too.
  ReadTreasureTypes("[TREASURE] amphora Amphora 500.0 [END]", Economy);
  EditorTreasureType = 0;
  ToolMode = 2;
  CursorCell = {-1.0f, -1.0f};  // no tile cursor
  EXPECT_GT(Frame().size(), draws.size());
  EditorTreasureType = 1;  // past the table: nothing more
  EXPECT_EQ(Frame().size(), draws.size());
  ToolMode = 0;
  EditorTreasureType = 0;
  FreeResourceTables(Economy);
  DebugMode = 0;
  EXPECT_EQ(Frame().size(), kWorldPasses.size());
}

// The dock editor's lines: the edited slot's object type by name and the two points of
// its dock entry, which follow the entry as the editor's keys move it. The font draws two
// triangles for every character but line breaks, so a line's draw names its length.
TEST_F(RenderFrameTest, TheDockEditorShowsItsObjectAndItsEntrysPoints) {
  Start(true);
  DebugMode = 1;
  const size_t overlay = Frame().size();
  TerrainObjects.TakeTypes(
      "[OBJECT_BEGIN] [OBJECT_NAME_START] Cargo crab [OBJECT_NAME_END] [MODEL_NAME] crab "
      "[DOCK_WITH] 26 1 1.5 1.2 -1.5 1.5 1.2 1.5 11 1 -1.5 1.25 1.5 0.5 1.2 2.75 -1 [END]");
  ASSERT_EQ(TerrainObjects.typeCount, 1);
  TerrainObject crab;
  crab.typeIndex = 0;
  crab.state = 1;  // a docked object's entry index
  DockEditSlot = 3;
  DockedObjectSlots[3] = &crab;
  const auto Glyphs = [](const std::string& text) {
    return static_cast<UINT>(2 * (text.size() - static_cast<size_t>(std::count(text.begin(), text.end(), '\n'))));
  };
  const auto Lines = [&] {
    const auto draws = Frame();
    std::vector<UINT> lines;
    for (size_t i = overlay; i < draws.size(); ++i) lines.push_back(draws[i].call.primitiveCount);
    return lines;
  };
  EXPECT_EQ(Lines(),
            (std::vector<UINT>{Glyphs("Cargo crab"), Glyphs("start = -1.50 1.25 1.50 \nend = 0.50 1.20 2.75")}));
  TerrainObjects.Type(0)->dockWith[1].pointA.x = 10.5f;  // as the Q key's nudges move it
  EXPECT_EQ(Lines(),
            (std::vector<UINT>{Glyphs("Cargo crab"), Glyphs("start = 10.50 1.25 1.50 \nend = 0.50 1.20 2.75")}));
  crab.state = 2;  // an entry the type does not have: the name alone
  EXPECT_EQ(Lines(), (std::vector<UINT>{Glyphs("Cargo crab")}));
  DockedObjectSlots[3] = nullptr;  // an empty slot: nothing
  EXPECT_TRUE(Lines().empty());
  DockEditSlot = 0;
  DebugMode = 0;
}

TEST_F(RenderFrameTest, AFailedBeginSceneDrawsNothing) {
  Start(true);
  ASSERT_EQ(app.device->BeginScene(), D3D_OK);  // a second BeginScene fails
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(graphics.clears.size(), 1u);
  // No EndScene was issued: the scene begun here is still open.
  EXPECT_TRUE(static_cast<gfx::DeviceCore*>(app.device)->InScene());
  app.device->EndScene();
}

class TitleScreenTest : public RenderFrameTest {
 protected:
  void StartOnTitle() {
    Start(true);
    InMainMenu = 1;
    IntroState = 2;
    musicOpensBefore = CountMedia("open track_1.wma");
  }
  int musicOpensBefore = 0;
};

TEST_F(TitleScreenTest, AClickHeldOnTheFirstFrameEndsIt) {
  StartOnTitle();
  input.QueueMouse({0, 0, 0, 1});  // the left button held
  EXPECT_TRUE(Frame(5000.0f).empty());
  EXPECT_EQ(IntroState, 3);
  EXPECT_EQ(CountMedia("open track_1.wma"), musicOpensBefore + 1);
  ASSERT_EQ(graphics.clears.size(), 2u);
  EXPECT_EQ(graphics.clears[1].color, 0xFF000000u);
  EXPECT_FLOAT_EQ(graphics.clears[1].z, 1.0f);
  EXPECT_FLOAT_EQ(TitleStartTime, 5000.0f);

  // The main-menu screens follow: stage 1 off, nothing of the world, the mouse cursor.
  EXPECT_EQ(Names(Frame(5100.0f)), (std::vector<std::string>{"cursor"}));
  DWORD op = 0;
  app.device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, DWORD(D3DTOP_DISABLE));
  EXPECT_EQ(CountMedia("open track_1.wma"), musicOpensBefore + 1);
}

// The press that ends the title is not a click on the main menu that follows when it is let
// go (under the cursor there may be the exit button); the next press and release are.
TEST_F(TitleScreenTest, ThePressThatEndsItClicksNothingWhenReleased) {
  StartOnTitle();
  input.QueueMouse({0, 0, 0, 1});
  Frame(5000.0f);
  ASSERT_EQ(IntroState, 3);
  struct Poll {
    std::uint8_t buttons;
    std::int32_t leftDown, leftClick, rightDown;
  };
  const Poll polls[] = {
      {1, 0, 0, 0},  // still held from the title
      {3, 0, 0, 0},  // the right button joins it
      {2, 0, 0, 0},  // the left let go, the right still held
      {0, 0, 0, 0},  // all released: nothing was clicked
      {1, 1, 0, 0},  // a new press
      {0, 0, 1, 0},  // and its release: a click
      {2, 0, 0, 1},  // the right button seen again
  };
  for (const Poll& p : polls) {
    input.QueueMouse({0, 0, 0, p.buttons});
    app.PollMouse();
    EXPECT_EQ(app.leftDown, p.leftDown) << int(p.buttons);
    EXPECT_EQ(app.leftClick, p.leftClick) << int(p.buttons);
    EXPECT_EQ(app.rightDown, p.rightDown) << int(p.buttons);
  }
}

TEST_F(TitleScreenTest, WithoutInputItEndsAfterNineSeconds) {
  StartOnTitle();
  for (float t : {5000.0f, 9000.0f, 14000.0f}) {
    Frame(t);
    EXPECT_EQ(IntroState, 2) << t;
  }
  EXPECT_EQ(graphics.clears.size(), 1u);
  Frame(14001.0f);
  EXPECT_EQ(IntroState, 3);
  EXPECT_EQ(CountMedia("open track_1.wma"), musicOpensBefore + 1);
  // The start time is taken once per run.
  IntroState = 2;
  Frame(14002.0f);
  EXPECT_EQ(IntroState, 3);
}

}  // namespace
