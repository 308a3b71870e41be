#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/core/sound_manager.h"
#include "common/tokens.h"
#include "tests/support/played_sounds.h"
#include "tests/world/world_fixture.h"

namespace {

// Scenery 0, a mover 1, an enemy 2, a worker inside buildings with a looping sound 3, a
// vent with a looping sound 4, treasure whose sound is the placeholder "sound" 5, a lit
// mover 6, a disabled type 7, a disaster object 8.
constexpr const char* kSaveTypes =
    "[OBJECT_BEGIN] [MODEL_NAME] kelp "
    "[OBJECT_BEGIN] [MODEL_NAME] fish [OBJECT_TYPE] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] raider [OBJECT_TYPE] 1 [ENEMY] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] worker [INSIDE_BUILDING] 1 [LOOP_SOUND] 1 [SOUND_NAME] hum "
    "[OBJECT_BEGIN] [MODEL_NAME] vent [LOOP_SOUND] 1 [SOUND_NAME] hum "
    "[OBJECT_BEGIN] [MODEL_NAME] treasure [LOOP_SOUND] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] lamp [OBJECT_TYPE] 1 [ACTIVE_LIGHT] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] gone [DISABLE] 1 "
    "[OBJECT_BEGIN] [MODEL_NAME] disaster_7 [OBJECT_TYPE] 1 [END]";

// A block of the section as the writer puts it, inside the text around it.
constexpr const char* kBlock =
    "\n[TERRAIN_OBJECT]\n"
    "[T_O_P0] 42 1\n"
    "[T_O_P1] 10.25 1.50 -3.12\n"
    "[T_O_P2] 3 0.50 100.00\n"
    "[T_O_P3] 0.02 0.00 -0.01\n"
    "[T_O_P4] 1.00 2.00 3.00\n"
    "[T_O_P5] -1.50 0.00 2.25\n"
    "[T_O_P6] 0.500 -0.125 1.000\n"
    "[T_O_P7] 18 23\n"
    "[T_O_P8] d7\n"
    "[T_O_P9] 4.500 0.000 0.333\n"
    "[T_O_P10] 12.35 3.12\n"
    "[T_O_P11] 7 -2\n"
    "[T_O_P12] fish\n"
    "[T_O_P13] 1\n"
    "[T_O_P14] 40.000000 7.500000 1 0 12000.500000 99 -1 17\n"
    "[T_O_P15] 3 2\n"
    "\n[TERRAIN_OBJECT_END]\n";

bool Finite(const TerrainObject& o) {
  for (const D3DXVECTOR3& v : {o.position, o.moveVector, o.pointA, o.pointB, o.targetPoint})
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(o.matrix.m[r][c])) return false;
  return std::isfinite(o.tilt) && std::isfinite(o.heading) && std::isfinite(o.altitude);
}

class SaveSectionTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Types(kSaveTypes);
  }
  static std::string Save() {
    std::string out;
    TerrainObjects.SaveInstances(out);
    return out;
  }
  // Every block of a text read as the save-file reader reads them: each "[TERRAIN_OBJECT]"
  // hands the rest to the block reader; what each block made, in order.
  static std::vector<TerrainObject*> Load(const std::string& text) {
    TokenReader in(text);
    std::vector<TerrainObject*> made;
    std::string token;
    while (in.Next(token))
      if (token == "[TERRAIN_OBJECT]") made.push_back(TerrainObjects.LoadInstance(in));
    return made;
  }
  // The lists emptied and the counters a fresh load starts from.
  void Empty() {
    TerrainObjects.RemoveAll();
    NextLightIndex = FirstLightIndex;
  }
  static TerrainObject* Add(int type, float x, float z) {
    return TerrainObjects.AddInstance(type, 0.0f, x, 0.0f, z, 0.0f, 0.0f, 0.02f, 0, 0, 0.0f, 0);
  }
  static std::vector<TerrainObject*> All() {
    std::vector<TerrainObject*> out;
    for (int list = 0; list < kTerrainObjectLists; ++list)
      for (TerrainObject* o = TerrainObjects.Head(list); o != nullptr; o = o->next) out.push_back(o);
    return out;
  }
};

TEST_F(SaveSectionTest, TheTextIsTheFormatsOwn) {
  // No objects: the leading line break and one after each list.
  EXPECT_EQ(Save(), "\n\n\n\n\n");
  // One object, its fields set to show each line's precision and rounding.
  TerrainObject* o = Add(1, 10.25f, -3.125f);
  ASSERT_NE(o, nullptr);
  o->id = 42;
  o->position.y = 1.5f;
  o->state = 3;
  o->altitude = 0.5f;
  o->moveVector = D3DXVECTOR3(0.02f, 0.0f, -0.015f);
  o->pointB = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
  o->pointA = D3DXVECTOR3(-1.5f, 0.0f, 2.25f);
  o->animPhase = 0.5f;
  o->tilt = -0.125f;
  o->heading = 1.0f;
  o->gridRow = 18;
  o->gridColumn = 23;
  std::strcpy(o->name, "d7");
  o->targetPoint = D3DXVECTOR3(4.5f, 0.0f, 1.0f / 3.0f);
  o->cameraDistance = 12.345f;
  o->tweenPhase = 3.125f;
  o->dockBuildingTypeId = 7;
  o->callerValue = -2;
  o->dockEntry = 1;
  o->damage = 40.0f;
  o->hitPoints = 7.5f;
  o->takenMark = 1;
  o->targetLocked = 0;
  o->markTime = 12000.5f;
  o->source = 99;
  o->lightIndex = -1;
  o->targetId = 17;
  o->ammunition = 3;
  o->childrenLeft = 2;
  EXPECT_EQ(Save(), std::string("\n\n\n") + kBlock + "\n\n");
}

