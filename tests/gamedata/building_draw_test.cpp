// The building draw step and its four passes on the recording device: the frame series,
// the fade of the additive parts and the tween factor as tables; which buildings are seen
// (the view distance, the cone, the near rule, the top view); the looks of buildings that
// work, do not work or are switched off; the tween streams; construction sites stretched
// to the footprint with their own parts; a building without a part or without its anchor
// passed over; and the states each pass leaves for the next.
#include "gamedata/building_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/drawing_state.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "tests/gamedata/map_fixture.h"
#include "tests/support/box_model.h"
#include "tests/support/placed_buildings.h"

namespace {

class BuildingDrawTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    // A device of mixed vertex processing, which takes the software-processing state.
    ReleaseAndClear(device);
    D3DPRESENT_PARAMETERS params = WindowedPresentParams(nullptr, 800, 600);
    ASSERT_EQ(graphics.CreateDevice(nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, params, &device), S_OK);
    MapSize = 61;
    ASSERT_TRUE(AllocateMapGrid());
    savedViewDistance_ = EffectsViewDistance;
    EffectsViewDistance = 100.0f;
    Daylight = 1;
    TopViewActive = 0;
    InsideBuildingMode = 0;
    ObjectsHw = 1;
    DrawnPrimitiveCount = 0;
    WorldMaterial = D3DMATERIAL8{};
    WorldMaterial.Diffuse = {1, 1, 1, 0.5f};
    material.Emissive = {0.1f, 0.1f, 0.1f, 0};
    darkMaterial.Emissive = {0.1f, 0.2f, 0.1f, 0};

