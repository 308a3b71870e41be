/*
 * Checks how terrain objects get their models and textures and how the two render passes draw
 * them, by comparing recorded draws and device states with expected values. Scene supplies model
 * and bitmap files, Types reads a type table, and Add places an object at a chosen camera
 * distance. The first fixture sets the globals the drawing depends on, such as clock, daylight and
 * view distance; the one derived from it adds a tween shader, a frame projection and an open
 * scene. A type's graphics load at its first drawing, so files and table must be in place before
 * the first load or pass.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/core/drawing_state.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "platform/gdi/gdi.h"
#include "platform/window/headless_windows.h"
#include "platform/window/window.h"
#include "tests/support/box_model.h"
#include "tests/world/world_fixture.h"

namespace {

// The vector's 16 entries must match the 4 x 4 size, one colour per pixel.
std::string Tile(std::uint32_t colour) { return Bmp24(4, 4, std::vector<std::uint32_t>(16, colour)); }

class TerrainObjectDrawTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Daylight = 1;
    CausticsOn = 1;
    // The additive parts fade to nothing at this distance, so the greys expected at 50 and 100
    // depend on it.
    EffectsViewDistance = 100.0f;
    // Far enough past 0 that a new object's animations are due to step in its first pass.
    GameClock = 10000.0f;
    // Counts add up over draws, so a test can compare the total only if it starts from 0.
    DrawnPrimitiveCount = 0;
  }
  void TearDown() override {
    // Daylight is a global that a test may have switched to night; later tests must find day
    // again.
    Daylight = 1;
    WorldFixture::TearDown();
  }
  // A type "rock": box 2 x 1 x 3 from the origin with every part, three texture variants of
  // which the second has no day picture and only the first a night one, four d frames.
  void RockFiles() {
    Scene("rock.x", BoxModel(0, 0, 0, 2, 1, 3));
    Scene("rock_a1.x", BoxModel(0, 0, 0, 1, 1, 1));
    // The second tween key is the first one raised by 0.5, so its top is at 1 + 0.5 = 1.5, higher
    // than any other part.
    Scene("rock_a2.x", BoxModel(0, 0, 0, 1, 1, 1, 0.5f));
    Scene("rock_r.x", BoxModel(0, 0, 0, 1, 1, 1));
    Scene("rock_d.x", BoxModel(0, 0, 0, 1, 1, 1));
    Scene("rock_t.x", BoxModel(0, 0, 0, 1, 1, 1));
    // The gaps matter: stone_1 is absent, so variant 1 has no picture, and stone_d_4 is absent, so
    // counting the d frames stops at 4 although stone_d_5 exists.
    for (const char* name : {"stone_0.bmp", "stone_2.bmp", "stone_0_n.bmp", "stone_d_0.bmp", "stone_d_1.bmp",
                             "stone_d_2.bmp", "stone_d_3.bmp", "stone_d_5.bmp"})
      Scene(name, Tile(0x405060));
  }
  // Sets the camera distance by hand, so near mode and fading can be tested without moving a
  // camera. The name matters too, since a named object never enters near mode; a name too long for
  // the field is cut off.
  TerrainObject* Add(int type, float distance, const char* name = "") {
    TerrainObject* o = TerrainObjects.AddInstance(type, 0, 10, 0, 10, 0, 0, 0.02f, 0, 0, 0, 0);
    o->cameraDistance = distance;
    std::snprintf(o->name, sizeof o->name, "%s", name);
    return o;
  }
  // Reads the state as it was at the moment of the draw. RenderStateOf, by contrast, shows what
  // the device is left with after the passes.
  static DWORD Render(const RecordingGraphics::Draw& d, D3DRENDERSTATETYPE s) { return d.state.render[s]; }
};

TEST_F(TerrainObjectDrawTest, ATypesGraphicsAndBoxAreLoadedOnFirstUse) {
  RockFiles();
  Scene("flat.x", BoxModel(0, 0.5f, 0, 1, 0.5f, 1));
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] rock [OBJECT_TEXTURE] stone [NO_TEXTURES] 3 "
      "[OBJECT_BEGIN] [MODEL_NAME] flat "
      "[OBJECT_BEGIN] [MODEL_NAME] nothing [NO_TEXTURES] 0 "
      "[OBJECT_BEGIN] [MODEL_NAME] sparks [USE_PARTICLES] 1 [END]");
  // Type 3 is asked for as well, to show that a type drawn as particles declines to load.
  for (int t = 0; t < 4; ++t) TerrainObjects.LoadTypeModels(t);
  const TerrainObjectType& rock = TypeAt(0);
  ASSERT_EQ(rock.graphicsLoaded, 1);
  EXPECT_TRUE(PartPresent(rock.models.main));
  EXPECT_TRUE(TweenPresent(rock.models.tween));
  EXPECT_TRUE(PartPresent(rock.models.r));
  EXPECT_TRUE(PartPresent(rock.models.t));
  EXPECT_FALSE(PartPresent(rock.models.s));
  EXPECT_EQ(rock.models.dFrameCount, 4);  // up to the first gap
  ASSERT_EQ(rock.textures.size(), 3u);
  EXPECT_NE(rock.textures[0], nullptr);
  EXPECT_EQ(rock.textures[1], nullptr);
  EXPECT_NE(rock.textures[2], nullptr);
  EXPECT_NE(rock.nightTextures[0], nullptr);
  EXPECT_EQ(rock.nightTextures[2], nullptr);
  // The box of every part: the tween's raised key reaches 1.5.
  EXPECT_FLOAT_EQ(rock.extents.x, 2.0f);
  EXPECT_FLOAT_EQ(rock.extents.y, 1.5f);
  EXPECT_FLOAT_EQ(rock.extents.z, 3.0f);
  // Half the height, 1.5 / 2, as the box starts at the origin.
  EXPECT_FLOAT_EQ(rock.centreOffset.y, 0.75f);
  // The product of the three extents: 2 x 1.5 x 3 = 9.
  EXPECT_FLOAT_EQ(rock.volume, 9.0f);
  // The model lies wholly at y = 0.5, so its height of 0 is replaced by 0.05 and the centre
  // becomes 0.5 + 0.05 / 2 = 0.525.
  EXPECT_FLOAT_EQ(TypeAt(1).extents.y, 0.05f);  // a flat model
  EXPECT_FLOAT_EQ(TypeAt(1).centreOffset.y, 0.525f);
  EXPECT_FLOAT_EQ(TypeAt(2).extents.x, 20000.0f);  // no mesh at all
  EXPECT_EQ(TypeAt(2).textures.size(), 1u);        // no variants counts as one
  EXPECT_EQ(TypeAt(3).graphicsLoaded, 0);          // drawn as particles only

  // After a new device the flat model is at least 0.1 high.
  TerrainObjects.DeleteDeviceObjects();
  // The new device has to be set between dropping the old objects and reloading. Reloading then
  // restores the types that were in use, and a null window means no progress text is needed.
  TerrainObjects.SetDevice(device);
  TerrainObjects.LoadAllTypeModels(nullptr);
  EXPECT_FLOAT_EQ(TypeAt(1).extents.y, 0.1f);
  EXPECT_TRUE(PartPresent(TypeAt(0).models.main));
}

LRESULT PlainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The percentage follows the type's position in the table, not the number of models really loaded:
// with five types, index i shows i x 100 / 4. Types that are skipped still get their line.
TEST_F(TerrainObjectDrawTest, ReloadingAfterANewDeviceShowsItsProgressForEveryType) {
  HeadlessWindows windows;
  HeadlessGdi gdi;
  SetWindowBackend(&windows);
  SetGdiBackend(&gdi);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = PlainWindowProcedure;
  windowClass.lpszClassName = "Objects";
  RegisterClassA(&windowClass);
  const HWND window =
      CreateWindowExA(0, "Objects", "Game", WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Scene("b.x", BoxModel(0, 0, 0, 1, 1, 1));
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] a [OBJECT_BEGIN] [MODEL_NAME] b [OBJECT_BEGIN] [MODEL_NAME] c "
      "[USE_PARTICLES] 1 [OBJECT_BEGIN] [MODEL_NAME] d [OBJECT_BEGIN] [MODEL_NAME] e [END]");
  // Set by hand to stand for an earlier load. Reloading goes by this flag, so type 0, whose flag
  // is 0, stays unloaded.
  TypeAt(1).graphicsLoaded = 1;  // in use before the device went
  TypeAt(2).graphicsLoaded = 1;  // drawn as particles: never loaded
  TerrainObjects.LoadAllTypeModels(window);
  ASSERT_EQ(gdi.windowTexts.size(), 5u);
  const char* percents[] = {"0", "25", "50", "75", "100"};
  for (int i = 0; i < 5; ++i) {
    const WindowText& t = gdi.windowTexts[static_cast<size_t>(i)];
    EXPECT_EQ(t.text, std::string("Loading terrain objects: ") + percents[i] + " %     ");
    EXPECT_EQ(t.x, 80);
    EXPECT_EQ(t.y, 240);
    EXPECT_EQ(t.color, RGB(100, 100, 255));
    // All texts are drawn at the same point, so the opaque background is what covers the previous
    // percentage.
    EXPECT_EQ(t.backgroundMode, OPAQUE);
  }
  EXPECT_TRUE(PartPresent(TypeAt(1).models.main));
  EXPECT_EQ(TypeAt(0).graphicsLoaded, 0);
  EXPECT_FALSE(PartPresent(TypeAt(2).models.main));
  // A table of one type shows it whole.
  TerrainObjects.FinalCleanup();
  Types("[OBJECT_BEGIN] [MODEL_NAME] a [END]");
  gdi.windowTexts.clear();
  TerrainObjects.SetDevice(device);
  TerrainObjects.LoadAllTypeModels(window);
  ASSERT_EQ(gdi.windowTexts.size(), 1u);
  // With one type the divisor, count minus one, would be 0; the expected text is 100 %.
  EXPECT_EQ(gdi.windowTexts[0].text, "Loading terrain objects: 100 %     ");
  DestroyWindow(window);
  MSG drain{};
  // Empties the message queue while the headless window backend is still installed.
  while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
  }
  // Both backends are locals of this test, so the global pointers to them are cleared before they
  // go out of scope.
  SetGdiBackend(nullptr);
  SetWindowBackend(nullptr);
}

// The drawing of one rock after the rock files are loaded, with the tween declaration.
class TerrainObjectPassTest : public TerrainObjectDrawTest {
 protected:
  void SetUp() override {
    TerrainObjectDrawTest::SetUp();
    RockFiles();
    Scene("glow_t.x", BoxModel(0, 0, 0, 1, 1, 1));
    Scene("glow_s.x", BoxModel(0, 0, 0, 1, 1, 1));
    Scene("rays_t.x", BoxModel(0, 0, 0, 1, 1, 1));
    // Type 0 is the full rock with three variants, type 1 the same model inside a building, type 2
    // has only additive t and s parts, and type 3 only a t part. The tests pick types by these
    // indices.
    Types(
        "[OBJECT_BEGIN] [MODEL_NAME] rock [OBJECT_TEXTURE] stone [NO_TEXTURES] 3 "
        "[OBJECT_BEGIN] [MODEL_NAME] rock [OBJECT_TEXTURE] stone [INSIDE_BUILDING] 1 "
        "[OBJECT_BEGIN] [MODEL_NAME] glow [OBJECT_BEGIN] [MODEL_NAME] rays [END]");
    // Streams 0 and 1 each carry the position and normal of one tween key, and stream 2 the
    // texture coordinates both keys share.
    const DWORD tweened[] = {
        D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),  D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
        D3DVSD_STREAM(1), D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3), D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3),
        D3DVSD_STREAM(2), D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2), D3DVSD_END()};
    // A null function keeps the fixed pipeline, which does the blending between the keys; only the
    // declaration is custom.
    ASSERT_EQ(device->CreateVertexShader(tweened, nullptr, &tweenShader, D3DUSAGE_SOFTWAREPROCESSING), D3D_OK);
    // A frame projection of another aspect than 4:3.
    D3DXMatrixPerspectiveFovLH(&frameProjection, 0.75f, 1.6f, 1.0f, 100.0f);
    // Near mode replaces the projection and must put this one back. With an aspect of 1.6,
    // restoring a fixed 4:3 projection would be noticed.
    device->SetTransform(D3DTS_PROJECTION, &frameProjection);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
  }
  void TearDown() override {
    // The scene opened in SetUp is closed and the shader deleted while the device still exists,
    // before the base fixture takes it down.
    device->EndScene();
    device->DeleteVertexShader(tweenShader);
    TerrainObjectDrawTest::TearDown();
  }
  // The draws of one opaque and one additive pass.
  std::vector<RecordingGraphics::Draw> Passes() {
    // Clearing first makes the result hold this call's draws alone, opaque ones before additive
    // ones. It is returned as a copy, so a later call does not change it.
    graphics.draws.clear();
    const D3DXVECTOR3 view(0, 0, 1), eye(0, 0, 0);
    TerrainObjects.Render(tweenShader, view, eye);
    TerrainObjects.RenderTransparent(tweenShader, view, eye);
    return graphics.draws;
  }
  DWORD tweenShader = 0;
  D3DXMATRIX frameProjection;
};

TEST_F(TerrainObjectPassTest, EveryPartIsDrawnAndTheAnimationsStepOncePerInterval) {
  TerrainObject* rock = Add(0, 10.0f);
  std::vector<RecordingGraphics::Draw> draws = Passes();
  // Main, rotating, tweened and d parts, then the t part.
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[2].state.vertexShader, tweenShader);
  EXPECT_EQ(Render(draws[2], D3DRS_VERTEXBLEND), static_cast<DWORD>(D3DVBF_TWEENING));
  EXPECT_EQ(draws[0].state.vertexShader, kModelVertexFormat);
  EXPECT_EQ(Render(draws[0], D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESSEQUAL));
  // A box has 12 triangles, and the five parts are one box each.
  EXPECT_EQ(DrawnPrimitiveCount, 5 * 12);
  EXPECT_EQ(rock->textureFrame, 1);  // the clock is past 100 ms since 0
  EXPECT_EQ(rock->dFrame, 1);
  EXPECT_FLOAT_EQ(rock->lastFrameTime, GameClock);

  // Steps only when more than the interval has passed, once for both passes.
  const struct {
    float advance;
    std::int32_t texture, d;
  } steps[] = {{100.0f, 1, 1}, {0.5f, 2, 1}, {400.0f, 0, 2}, {100.5f, 1, 2}};
  // Both animations last stepped at 10000. After 100 ms exactly neither moves; at 100.5 the
  // texture goes to 2; 400 later it wraps from 2 to 0, and the d frame, now 500.5 past its step,
  // goes to 2; another 100.5 moves only the texture.
  for (const auto& step : steps) {
    GameClock += step.advance;
    Passes();
    EXPECT_EQ(rock->textureFrame, step.texture) << GameClock;
    EXPECT_EQ(rock->dFrame, step.d) << GameClock;
  }
  // The second variant has no day picture: it is drawn without one.
  rock->textureFrame = 0;
  // More than the 100 ms interval, so the next pass steps from variant 0 to variant 1 before
  // drawing.
  GameClock += 101.0f;
  draws = Passes();
  EXPECT_EQ(draws[0].state.textures[0], nullptr);
  EXPECT_EQ(rock->textureFrame, 1);
  // A speed of 0 never steps.
  TypeAt(0).textureAnimationSpeed = 0.0f;
  GameClock += 100000.0f;
  Passes();
  EXPECT_EQ(rock->textureFrame, 1);
}

// Near mode needs an unnamed object outside buildings closer than 0.8 x 3 = 2.4. An object inside
// a building instead fades between 20 and 30, with a factor of 250 x (30 - 25) / 10 = 125, or
// 0x7d, at 25.
TEST_F(TerrainObjectPassTest, NearAndFadingObjectsChangeTheStatesOnlyWhileDrawn) {
  struct Case {
    const char* name;
    int type;
    float distance;
    const char* objectName;
    DWORD zFunc, srcBlend, factor;
    bool fog;
  };
  // The rock's z extent is 3: near mode below 2.4.
  const Case cases[] = {
      {"an unnamed object the camera is in", 0, 1.5f, "", D3DCMP_ALWAYS, D3DBLEND_SRCCOLOR, 0, false},
      {"a named one never", 0, 1.5f, "d4", D3DCMP_LESSEQUAL, D3DBLEND_SRCALPHA, 0, true},
      {"nor one inside a building", 1, 1.5f, "", D3DCMP_LESSEQUAL, D3DBLEND_SRCALPHA, 0, true},
      {"inside a building at 25: half the grey", 1, 25.0f, "", D3DCMP_LESSEQUAL, D3DBLEND_INVDESTCOLOR, 0x7d7d7d7du,
       false},
      {"at 30 and beyond: none", 1, 31.0f, "", D3DCMP_LESSEQUAL, D3DBLEND_INVDESTCOLOR, 0, false},
      {"at 20 ordinary blending", 1, 20.0f, "", D3DCMP_LESSEQUAL, D3DBLEND_SRCALPHA, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerrainObjects.RemoveAll();
    // Clears the factor left by the case before, so that a match can only come from this one.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0);
    Add(c.type, c.distance, c.objectName);
    const std::vector<RecordingGraphics::Draw> draws = Passes();
    ASSERT_GE(draws.size(), 4u);
    EXPECT_EQ(Render(draws[0], D3DRS_ZFUNC), c.zFunc);
    EXPECT_EQ(Render(draws[0], D3DRS_SRCBLEND), c.srcBlend);
    EXPECT_EQ(Render(draws[0], D3DRS_FOGENABLE) != 0, c.fog);
    // The factor is compared only for the fading cases, so the 0 in the other rows is not an
    // expectation.
    if (c.srcBlend == D3DBLEND_INVDESTCOLOR) {
      EXPECT_EQ(Render(draws[0], D3DRS_TEXTUREFACTOR), c.factor);
    }
    if (c.zFunc == D3DCMP_ALWAYS) {
      D3DXMATRIX nearProjection;
      // The near plane moves from 1 to 0.1, so parts closer than 1 are not clipped away. The
      // comparison is bit for bit, so the aspect must be written 1.33333f here too.
      D3DXMatrixPerspectiveFovLH(&nearProjection, 0.75f, 1.33333f, 0.1f, 15.0f);
      EXPECT_EQ(std::memcmp(&draws[0].state.projection, &nearProjection, sizeof nearProjection), 0);
    }
    // The frame's own projection comes back, whatever its aspect.
    D3DXMATRIX after;
    device->GetTransform(D3DTS_PROJECTION, &after);
    EXPECT_EQ(std::memcmp(&after, &frameProjection, sizeof after), 0);
  }
}

// The grey is 230 x (1 - distance / 100): 115 at 50, 0 at 100, and held at 0 beyond instead of
// going negative. A part faded to 0 is still submitted, so the draw count stays 2.
TEST_F(TerrainObjectPassTest, TheAdditivePartsFadeWithDistanceAndRaysShineByDayOnly) {
  const struct {
    float distance;
    DWORD grey;
  } cases[] = {{0.0f, 230}, {50.0f, 115}, {100.0f, 0}, {150.0f, 0}};
  for (const auto& c : cases) {
    TerrainObjects.RemoveAll();
    Add(2, c.distance);
    const std::vector<RecordingGraphics::Draw> draws = Passes();
    ASSERT_EQ(draws.size(), 2u);  // the t and s parts
    // The multiplication copies the grey into all four bytes: 115 is 0x73 and gives 0x73737373.
    EXPECT_EQ(Render(draws[0], D3DRS_TEXTUREFACTOR), c.grey * 0x01010101u) << c.distance;
    EXPECT_EQ(Render(draws[0], D3DRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(Render(draws[0], D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  }
  TerrainObjects.RemoveAll();
  Add(3, 10.0f);
  EXPECT_EQ(Passes().size(), 1u);
  Daylight = 0;
  EXPECT_EQ(Passes().size(), 0u);
  // The rock at night, its four opaque parts and its t part: its night texture lights
  // stage 1.
  Add(0, 10.0f);
  // At clock 10000 a step would be due, and it would lead to variant 1, which has no night
  // picture.
  TypeAt(0).textureAnimationSpeed = 0.0f;  // it stays on its first variant
  const std::vector<RecordingGraphics::Draw> draws = Passes();
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[0].state.stage[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_ADD));
  EXPECT_NE(draws[0].state.textures[1], nullptr);
  // Both passes leave the states their successors expect.
  EXPECT_EQ(RenderStateOf(device, D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(RenderStateOf(device, D3DRS_ZWRITEENABLE), 1u);
  EXPECT_EQ(RenderStateOf(device, D3DRS_FOGENABLE), 0u);
  EXPECT_EQ(StageStateOf(device, 1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(StageStateOf(device, 0, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
}

// One object has a valid type but is hidden, the other is visible but has no type; either reason
// alone keeps it out of both passes. A hidden object does not trigger the loading of its type
// either.
TEST_F(TerrainObjectPassTest, OnlyVisibleObjectsOfTypesWithPartsAreDrawn) {
  Add(0, 10.0f)->visible = 0;
  TerrainObject* untyped = Add(0, 10.0f);
  untyped->typeIndex = -1;
  EXPECT_TRUE(Passes().empty());
  EXPECT_EQ(TypeAt(0).graphicsLoaded, 0);  // nothing drawn, nothing loaded
}

}  // namespace