TEST_F(SaveSectionTest, EveryWrittenFieldComesBackAndObjectsInsideBuildingsAreNotWritten) {
  PlayedSounds sounds{fs, {"hum.wav", "sound.wav"}};
  TerrainObject* kelp = Add(0, 30.0f, 30.0f);
  TerrainObject* fish = Add(1, 40.5f, 20.25f);
  fish->pointA = D3DXVECTOR3(1.25f, 2.5f, -3.75f);
  fish->pointB = D3DXVECTOR3(-4.0f, 5.5f, 6.25f);
  fish->targetPoint = D3DXVECTOR3(7.125f, 8.0f, 9.5f);
  fish->tilt = 0.25f;
  fish->heading = -2.5f;
  fish->state = 12;
  fish->dockBuildingTypeId = 4;
  fish->dockEntry = 2;
  fish->callerValue = 5;
  fish->cameraDistance = 33.5f;
  fish->tweenPhase = 1.75f;
  TerrainObject* raider = Add(2, 50.0f, 10.0f);
  raider->damage = 40.0f;
  raider->hitPoints = 3.5f;
  raider->takenMark = 1;
  raider->targetLocked = 1;
  raider->markTime = 9000.25f;
  raider->source = 77;
  raider->targetId = fish->id;
  raider->ammunition = 4;
  raider->childrenLeft = 1;
  EnemyCount = 1;
  Add(3, 12.0f, 12.0f);  // inside a building: comes back with its building
  TerrainObject* vent = Add(4, 15.0f, 45.0f);
  Add(5, 18.0f, 48.0f);
  TerrainObject* lamp = Add(6, 21.0f, 51.0f);
  ASSERT_EQ(TerrainObjects.SpawnDisasterObject(24.0f, 9.0f, 54.0f, 7), nextId);
  TerrainObject* disaster = TerrainObjects.FindById(nextId);
  ASSERT_NE(lamp, nullptr);
  ASSERT_EQ(lamp->lightIndex, 10);
  const std::string saved = Save();
  const std::int32_t highest = nextId;
  std::set<std::int32_t> ids;
  for (const TerrainObject* o : All())
    if (o->typeIndex != 3) ids.insert(o->id);
  const std::int32_t ventId = vent->id, lampId = lamp->id, disasterId = disaster->id;
  const int disasterRow = disaster->gridRow;
  ASSERT_NE(kelp, nullptr);

  Empty();
  nextId = 0;
  const std::vector<TerrainObject*> made = Load(saved);
  ASSERT_EQ(made.size(), 7u);
  for (const TerrainObject* o : made) ASSERT_NE(o, nullptr);
  EXPECT_EQ(Save(), saved);
  EXPECT_EQ(ListLength(0), 3);
  EXPECT_EQ(ListLength(1), 0);
  EXPECT_EQ(ListLength(2), 3);
  EXPECT_EQ(ListLength(3), 1);
  EXPECT_EQ(EnemyCount, 1);
  std::set<std::int32_t> loadedIds;
  for (const TerrainObject* o : All()) {
    loadedIds.insert(o->id);
    EXPECT_TRUE(Finite(*o));
  }
  EXPECT_EQ(loadedIds, ids);
  // The disaster object keeps its name and, being named, stays out of the grid.
  TerrainObject* d = TerrainObjects.FindById(disasterId);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "d7");
  EXPECT_EQ(d->gridRow, disasterRow);
  for (int r = 0; r < TerrainObjectManager::kGridSize; ++r)
    for (int c = 0; c < TerrainObjectManager::kGridSize; ++c) ASSERT_NE(TerrainObjects.GridSlot(r, c), d);
  // The lamp keeps its light, and the next lit object gets a light of its own.
  EXPECT_EQ(TerrainObjects.FindById(lampId)->lightIndex, 10);
  EXPECT_EQ(NextLightIndex, 11);

  // New objects are numbered above every loaded one; only the vent's sound loops again.
  TerrainObjects.ResetIdCounter();
  EXPECT_GT(NextTerrainObjectId(), highest);
  GameSoundManager->DeleteAll();
  TerrainObjects.RestartLoopSounds();
  std::vector<std::pair<std::string, std::int32_t>> playing;
  for (const Sound* s = GameSoundManager->head; s != nullptr; s = s->next) {
    EXPECT_EQ(s->loop, 1);
    playing.emplace_back(s->name, s->id);
  }
  EXPECT_EQ(playing, (std::vector<std::pair<std::string, std::int32_t>>{{"hum.wav", ventId}}));
}

}  // namespace