    // "full" has every part, two night textures, two d and three s frames; "bare" only its
    // main mesh. The first construction site has a rotating part, the second none.
    const std::string texture = Bmp24(2, 2, {0x405060, 0x506070, 0x607080, 0x708090});
    auto add = [&](const std::string& name, const std::string& contents) {
      fs.AddFile("/game/building_graphics/" + name, contents);
    };
    add("full.x", BoxModel(-2.6f, 0, -1.3f, 2.6f, 2.0f, 1.3f));  // 6 x 3
    for (const char* part : {"r", "t", "p", "d", "s"})
      add(std::string("full") + part + ".x", BoxModel(-1, 2, -1, 1, 3, 1));
    add("fulla1.x", BoxModel(-1, 0, -1, 1, 1, 1));
    add("fulla2.x", BoxModel(-1, 0, -1, 1, 1, 1, 0.5f));
    add("fulla3.x", BoxModel(-1, 0, -1, 1, 1, 1, -0.5f));
    for (const char* name : {"full.bmp", "fulln0.bmp", "fulln1.bmp", "fulld0.bmp", "fulld1.bmp", "fulls0.bmp",
                             "fulls1.bmp", "fulls2.bmp", "c0.bmp", "c0n0.bmp", "c1.bmp"})
      add(name, texture);
    add("bare.x", BoxModel(-1.3f, 0, -1.3f, 1.3f, 1.0f, 1.3f));
    add("c0.x", BoxModel(-1.5f, 0, -1.5f, 1.5f, 3.0f, 1.5f));
    add("c0r.x", BoxModel(-0.1f, 0, -0.1f, 0.1f, 2.0f, 0.1f));
    add("c1.x", BoxModel(-1.5f, 0, -1.5f, 1.5f, 3.0f, 1.5f));
    ASSERT_EQ(ReadBuildingTypes("[OBJECT_START] [MODEL_NAME] full [OBJECT_START] [MODEL_NAME] bare [END]",
                                DisasterNames{}, nullptr),
              BuildingReadResult::kComplete);
    ASSERT_EQ(LoadBuildingTypeGraphics(0, Target()), 1);
    ASSERT_EQ(LoadBuildingTypeGraphics(1, Target()), 1);
    LoadConstructionAndToolModels(held, Target());
    context.device = device;
    context.constructionModels = held.constructionModels;
    context.material = &material;
    context.darkMaterial = &darkMaterial;
    // The tweening stream layout: two positions and normals, then the texture pair.
    const DWORD tweened[] = {
        D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),  D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
        D3DVSD_STREAM(1), D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3), D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3),
        D3DVSD_STREAM(2), D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2), D3DVSD_END()};
    ASSERT_EQ(device->CreateVertexShader(tweened, nullptr, &tweenShader, D3DUSAGE_SOFTWAREPROCESSING), D3D_OK);
    context.tweenShader = tweenShader;
    context.behaviorFlags = D3DCREATE_MIXED_VERTEXPROCESSING;
    LookFrom(D3DXVECTOR3(30.0f, 10.0f, -10.0f), D3DXVECTOR3(30.0f, 9.5f, 0.0f));
    // The scene's look, as the device objects' restore leaves it.
    device->SetRenderState(D3DRS_AMBIENT, kSceneAmbientLight);
    device->SetMaterial(&WorldMaterial);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
  }
  void TearDown() override {
    device->EndScene();
    device->DeleteVertexShader(tweenShader);
    EffectsViewDistance = savedViewDistance_;
    Daylight = 1;
    TopViewActive = 0;
    InsideBuildingMode = 0;
    FreeHeldModels(held);
    FreeBuildingTypes();
    FreeMapGrid();
    MapFixture::TearDown();
  }
  void LookFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& target) {
    CameraEye = eye;
    CameraTarget = target;
    D3DXVECTOR3 view = target - eye;
    D3DXVec3Normalize(&context.view, &view);
  }
  MapCell& Place(std::int32_t type, int row, int column, int phase = 3, bool working = true, bool enabled = true) {
    MapCell* anchor = sample::PlaceBuilding({type, row, column, 0, phase, working, enabled});
    EXPECT_NE(anchor, nullptr);
    return *anchor;
  }
  // The building step of every placed building, with the type's texture set first as the
  // frame's building loop does.
  void BodySteps() {
    for (std::int32_t t = 0; t < BuildingTypeCount; ++t) {
      const BuildingType& type = *BuildingTypes[t];
      if (type.placedCount <= 0) continue;
      device->SetTexture(0, type.models.texture);
      for (std::int32_t i = 0; i < type.placedCount; ++i)
        DrawBuildingBody(context, t, type.placedPositions[i].row, type.placedPositions[i].column);
    }
  }
  std::vector<RecordingGraphics::Draw> Draws(void (*pass)(const BuildingDrawContext&)) {
    graphics.draws.clear();
    pass(context);
    return graphics.draws;
  }
  static IDirect3DVertexBuffer8* Stream(const RecordingGraphics::Draw& d, int stream) {
    return d.state.streams[stream].buffer;
  }
  // The draws that bind a part's vertices.
  static std::vector<RecordingGraphics::Draw> Of(const std::vector<RecordingGraphics::Draw>& draws,
                                                 const MeshPart& part) {
    std::vector<RecordingGraphics::Draw> out;
    for (const auto& d : draws)
      if (Stream(d, 0) == part.vertexBuffer) out.push_back(d);
    return out;
  }
  const ModelSet& Full() const { return BuildingTypes[0]->models; }
  DWORD Render(D3DRENDERSTATETYPE state) { return RenderStateOf(device, state); }
  DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE state) { return StageStateOf(device, stage, state); }
  IDirect3DBaseTexture8* TextureIn(DWORD stage) {
    IDirect3DBaseTexture8* texture = nullptr;
    device->GetTexture(stage, &texture);
    if (texture != nullptr) texture->Release();
    return texture;
  }

  HeldModels held;
  BuildingDrawContext context;
  DWORD tweenShader = 0;
  D3DMATERIAL8 material{}, darkMaterial{};

 private:
  float savedViewDistance_ = 100.0f;
};

