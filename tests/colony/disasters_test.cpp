// The disasters: their definitions read (a missing file, duplicate codes, overlong words),
// launches by code with their placements and results, the strike's timeline on the game
// clock, the quake's craters and bubbles inside the map's border, two disasters due in one
// frame, the raiders' objects ending their disaster, and every code on the smallest map.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "app/core/camera_view.h"
#include "app/core/game_clock.h"
#include "app/core/options.h"
#include "colony/disasters.h"
#include "tests/colony/colony_map_fixture.h"
#include "world/effects.h"

namespace {

using namespace colony_test;

constexpr const char* kDisasterObjects =
    "[OBJECT_BEGIN] [MODEL_NAME] disaster_2 [OBJECT_TYPE] 1 [OBJECT_BEGIN] [MODEL_NAME] disaster_7 [OBJECT_TYPE] 1 "
    "[ENEMY] 1 [OBJECT_BEGIN] [MODEL_NAME] disaster_8 [OBJECT_TYPE] 1 [ENEMY] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] disaster_9 [OBJECT_BEGIN] [MODEL_NAME] disaster_10 [OBJECT_TYPE] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] disaster_11 [OBJECT_TYPE] 1 [OBJECT_BEGIN] [MODEL_NAME] disaster_13 [OBJECT_TYPE] 1 "
    "[ENEMY] 1 [OBJECT_BEGIN] [MODEL_NAME] disaster_15 [OBJECT_BEGIN] [MODEL_NAME] disaster_16 [OBJECT_TYPE] 1 "
    "[ENEMY] 1 [OBJECT_BEGIN] [MODEL_NAME] disaster_17 [OBJECT_TYPE] 1 [END]";

constexpr const char* kAllCodes =
    "[BEGIN] [DISASTER] d2 Bloom [DISASTER] d7 Raiders [DISASTER] d8 Hunters [DISASTER] d9 Quake "
    "[DISASTER] d10 Meteor [DISASTER] d11 Rockfall [DISASTER] d12 Strike [DISASTER] d13 Swarm "
    "[DISASTER] d15 Spill [DISASTER] d16 Pirates [DISASTER] d17 Burrower [DISASTER] d3 Unknown [END]";

class DisastersTest : public ColonyMapFixture {
 protected:
  void SetUp() override {
    ColonyMapFixture::SetUp();
    TerrainObjects.FinalCleanup();
    TerrainObjects.TakeTypes(std::string(kWorldTypes).substr(0, std::string(kWorldTypes).size() - 5) + " " +
                             kDisasterObjects);
    GameClock = 100000.0f;
    Disasters.Take(kAllCodes);
  }
  int Running() const {
    int n = 0;
    for (const ActiveDisaster* d = Disasters.Head(); d != nullptr; d = d->next) ++n;
    return n;
  }
  int EventsOf(std::int32_t type) const {
    int n = 0;
    for (const ScriptNode* e = GameEvents.Events(); e != nullptr; e = e->next) n += e->type == type ? 1 : 0;
    return n;
  }
};

TEST_F(DisastersTest, TheDefinitionsAreReadWithTheirLimits) {
  EXPECT_EQ(Disasters.TypeCount(), 12);
  EXPECT_STREQ(Disasters.Type(3)->code, "d9");
  EXPECT_STREQ(Disasters.Type(3)->name, "Quake");
  EXPECT_FLOAT_EQ(Disasters.Type(3)->duration, 16000.0f);
  // A missing file leaves no types.
  Disasters.Load();
  EXPECT_EQ(Disasters.TypeCount(), 0);
  // Overlong words are left empty; a file without "[END]" ends with the text.
  Disasters.Take("[DISASTER] " + std::string(40, 'd') + " " + std::string(200, 'n') + " [DISASTER] d9");
  ASSERT_EQ(Disasters.TypeCount(), 2);
  EXPECT_STREQ(Disasters.Type(0)->code, "");
  EXPECT_STREQ(Disasters.Type(0)->name, "");
  EXPECT_STREQ(Disasters.Type(1)->code, "d9");
  // Of two types with one code only the first starts, each time it is launched.
  Disasters.Take("[DISASTER] d9 First [DISASTER] d9 Second [END]");
  EXPECT_EQ(Disasters.Launch("d9"), 1);
  EXPECT_EQ(Disasters.Launch("d9"), 1);
  EXPECT_EQ(Running(), 2);
  for (const ActiveDisaster* d = Disasters.Head(); d != nullptr; d = d->next) EXPECT_EQ(d->typeIndex, 0);
  const struct {
    const char* code;
    std::int32_t number;
  } numbers[] = {{"d9", 9}, {"d17", 17}, {"d12345", 1234}, {"x9", -1}, {"d", -1}, {"", -1}};
  for (const auto& c : numbers) EXPECT_EQ(DisasterNumber(c.code), c.number) << c.code;
}

TEST_F(DisastersTest, LaunchesStartWhatTheirCodeSaysOrNothing) {
  const struct {
    const char* code;
    std::int32_t result;
    float duration;
    std::int32_t expires;
    bool object;
  } cases[] = {
      {"d9", 1, 16000.0f, 1, true},  {"d10", 1, 1000.0f, 0, true},  {"d11", 1, 35000.0f, 1, true},
      {"d17", 1, 16000.0f, 1, true}, {"d2", 1, 20000.0f, 1, true},  {"d15", 1, 20000.0f, 1, true},
      {"d7", 1, 30000.0f, 0, true},  {"d16", 1, 30000.0f, 0, true}, {"d12", 0, 0.0f, 0, false},
      {"d3", 0, 0.0f, 0, false},     {"d99", 0, 0.0f, 0, false},    {"D9", 0, 0.0f, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Disasters.ClearActive();
    EXPECT_EQ(Disasters.Launch(c.code), c.result);
    if (c.result == 0) {
      EXPECT_EQ(Disasters.Head(), nullptr);
      continue;
    }
    const ActiveDisaster& d = *Disasters.Head();
    EXPECT_FLOAT_EQ(d.duration, c.duration);
    EXPECT_EQ(d.expires, c.expires);
    EXPECT_EQ(d.objectKey >= 0, c.object);
    EXPECT_FLOAT_EQ(d.startTime, GameClock);
    EXPECT_GE(d.position.x, 0.0f);
    EXPECT_LE(d.position.x, 3.0f * static_cast<float>(MapSize));
  }
  // The rockfall brings 25 more rocks; a bloom lowers the base ratings.
  Disasters.ClearActive();
  const int rocks = Objects("disaster_11");
  Disasters.Launch("d11");
  EXPECT_EQ(Objects("disaster_11"), rocks + 26);
  ColonyState.baseStats[kAttraction] = 0.0f;
  Disasters.Launch("d2");
  EXPECT_FLOAT_EQ(ColonyState.baseStats[kAttraction], -6.0f);
  // The raiders' object flies in from the map's edge towards its destination.
  Disasters.Launch("d7");
  const TerrainObject* raider = TerrainObjects.FindById(Disasters.Head()->objectKey);
  ASSERT_NE(raider, nullptr);
  EXPECT_EQ(raider->state, 21);
  EXPECT_FLOAT_EQ(raider->position.z, -50.0f);
  // Ending a disaster removes its object.
  Disasters.ClearActive();
  EXPECT_EQ(Objects("disaster_11"), rocks + 25);
  EXPECT_EQ(Objects("disaster_7"), 0);
}

TEST_F(DisastersTest, AStrikeDestroysItsBuildingBetweenFiveAndEightSecondsAndEnds) {
  Build(kGen, 6, 6);
  const float start = GameClock;
  ASSERT_EQ(Disasters.Launch("d12"), 1);
  EXPECT_FLOAT_EQ(Disasters.Head()->position.x, 18.0f);
  const struct {
    float at;
    bool standing;
    int events;
  } timeline[] = {{4999.0f, true, 0}, {5000.0f, true, 0}, {5001.0f, false, 0}, {5031.0f, false, 1}};
  for (const auto& t : timeline) {
    GameClock = start + t.at;
    Disasters.Update(terrain.terrainVertices);
    EXPECT_EQ(Cell(6, 6).typeIndex >= 0, t.standing) << t.at;
    EXPECT_EQ(EventsOf(kTriggerAfterDisaster), t.events) << t.at;
  }
  const ScriptNode* ended = GameEvents.Events();
  while (ended != nullptr && ended->type != kTriggerAfterDisaster) ended = ended->next;
  ASSERT_NE(ended, nullptr);
  EXPECT_STREQ(ended->a, "d12");
  EXPECT_EQ(Disasters.Head(), nullptr);
  // A strike that a long frame carries past the window strikes late, once, and ends.
  Build(kGen, 6, 6);
  ASSERT_EQ(Disasters.Launch("d12"), 1);
  GameClock += 9000.0f;
  Disasters.Update(terrain.terrainVertices);
  EXPECT_LT(Cell(6, 6).typeIndex, 0);
  Build(kGen, 6, 6);
  GameClock += 1.0f;
  Disasters.Update(terrain.terrainVertices);
  EXPECT_GE(Cell(6, 6).typeIndex, 0);
  EXPECT_EQ(Disasters.Head(), nullptr);
}

TEST_F(DisastersTest, TwoDisastersDueInOneFrameEndInTwoFrames) {
  Disasters.Launch("d2");
  Disasters.Launch("d15");
  GameEvents.Clear();
  GameClock += 20001.0f;
  Disasters.Update(terrain.terrainVertices);
  EXPECT_EQ(Running(), 1);
  EXPECT_EQ(EventsOf(kTriggerAfterDisaster), 1);
  Disasters.Update(terrain.terrainVertices);
  EXPECT_EQ(Running(), 0);
  EXPECT_EQ(EventsOf(kTriggerAfterDisaster), 2);
  // A disaster that does not expire runs on until its object ends it.
  Disasters.Launch("d16");
  const std::int32_t key = Disasters.Head()->objectKey;
  GameClock += 60000.0f;
  Disasters.Update(terrain.terrainVertices);
  EXPECT_EQ(Running(), 1);
  Disasters.SetExpiresByObject(1, key);
  Disasters.Update(terrain.terrainVertices);
  EXPECT_EQ(Running(), 0);
}

TEST_F(DisastersTest, CratersStayInsideTheMapsBorder) {
  const struct {
    std::int32_t row, column;
    std::int32_t made;
  } cells[] = {{1, 10, 0}, {2, 10, 1}, {18, 10, 1}, {19, 10, 0}, {10, 1, 0}, {10, 18, 1}, {-5, 10, 0}, {10, 400, 0}};
  for (const auto& c : cells) {
    const std::int32_t made = Disasters.MakeCrater(terrain.terrainVertices, c.row, c.column, 0, -1.0f);
    EXPECT_EQ(made, c.made) << c.row << "," << c.column;
  }
  // The four modes lower their corner by depth x 1.6; the buildings around go.
  Flatten(3);
  Build(kGen, 9, 9);
  const std::int32_t stride = MapSize + 1;
  const float level = 3.0f * 1.6f;
  ASSERT_EQ(Disasters.MakeCrater(terrain.terrainVertices, 10, 10, 3, -2.0f), 1);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[11 * stride + 11].y, level - 3.2f);
  EXPECT_FLOAT_EQ(terrain.terrainVertices[10 * stride + 10].y, level);
  EXPECT_LT(Cell(9, 9).typeIndex, 0);
  // A wandering quake for a minute on a map of 30 craters only cells 2 .. 27.
  MapSize = 30;
  NewMap();
  Flatten(3);
  random = platform::ScriptedRandom({7, 11, 13, 2, 5, 29, 31, 97, 3, 44});
  ASSERT_EQ(Disasters.Launch("d9"), 1);
  for (int i = 0; i < 300; ++i) {
    GameClock += 201.0f;
    Disasters.Head()->startTime = GameClock;  // keeps it running
    Disasters.Update(terrain.terrainVertices);
  }
  const std::int32_t stride30 = MapSize + 1;
  for (std::int32_t r = 0; r <= MapSize; ++r)
    for (std::int32_t c = 0; c <= MapSize; ++c) {
      const bool inside = r >= 2 && r <= MapSize - 3 && c >= 2 && c <= MapSize - 3;
      if (!inside) {
        EXPECT_FLOAT_EQ(terrain.terrainVertices[r * stride30 + c].y, level) << r << "," << c;
      }
    }
  // Bubbles rise from the second crater of a step only when it is made: none at the border.
  Effects.FreeAll();
  Effects.device = device;
  random = platform::ScriptedRandom({50});  // each step a cell east and one south, no jump
  ActiveDisaster* quake = Disasters.Head();
  const struct {
    float x, z;
    int bubbles;
  } moves[] = {{0.0f, 30.0f, 0}, {27.0f, 30.0f, 1}, {27.0f, 3.0f, 0}};  // the last: only the first made
  for (const auto& step : moves) {
    quake->position = D3DXVECTOR3(step.x, 2.0f, step.z);
    GameClock += 201.0f;
    quake->startTime = GameClock;
    Disasters.Update(terrain.terrainVertices);
    int bubbles = 0;
    for (const ParticleSystem* p = Effects.particleSystems; p != nullptr; p = p->next)
      if (p->kind == kEffectBubbleColumn) {
        ++bubbles;
        EXPECT_EQ(p->origin, D3DXVECTOR3(30.0f, -13.0f, step.z + 3.0f));
        EXPECT_EQ(p->count, 25);  // 50 mod 20 + 15
      }
    EXPECT_EQ(bubbles, step.bubbles) << step.x << "," << step.z;
    Effects.FreeAll();
  }
  Effects.Anchor().ReleaseTextures();  // the particle textures' cache emptied
  Effects.FreeAll();
  Effects = WorldEffects{};
}

// The quake's camera looks 25 units down on its ground: from (x, 29.8, z - 20) at a point
// 4.8 up over the base level or below it, lifted with the ground where that stands higher.
TEST_F(DisastersTest, TheQuakesCameraStaysAboveHighGround) {
  const std::int32_t lock = CameraLock;
  CameraLock = 1;
  const struct {
    int level;
    float targetY, eyeY;
  } cases[] = {{0, 4.8f, 29.8f}, {3, 4.8f, 29.8f}, {12, 19.2f, 44.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Flatten(c.level);
    Disasters.ClearActive();
    ASSERT_EQ(Disasters.Launch("d9"), 1);
    const D3DXVECTOR3 p = Disasters.Head()->position;
    EXPECT_FLOAT_EQ(CameraTarget.x, p.x);
    EXPECT_FLOAT_EQ(CameraTarget.y, c.targetY);
    EXPECT_FLOAT_EQ(CameraTarget.z, p.z);
    EXPECT_EQ(CameraEye, D3DXVECTOR3(p.x, c.eyeY, p.z - 20.0f));
  }
  Disasters.ClearActive();
  CameraLock = lock;
}

TEST_F(DisastersTest, EveryCodeRunsOnTheSmallestMap) {
  MapSize = 11;
  NewMap();
  Flatten(3);
  Build(kGen, 5, 5);
  // The strike first, while its building stands (the others may crater it).
  for (const char* code : {"d12", "d2", "d7", "d8", "d9", "d10", "d11", "d13", "d15", "d16", "d17"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Disasters.Launch(code), 1);
    for (int i = 0; i < 50; ++i) {
      GameClock += 100.0f;
      Disasters.Update(terrain.terrainVertices);
      TerrainObjects.UpdateAllLists(device);
    }
    for (const ActiveDisaster* d = Disasters.Head(); d != nullptr; d = d->next)
      EXPECT_TRUE(std::isfinite(d->position.x) && std::isfinite(d->position.y) && std::isfinite(d->position.z));
  }
  Disasters.ClearActive();
}

TEST_F(DisastersTest, TheDemosDisastersAllStartAndNameTheBuildingsModifiers) {
  std::ifstream file(std::string(BRINEMOOR_CONTENT_DATA) + "/disasters.inf");
  std::stringstream text;
  text << file.rdbuf();
  Disasters.Take(text.str());
  ASSERT_EQ(Disasters.TypeCount(), 11);
  Build(kGen, 6, 6);
  bool seaquake = false, breach = false;
  for (std::int32_t i = 0; i < Disasters.TypeCount(); ++i) {
    const DisasterType& type = *Disasters.Type(i);
    seaquake = seaquake || std::string(type.name) == "Seaquake";
    breach = breach || std::string(type.name) == "Hull_breach";
    Disasters.ClearActive();
    EXPECT_EQ(Disasters.Launch(type.code), 1) << type.code;
  }
  EXPECT_TRUE(seaquake);
  EXPECT_TRUE(breach);
}

}  // namespace