TEST_F(BuildingDrawTest, SeriesStepByTheirIntervalAndRestAtTheFirstFrame) {
  struct Case {
    int count;
    std::int32_t frame;
    float time, clock;
    bool resting;
    std::int32_t frameAfter, drawn;
    float timeAfter;
  };
  const float night3 = NightTextureInterval(3);  // 666.7 ms
  const Case cases[] = {
      {3, 0, 0.0f, night3 - 1.0f, false, 0, 0, 0.0f},  // not yet
      {3, 0, 0.0f, night3 + 1.0f, false, 1, 1, night3 + 1.0f},
      {3, 2, 0.0f, night3 + 1.0f, false, 0, 0, night3 + 1.0f},  // wraps
      {3, 2, 0.0f, night3 + 1.0f, true, 0, 0, night3 + 1.0f},   // rests at the next step
      {3, 2, 0.0f, 10.0f, true, 2, 2, 0.0f},                    // ... not before it
      {1, 0, 0.0f, 2001.0f, false, 0, 0, 2001.0f},              // one texture: stamped every 2000 ms
      {1, 0, 0.0f, 1999.0f, false, 0, 0, 0.0f},
      {3, -7, 0.0f, 1.0f, false, -7, 2, 0.0f},    // a stored index out of range
      {0, 4, 0.0f, 9999.0f, false, 4, -1, 0.0f},  // an empty series moves nothing
  };
  for (const Case& c : cases) {
    std::int32_t frame = c.frame;
    float time = c.time;
    GameClock = c.clock;
    const float interval = NightTextureInterval(c.count > 0 ? c.count : 1);
    EXPECT_EQ(StepSeriesFrame(frame, time, c.count, interval, c.resting), c.drawn) << c.count << " " << c.clock;
    EXPECT_EQ(frame, c.frameAfter);
    EXPECT_FLOAT_EQ(time, c.timeAfter);
  }
  EXPECT_FLOAT_EQ(AnimationFrameInterval(4), 2000.0f / 4.1f);
}

TEST_F(BuildingDrawTest, AdditivePartsFadeWithDistanceAndTweensSwingByTheSine) {
  struct Fade {
    float distance, viewDistance;
    bool night;
    DWORD grey;
  };
  const Fade fades[] = {
      {0.0f, 100.0f, false, 255}, {50.0f, 100.0f, false, 127},  {50.0f, 100.0f, true, 25},
      {100.0f, 100.0f, false, 0}, {150.0f, 100.0f, false, 0},   {10.0f, 0.0f, false, 0},
      {0.0f, 0.0f, false, 0},     {50.0f, -100.0f, false, 126},  // 382: its low 8 bits
  };
  for (const Fade& f : fades)
    EXPECT_EQ(FadeFactor(f.distance, f.viewDistance, f.night), f.grey * 0x01010101u)
        << f.distance << " / " << f.viewDistance << (f.night ? " at night" : "");

  struct Tween {
    float phase;
    bool keyC, resting;
    float factor;
  };
  const Tween tweens[] = {{0.0f, false, false, 0.5f},        {1.5707964f, false, false, 1.0f},
                          {-1.5707964f, false, false, 0.0f}, {-1.5707964f, true, false, 1.0f},
                          {0.5235988f, true, false, 0.5f},   {1.0f, true, true, 0.0f},
                          {1.0f, false, true, 0.0f}};
  for (const Tween& t : tweens)
    EXPECT_NEAR(TweenFactor(t.phase, t.keyC, t.resting), t.factor, 1e-6f) << t.phase << " " << t.keyC;
}

TEST_F(BuildingDrawTest, VisibilityFollowsTheViewDistanceTheConeAndTheNearRule) {
  // One bare building with its footprint's centre at (31.5, 0, 31.5), its height 1.2.
  MapCell& cell = Place(1, 10, 10);
  const D3DXVECTOR3 centre(31.5f, 0.0f, 31.5f);
  struct Case {
    const char* what;
    D3DXVECTOR3 eye, look;  // look: the direction from the eye
    bool topView;
    int visible;
  };
  const Case cases[] = {
      {"ahead at the view distance + 2", {31.5f, 0.0f, 31.5f - 102.0f}, {0, 0, 1}, false, 1},
      {"0.01 farther", {31.5f, 0.0f, 31.5f - 102.01f}, {0, 0, 1}, false, 0},
      {"0.01 farther in the top view", {31.5f, 0.0f, 31.5f - 102.01f}, {0, 0, 1}, true, 1},
      {"behind, 13 away", {31.5f, 0.0f, 31.5f + 13.0f}, {0, 0, 1}, false, 1},
      {"behind, 15 away", {31.5f, 0.0f, 31.5f + 15.0f}, {0, 0, 1}, false, 0},
      {"behind, 15 away in the top view", {31.5f, 0.0f, 31.5f + 15.0f}, {0, 0, 1}, true, 1},
      {"beside, 30 away", {31.5f - 30.0f, 0.0f, 31.5f}, {0, 0, 1}, false, 0},
      {"20 degrees aside, 30 away", {31.5f - 10.26f, 0.0f, 31.5f - 28.19f}, {0, 0, 1}, false, 1},
  };
  for (const Case& c : cases) {
    LookFrom(c.eye, c.eye + c.look);
    TopViewActive = c.topView ? 1 : 0;
    graphics.draws.clear();
    BodySteps();
    EXPECT_EQ(cell.MAP_VIDLJIV, c.visible) << c.what;
    const D3DXVECTOR3 toCentre = centre - c.eye;
    EXPECT_FLOAT_EQ(cell.MAP_D, D3DXVec3Length(&toCentre)) << c.what;
    EXPECT_EQ(graphics.draws.size(), c.visible ? 1u : 0u) << c.what;
  }
  // The passes draw a building seen in this frame within the distance + 2, or any in the
  // top view (here the one part a bare building has none of, so a "full" one).
  TopViewActive = 0;
  MapCell& full = Place(0, 20, 20);
  auto tPass = [this] { return Of(Draws(DrawBuildingTransparentParts), Full().t).size(); };
  full.MAP_VIDLJIV = 1;
  full.MAP_D = 102.0f;
  EXPECT_EQ(tPass(), 1u);
  full.MAP_D = 102.01f;
  EXPECT_EQ(tPass(), 0u);
  TopViewActive = 1;
  full.MAP_VIDLJIV = 0;
  EXPECT_EQ(tPass(), 1u);
}

TEST_F(BuildingDrawTest, BuildingsThatDoNotWorkLookDarkerAndStandStill) {
  MapCell& working = Place(0, 10, 8);
  MapCell& idle = Place(0, 10, 10, 3, false);
  MapCell& off = Place(0, 10, 12, 3, false, false);
  for (MapCell* cell : {&working, &idle, &off}) {
    cell->MAP_VRIJEME_POMAKA = 0.0f;
    cell->MAP_FAZA_ANIMACIJE = 1.0f;
    cell->MAP_KUT_ANTENA = 1.0f;
  }
  GameClock = 100.0f;
  DrawnPrimitiveCount = 0;
  graphics.draws.clear();
  BodySteps();
  // Each building: main, p and r, in that order.
  const auto& draws = graphics.draws;
  ASSERT_EQ(draws.size(), 9u);
  struct Look {
    DWORD ambient;
    float emissiveGreen, diffuse;
  };
  const Look looks[3] = {{0x666666u, 0.0f, 1.0f}, {0x000000u, 0.1f, 0.0f}, {0x000000u, 0.2f, 0.0f}};
  for (int b = 0; b < 3; ++b) {
    for (int part = 0; part < 3; ++part) {
      const auto& d = draws[b * 3 + part];
      EXPECT_EQ(d.state.render[D3DRS_AMBIENT], looks[b].ambient) << b;
      EXPECT_FLOAT_EQ(d.state.material.Emissive.g, looks[b].emissiveGreen) << b;
      EXPECT_FLOAT_EQ(d.state.material.Diffuse.r, looks[b].diffuse) << b;
    }
    EXPECT_EQ(Stream(draws[b * 3], 0), Full().main.vertexBuffer);
    EXPECT_EQ(Stream(draws[b * 3 + 1], 0), Full().p.vertexBuffer);
    EXPECT_EQ(Stream(draws[b * 3 + 2], 0), Full().r.vertexBuffer);
  }
  EXPECT_EQ(DrawnPrimitiveCount, 9 * 12);
  // The scene's look is back after each.
  EXPECT_EQ(Render(D3DRS_AMBIENT), 0x666666u);
  D3DMATERIAL8 now{};
  device->GetMaterial(&now);
  EXPECT_FLOAT_EQ(now.Diffuse.r, 1.0f);
  // Only the working one moved on; its r part is drawn turned by its angle.
  EXPECT_FLOAT_EQ(working.MAP_FAZA_ANIMACIJE, 1.02f);
  EXPECT_FLOAT_EQ(working.MAP_KUT_ANTENA, 1.02f);
  EXPECT_FLOAT_EQ(idle.MAP_FAZA_ANIMACIJE, 1.0f);
  EXPECT_FLOAT_EQ(off.MAP_KUT_ANTENA, 1.0f);
  EXPECT_FLOAT_EQ(idle.MAP_VRIJEME_POMAKA, 100.0f);
  D3DXMATRIX turn, expected;
  D3DXMatrixRotationY(&turn, 1.02f);
  D3DXMatrixMultiply(&expected, &turn, &working.worldMatrix);
  EXPECT_NEAR(draws[2].state.world._11, expected._11, 1e-5f);
  EXPECT_NEAR(draws[2].state.world._31, expected._31, 1e-5f);
  EXPECT_NEAR(draws[2].state.world._41, expected._41, 1e-5f);

  // In the passes the resting buildings take ambient 0x222222 and a tween factor of 0.
  const auto tween = Of(Draws(DrawBuildingTweenedParts), MeshPart{Full().tween.keyA});
  const auto tweenC = Of(graphics.draws, MeshPart{Full().tween.keyC});
  ASSERT_EQ(tween.size() + tweenC.size(), 3u);
  const auto& d = graphics.draws;
  EXPECT_EQ(d[0].state.render[D3DRS_AMBIENT], 0x666666u);
  EXPECT_EQ(d[1].state.render[D3DRS_AMBIENT], 0x222222u);
  EXPECT_EQ(d[2].state.render[D3DRS_AMBIENT], 0x222222u);
  float factor = 0;
  std::memcpy(&factor, &d[1].state.render[D3DRS_TWEENFACTOR], sizeof factor);
  EXPECT_FLOAT_EQ(factor, 0.0f);
  EXPECT_FLOAT_EQ(d[2].state.material.Emissive.g, 0.2f);
}

TEST_F(BuildingDrawTest, TheTweenPassFeedsItsThreeStreamsAndSwingsThroughTheThirdKey) {
  MapCell& rising = Place(0, 10, 8);
  MapCell& falling = Place(0, 10, 12);
  rising.MAP_FAZA_ANIMACIJE = 0.5f;    // sin > 0: from key A
  falling.MAP_FAZA_ANIMACIJE = -0.5f;  // sin < 0: from key C
  BodySteps();
  const auto draws = Draws(DrawBuildingTweenedParts);
  ASSERT_EQ(draws.size(), 2u);
  const TweenSet& set = Full().tween;
  ASSERT_EQ(set.hasKeyC, 1);
  for (int i = 0; i < 2; ++i) {
    const auto& d = draws[i];
    EXPECT_EQ(Stream(d, 0), i == 0 ? set.keyA : set.keyC);
    EXPECT_EQ(d.state.streams[0].stride, 24u);
    EXPECT_EQ(Stream(d, 1), set.keyB);
    EXPECT_EQ(d.state.streams[1].stride, 24u);
    EXPECT_EQ(Stream(d, 2), set.texCoords);
    EXPECT_EQ(d.state.streams[2].stride, 8u);
    EXPECT_EQ(d.state.indices, set.indexBuffer);
    EXPECT_EQ(d.state.vertexShader, tweenShader);
    EXPECT_EQ(d.state.render[D3DRS_VERTEXBLEND], DWORD(D3DVBF_TWEENING));
    EXPECT_EQ(d.state.render[D3DRS_SOFTWAREVERTEXPROCESSING], DWORD(TRUE));
    EXPECT_EQ(d.call.numVertices, 8u);
    EXPECT_EQ(d.call.primitiveCount, 12u);
    float factor = 0;
    std::memcpy(&factor, &d.state.render[D3DRS_TWEENFACTOR], sizeof factor);
    EXPECT_NEAR(factor, std::fabs(std::sin(i == 0 ? 0.52f : -0.48f)), 1e-5f);  // |sin| after one tick
  }
}

TEST_F(BuildingDrawTest, ConstructionSitesAreStretchedToTheFootprintWithTheirOwnParts) {
  GameClock = 5000.0f;
  Daylight = 0;
  MapCell& first = Place(0, 10, 8, 0);
  MapCell& second = Place(0, 10, 12, 1);
  Place(0, 14, 8, 2);  // the third site is missing: nothing is drawn for it
  BuildingType* sites[3] = {held.constructionModels[0], held.constructionModels[1], nullptr};
  context.constructionModels = sites;
  graphics.draws.clear();
  BodySteps();
  const auto& draws = graphics.draws;
  const ModelSet& c0 = sites[0]->models;
  const ModelSet& c1 = sites[1]->models;
  // Site 0: its main and its r part (its own, although the type has one too); site 1 has
  // no r part: only its main.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(Stream(draws[0], 0), c0.main.vertexBuffer);
  EXPECT_EQ(Stream(draws[1], 0), c0.r.vertexBuffer);
  EXPECT_EQ(Stream(draws[2], 0), c1.main.vertexBuffer);
  EXPECT_EQ(draws[0].state.textures[0], c0.texture);
  EXPECT_EQ(draws[2].state.textures[0], c1.texture);
  EXPECT_EQ(TextureIn(0), Full().texture);  // the type's texture back after each
  // At night each site shows its own night texture in stage 1.
  EXPECT_EQ(draws[0].state.textures[1], c0.nightTextures[0]);
  EXPECT_EQ(draws[2].state.textures[1], nullptr);
  // Stretched to the type's footprint of 6 x 3 and its height of 3.2: scaled (2, 3.2/3, 1)
  // about the anchor's matrix.
  const float height = BuildingTypes[0]->height;
  EXPECT_NEAR(draws[0].state.world._11, 2.0f, 1e-5f);
  EXPECT_NEAR(draws[0].state.world._22, height / 3.0f, 1e-5f);
  EXPECT_NEAR(draws[0].state.world._33, 1.0f, 1e-5f);
  EXPECT_NEAR(draws[0].state.world._41, first.worldMatrix._41, 1e-5f);
  EXPECT_NEAR(draws[2].state.world._43, second.worldMatrix._43, 1e-5f);

  // The passes: a site without the pass's part passes over that building only; the
  // finished building after it is still drawn.
  Place(0, 20, 8, 3);
  BodySteps();
  const auto t = Draws(DrawBuildingTransparentParts);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(Stream(t[0], 0), Full().t.vertexBuffer);
}

TEST_F(BuildingDrawTest, ARecordWhoseCellLostItsBuildingIsPassedOver) {
  MapCell& gone = Place(0, 10, 8);
  Place(0, 10, 12);
  BodySteps();
  // The life-cycle step removed the first building from its cells, the record is still there.
  gone.MAP_OBJEKT = 0;
  gone.typeIndex = -1;
  graphics.draws.clear();
  BodySteps();
  EXPECT_EQ(graphics.draws.size(), 3u);
  for (void (*pass)(const BuildingDrawContext&) :
       {DrawBuildingTweenedParts, DrawBuildingAnimatedParts, DrawBuildingTransparentParts, DrawBuildingGlowParts})
    EXPECT_EQ(Draws(pass).size(), 1u);
}

TEST_F(BuildingDrawTest, FramePartsStepTheirFramesAndWithoutFramesShowNothing) {
  MapCell& cell = Place(0, 10, 8);
  cell.MAP_VRIJEME_REKLAME = cell.MAP_VRIJEME_REKLAME_S = 0.0f;
  GameClock = 1000.0f;
  BodySteps();
  const auto d = Draws(DrawBuildingAnimatedParts);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(cell.MAP_FAZA_REKLAME, 1);
  EXPECT_EQ(d[0].state.textures[0], Full().dFrames[1]);
  const auto s = Draws(DrawBuildingGlowParts);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(cell.MAP_FAZA_REKLAME_S, 1);
  EXPECT_EQ(s[0].state.textures[0], Full().sFrames[1]);
  EXPECT_EQ(s[0].state.render[D3DRS_TEXTUREFACTOR], FadeFactor(cell.MAP_D, 100.0f, false));

  // A d or s part whose frame files are missing: nothing to step, nothing drawn.
  ModelSet& models = BuildingTypes[0]->models;
  std::swap(models.dFrameCount, held.constructionModels[1]->models.dFrameCount);
  std::swap(models.sFrameCount, held.constructionModels[1]->models.sFrameCount);
  EXPECT_TRUE(Draws(DrawBuildingAnimatedParts).empty());
  EXPECT_TRUE(Draws(DrawBuildingGlowParts).empty());
  std::swap(models.dFrameCount, held.constructionModels[1]->models.dFrameCount);
  std::swap(models.sFrameCount, held.constructionModels[1]->models.sFrameCount);
}

TEST_F(BuildingDrawTest, EachPassLeavesTheStatesTheNextExpects) {
  Place(0, 10, 8);
  for (int night = 0; night < 2; ++night) {
    SCOPED_TRACE(night ? "night" : "day");
    Daylight = night ? 0 : 1;
    device->SetTexture(1, Full().nightTextures[0]);
    BodySteps();

    DrawBuildingTweenedParts(context);
    EXPECT_EQ(Render(D3DRS_VERTEXBLEND), DWORD(D3DVBF_DISABLE));
    EXPECT_EQ(Render(D3DRS_SOFTWAREVERTEXPROCESSING), DWORD(FALSE));  // mixed device, objects on hardware
    EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), DWORD(TRUE));
    EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    EXPECT_EQ(Render(D3DRS_ALPHATESTENABLE), DWORD(FALSE));
    EXPECT_EQ(TextureIn(0), nullptr);
    EXPECT_EQ(TextureIn(1) == nullptr, night == 1);

    DrawBuildingAnimatedParts(context);
    EXPECT_EQ(TextureIn(0), nullptr);
    EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    EXPECT_EQ(Render(D3DRS_ALPHATESTENABLE), DWORD(FALSE));

    for (void (*pass)(const BuildingDrawContext&) : {DrawBuildingTransparentParts, DrawBuildingGlowParts}) {
      device->SetTexture(1, Full().nightTextures[0]);
      const auto draws = Draws(pass);
      ASSERT_EQ(draws.size(), 1u);
      // While drawing: added, no fog, no depth writes, texture by texture factor.
      EXPECT_EQ(draws[0].state.render[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCCOLOR));
      EXPECT_EQ(draws[0].state.render[D3DRS_DESTBLEND], DWORD(D3DBLEND_ONE));
      EXPECT_EQ(draws[0].state.render[D3DRS_ZWRITEENABLE], DWORD(FALSE));
      EXPECT_EQ(draws[0].state.render[D3DRS_FOGENABLE], DWORD(FALSE));
      EXPECT_EQ(draws[0].state.stage[0][D3DTSS_COLORARG2], DWORD(D3DTA_TFACTOR));
      // After: fog, depth writes, no blending, texture by diffuse.
      EXPECT_EQ(Render(D3DRS_FOGENABLE), DWORD(TRUE));
      EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), DWORD(TRUE));
      EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
      EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));
      EXPECT_EQ(Stage(0, D3DTSS_COLORARG1), DWORD(D3DTA_TEXTURE));
      EXPECT_EQ(Stage(0, D3DTSS_COLORARG2), DWORD(D3DTA_DIFFUSE));
      EXPECT_EQ(TextureIn(0), nullptr);
      // The transparent pass takes its night texture out of stage 1 at night; the glow pass
      // sets none and leaves stage 1 alone.
      const bool cleared = pass == DrawBuildingTransparentParts && night == 1;
      EXPECT_EQ(TextureIn(1) == nullptr, cleared);
    }
  }
  // In the top view the passes leave the fog off.
  TopViewActive = 1;
  DrawBuildingGlowParts(context);
  EXPECT_EQ(Render(D3DRS_FOGENABLE), DWORD(FALSE));
  // On a device of software processing the tween pass leaves software processing on.
  context.behaviorFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  DrawBuildingTweenedParts(context);
  EXPECT_EQ(Render(D3DRS_SOFTWAREVERTEXPROCESSING), DWORD(TRUE));
}

}  // namespace
