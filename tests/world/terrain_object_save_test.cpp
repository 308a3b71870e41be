/*
 * Checks that terrain objects survive being written as text and read back, and that short, odd or
 * extreme blocks leave the object lists, ids and lights in order. kBlock is the reference text:
 * one test sets an object's fields and expects exactly this block, and others load it whole,
 * reordered, cut short or with lines exchanged. Save asks TerrainObjects for the text, while Load
 * walks a text with one TokenReader and hands it to LoadInstance at each opening token. The object
 * lists and the id and light counters are shared state, so a test that needs a clean start in its
 * middle calls Empty first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/core/sound_manager.h"
#include "common/tokens.h"
#include "tests/support/played_sounds.h"
#include "tests/world/save_section_types.h"
#include "tests/world/world_fixture.h"

namespace {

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

// False as soon as one checked component is infinite or not a number. It covers the five vectors,
// the whole matrix, tilt, heading and altitude, but not the phases or the camera distance.
bool Finite(const TerrainObject& o) {
  for (const D3DXVECTOR3& v : {o.position, o.moveVector, o.pointA, o.pointB, o.targetPoint})
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(o.matrix.m[r][c])) return false;
  return std::isfinite(o.tilt) && std::isfinite(o.heading) && std::isfinite(o.altitude);
}

// Holds the helpers for saving, loading and listing objects. They work on the global
// TerrainObjects, so pointers they return are good only until the object is removed.
class SaveSectionTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The type numbers in the tests and in the blocks' first line, such as 1 for the fish and 6
    // for the lamp, are rows of this table. It must be in place before an object is added or
    // loaded.
    Types(kSaveSectionTypes);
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
    // The loop and LoadInstance share one reader, so each pass goes on where the last block's
    // reading stopped. A null result is stored too, which keeps an index in the result equal to
    // the block's place in the text.
    while (in.Next(token))
      if (token == "[TERRAIN_OBJECT]") made.push_back(TerrainObjects.LoadInstance(in));
    return made;
  }
  // The lists emptied and the counters a fresh load starts from.
  void Empty() {
    TerrainObjects.RemoveAll();
    // Without this a lamp loaded after Empty would be numbered on from the removed ones, and the
    // tests that expect light 10 for the first lamp would fail. The id counter is not set here; a
    // test that needs it at zero sets it itself.
    NextLightIndex = FirstLightIndex;
  }
  static TerrainObject* Add(int type, float x, float z) {
    return TerrainObjects.AddInstance(type, 0.0f, x, 0.0f, z, 0.0f, 0.0f, 0.02f, 0, 0, 0.0f, 0);
  }
  // Goes through the lists in number order and each from its head, so it also returns objects
  // inside buildings, which the saved text leaves out.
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
  // The values are picked to show rounding. The z of -3.125 lies exactly between two results and
  // prints as -3.12, as does the tweenPhase of 3.125 as 3.12. The float nearest 12.345 is slightly
  // above it and prints as 12.35, and the one for -0.015 is slightly nearer zero and prints as
  // -0.01.
  o->position.y = 1.5f;
  o->state = 3;
  o->altitude = 0.5f;
  o->moveVector = D3DXVECTOR3(0.02f, 0.0f, -0.015f);
  // The order in the text is B before A: pointB is written on the T_O_P4 line and pointA on
  // T_O_P5. Exchanging them in the writer or the reader alone would swap an object's two ends.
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
  // The fish is in list 2, so three line breaks come before its block: the leading one and those
  // closing the empty lists 0 and 1. The two after it close lists 2 and 3.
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
  // A reference to another object is saved as its id, so it holds after the load only if the fish
  // comes back under the same id.
  raider->targetId = fish->id;
  raider->ammunition = 4;
  raider->childrenLeft = 1;
  EnemyCount = 1;
  Add(3, 12.0f, 12.0f);  // inside a building: comes back with its building
  TerrainObject* vent = Add(4, 15.0f, 45.0f);
  Add(5, 18.0f, 48.0f);
  TerrainObject* lamp = Add(6, 21.0f, 51.0f);
  // gtest takes nextId by reference and compares after the call has run, so this checks that the
  // returned id is the one just given out, which the next line then looks up.
  ASSERT_EQ(TerrainObjects.SpawnDisasterObject(24.0f, 9.0f, 54.0f, 7), nextId);
  TerrainObject* disaster = TerrainObjects.FindById(nextId);
  ASSERT_NE(lamp, nullptr);
  ASSERT_EQ(lamp->lightIndex, 10);
  const std::string saved = Save();
  const std::int32_t highest = nextId;
  std::set<std::int32_t> ids;
  // Type 3 is the object inside a building. Leaving it out makes this the exact set of ids the
  // text must bring back: seven of the eight objects added.
  for (const TerrainObject* o : All())
    if (o->typeIndex != 3) ids.insert(o->id);
  // Copied as plain values now, because the pointers must not be used once Empty has removed their
  // objects.
  const std::int32_t ventId = vent->id, lampId = lamp->id, disasterId = disaster->id;
  const int disasterRow = disaster->gridRow;
  ASSERT_NE(kelp, nullptr);

  Empty();
  // Starting from zero makes the later check on NextTerrainObjectId meaningful: the counter can
  // pass the highest saved id only by way of the loaded objects, not by a value left from before.
  nextId = 0;
  const std::vector<TerrainObject*> made = Load(saved);
  ASSERT_EQ(made.size(), 7u);
  for (const TerrainObject* o : made) ASSERT_NE(o, nullptr);
  // Saving again compares every written field at once, and the order of the objects within their
  // lists as well. It proves equality only to the digits the text keeps.
  EXPECT_EQ(Save(), saved);
  EXPECT_EQ(ListLength(0), 3);
  EXPECT_EQ(ListLength(1), 0);
  EXPECT_EQ(ListLength(2), 3);
  EXPECT_EQ(ListLength(3), 1);
  // The raider must be counted once when it is loaded, neither left out nor added twice.
  EXPECT_EQ(EnemyCount, 1);
  std::set<std::int32_t> loadedIds;
  for (const TerrainObject* o : All()) {
    loadedIds.insert(o->id);
    EXPECT_EQ(o->owner, o->id);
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
  // Clears whatever is already in the sound list, so that what follows holds only sounds started
  // by RestartLoopSounds.
  GameSoundManager->DeleteAll();
  TerrainObjects.RestartLoopSounds();
  std::vector<std::pair<std::string, std::int32_t>> playing;
  for (const Sound* s = GameSoundManager->head; s != nullptr; s = s->next) {
    EXPECT_EQ(s->loop, 1);
    playing.emplace_back(s->name, s->id);
  }
  // Each sound carries the id of the object it belongs to. Exactly one entry is expected, so a
  // sound.wav here, or a second hum.wav, would fail the test.
  EXPECT_EQ(playing, (std::vector<std::pair<std::string, std::int32_t>>{{"hum.wav", ventId}}));
}

// The keyed lines of the writer's block, each with its line break.
std::vector<std::string> BlockLines() {
  std::vector<std::string> lines;
  const std::string block = kBlock;
  // The closing token is searched with the line break before it, which is the blank line's own. So
  // last falls just behind the T_O_P15 line's break, and the loop ends with that line complete and
  // no empty line added.
  const size_t first = block.find("[T_O_P0]"), last = block.find("\n[TERRAIN_OBJECT_END]");
  for (size_t at = first; at < last;) {
    const size_t end = block.find('\n', at) + 1;
    lines.push_back(block.substr(at, end - at));
    at = end;
  }
  return lines;
}

// A block of the given lines.
std::string Block(const std::string& lines) { return "\n[TERRAIN_OBJECT]\n" + lines + "\n[TERRAIN_OBJECT_END]\n"; }

TEST_F(SaveSectionTest, ABlockIsReadWithItsKeysInAnyOrderAndUnknownTokensSkipped) {
  for (const bool reordered : {false, true}) {
    SCOPED_TRACE(reordered);
    Empty();
    std::string text = kBlock;
    if (reordered) {
      std::vector<std::string> lines = BlockLines();
      std::string body = "[UNKNOWN_KEY] 5 junk\n";
      // Reversed, the T_O_P0 line with id and type comes last, after all the fields and the model
      // name. The reader therefore cannot rely on knowing the type while it reads the others. The
      // stray word and number behind each line must not be taken for further values of that key.
      for (auto line = lines.rbegin(); line != lines.rend(); ++line) body += *line + "stray 7.5\n";
      text = Block(body);
    }
    const std::vector<TerrainObject*> made = Load(text);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(made[0], nullptr);
    EXPECT_EQ(made[0]->typeIndex, 1);
    EXPECT_EQ(made[0]->id, 42);
    EXPECT_EQ(Save(), std::string("\n\n\n") + kBlock + "\n\n");
  }
}

TEST_F(SaveSectionTest, MissingLinesGiveTheDefaults) {
  const std::vector<TerrainObject*> made = Load(Block("[T_O_P0] 5 1\n"));
  ASSERT_EQ(made.size(), 1u);
  const TerrainObject* o = made[0];
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->id, 5);
  EXPECT_EQ(o->typeIndex, 1);
  EXPECT_EQ(o->state, 0);
  EXPECT_EQ(o->position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_STREQ(o->name, "");
  // Damage and hit points do not fall back to zero when their line is missing, unlike ammunition
  // and childrenLeft below.
  EXPECT_FLOAT_EQ(o->damage, 12.0f);
  EXPECT_FLOAT_EQ(o->hitPoints, 10.0f);
  EXPECT_EQ(o->source, -1);
  EXPECT_EQ(o->targetId, -1);
  // An object without a light of its own gets none: its removal must not switch off a
  // light another object holds.
  EXPECT_EQ(o->lightIndex, -1);
  EXPECT_EQ(o->ammunition, 0);
  EXPECT_EQ(o->childrenLeft, 0);
  EXPECT_FLOAT_EQ(o->cameraDistance, 0.0f);
  // A block without its type line is of the first type.
  const std::vector<TerrainObject*> bare = Load(Block(""));
  ASSERT_NE(bare[0], nullptr);
  EXPECT_EQ(bare[0]->typeIndex, 0);
}

// The model name outranks the number where it is known: type 0 with "fish" becomes 1, while type 0
// with "gone" stays 0. A number that gives no object, such as 7, 10 or -1, is not rescued by a
// good name.
TEST_F(SaveSectionTest, BlocksOfNoTypeAreConsumedWholeAndTheModelNameFollowsTheTable) {
  const struct {
    const char* typeLine;
    const char* modelName;
    int type;  // -1: no object
  } cases[] = {
      {"[T_O_P0] 5 1", "fish", 1},         {"[T_O_P0] 5 0", "fish", 1},   {"[T_O_P0] 5 1", "anemone", 1},
      {"[T_O_P0] 5 0", "gone", 0},         {"[T_O_P0] 5 7", "gone", -1},  {"[T_O_P0] 5 7", "fish", -1},
      {"[T_O_P0] 5 10", "fish", -1},       {"[T_O_P0] 5 -1", "fish", -1}, {"[T_O_P0] 5 99999999999", "", -1},
      {"[T_O_P0] 5 -99999999999", "", -1},
  };
  // Loaded one by one and in a run of loads (which looks up each type's model once): the
  // second block of the same model in a run takes the type the first took.
  for (const bool run : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.typeLine) + " " + c.modelName + (run ? " in a run" : ""));
      Empty();
      // The block with every other line, then a plain block of scenery.
      std::string body = std::string(c.typeLine) + "\n[T_O_P12] " + c.modelName + "\n";
      // The reference block's own type and model lines are left out, so the case's two lines are
      // the only ones of their keys.
      for (const std::string& line : BlockLines())
        if (line.rfind("[T_O_P0]", 0) != 0 && line.rfind("[T_O_P12]", 0) != 0) body += line;
      if (run) TerrainObjects.BeginLoadRun();
      // The second block shows where reading stopped. If a refused block were left half read, its
      // remaining keys would spill over and block 6 would be lost or altered.
      const std::vector<TerrainObject*> made = Load(Block(body) + Block("[T_O_P0] 6 0\n"));
      // Loaded within the same run as the first, so the model is met a second time before
      // EndLoadRun. A refused type must be refused again, too.
      const std::vector<TerrainObject*> again = Load(Block(body));
      if (run) TerrainObjects.EndLoadRun();
      ASSERT_EQ(made.size(), 2u);
      ASSERT_EQ(again.size(), 1u);
      EXPECT_EQ(again[0] != nullptr ? again[0]->typeIndex : -1, c.type);
      // Removed before the objects are counted below, so the count covers the first load alone:
      // the plain block, plus the case's object if there is one.
      if (again[0] != nullptr) TerrainObjects.Remove(again[0]);
      if (c.type < 0) {
        EXPECT_EQ(made[0], nullptr);
      } else {
        ASSERT_NE(made[0], nullptr);
        EXPECT_EQ(made[0]->typeIndex, c.type);
      }
      ASSERT_NE(made[1], nullptr);
      EXPECT_EQ(made[1]->id, 6);
      EXPECT_EQ(static_cast<int>(All().size()), c.type < 0 ? 1 : 2);
    }
}

TEST_F(SaveSectionTest, ABlockCutShortAnywhereEndsTheReadingAndMakesNothing) {
  const std::string text = kBlock;
  const size_t body = text.find("[TERRAIN_OBJECT]") + std::strlen("[TERRAIN_OBJECT]");
  // Tries every length from nothing after the opening token to the full text, so cuts also fall
  // inside keys, numbers and the closing token. Only the last two lengths hold the whole closing
  // token, without and with the final line break.
  for (size_t cut = body; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    Empty();
    TokenReader in(std::string_view(text).substr(body, cut - body));
    const TerrainObject* o = TerrainObjects.LoadInstance(in);
    // Must hold for a full block as well, where at most a line break is left over. For a cut block
    // it means the reader does not stop early and leave fields to be read as something else.
    EXPECT_TRUE(in.AtEnd());
    const bool whole = text.find("[TERRAIN_OBJECT_END]", body) + std::strlen("[TERRAIN_OBJECT_END]") <= cut;
    EXPECT_EQ(o != nullptr, whole);
    EXPECT_EQ(All().size(), whole ? 1u : 0u);
  }
}

TEST_F(SaveSectionTest, HostileValuesAreKeptInBounds) {
  const std::string longWord(80, 'x');
  const struct {
    const char* what;
    std::string body;
    void (*check)(const TerrainObject&);
  } cases[] = {
      {"huge and unreadable positions", "[T_O_P0] 5 1\n[T_O_P1] 1e30 -1e30 nan\n[T_O_P3] inf 1e39 -1e39\n",
       [](const TerrainObject& o) {
         // 1e30 fits in a float and is held to the limit of a million. The unreadable nan becomes
         // 0, and so do inf and 1e39 in the move vector, which are beyond a float's range.
         EXPECT_EQ(o.position, D3DXVECTOR3(1.0e6f, -1.0e6f, 0.0f));
         EXPECT_EQ(o.moveVector, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
       }},
      {"huge points and angles",
       "[T_O_P0] 5 1\n[T_O_P4] 1e38 1 1\n[T_O_P5] -1e38 1 1\n[T_O_P6] 1e38 1e38 -1e38\n[T_O_P9] 1e38 0 0\n",
       [](const TerrainObject& o) {
         EXPECT_FLOAT_EQ(o.pointB.x, 1.0e6f);
         EXPECT_FLOAT_EQ(o.pointA.x, -1.0e6f);
         EXPECT_FLOAT_EQ(o.targetPoint.x, 1.0e6f);
         EXPECT_FLOAT_EQ(o.tilt, 1.0e6f);
       }},
      {"grid slots off the grid of a named object", "[T_O_P0] 5 8\n[T_O_P7] 5000 -7\n[T_O_P8] d7\n",
       [](const TerrainObject& o) {
         // A named object stays out of the grid but keeps its saved row and column, so these are
         // brought to the nearest edge: 5000 to the last row and -7 to column 0.
         EXPECT_EQ(o.gridRow, TerrainObjectManager::kGridSize - 1);
         EXPECT_EQ(o.gridColumn, 0);
       }},
      {"grid slots off the grid of a mover", "[T_O_P0] 5 1\n[T_O_P1] 30 0 30\n[T_O_P7] -5000 70000\n",
       [](const TerrainObject& o) { EXPECT_EQ(TerrainObjects.GridSlot(o.gridRow, o.gridColumn), &o); }},
      {"an overlong name", "[T_O_P0] 5 1\n[T_O_P8] " + longWord + "\n[T_O_P13] 3\n",
       [](const TerrainObject& o) {
         // An overlong name is dropped whole, not cut to fit, and the line after it is still read.
         EXPECT_STREQ(o.name, "");
         EXPECT_EQ(o.dockEntry, 3);
       }},
      {"a name line without its name", "[T_O_P0] 5 1\n[T_O_P8]\n[T_O_P13] 4\n",
       [](const TerrainObject& o) {
         // The token after the bare key is the next key, which must not be swallowed as the name;
         // dockEntry shows that it was still read as a key.
         EXPECT_STREQ(o.name, "");
         EXPECT_EQ(o.dockEntry, 4);
       }},
      {"a name line last in its block", "[T_O_P0] 5 1\n[T_O_P8]\n",
       [](const TerrainObject& o) { EXPECT_STREQ(o.name, ""); }},
      {"an overlong model name", "[T_O_P0] 5 1\n[T_O_P12] " + longWord + "fish\n",
       [](const TerrainObject& o) { EXPECT_EQ(o.typeIndex, 1); }},
      {"32-bit fields past their range",
       "[T_O_P0] 99999999999 1\n[T_O_P11] 99999999999 -99999999999\n"
       "[T_O_P14] 1 1 1 1 1 -99999999999 1 99999999999\n[T_O_P15] 99999999999 -99999999999\n",
       [](const TerrainObject& o) {
         // An id the counter could not go on from is not taken.
         EXPECT_GT(o.id, 0);
         // The bound is loose because the id counter runs on from case to case; it only has to
         // show a freshly numbered id instead of one near the 32-bit limit.
         EXPECT_LT(o.id, 1000);
         // Values out of range stop at the nearest 32-bit limit instead of wrapping round. The id
         // is the one exception in this block.
         EXPECT_EQ(o.dockBuildingTypeId, INT32_MAX);
         EXPECT_EQ(o.callerValue, INT32_MIN);
         EXPECT_EQ(o.source, INT32_MIN);
         EXPECT_EQ(o.targetId, INT32_MAX);
         EXPECT_EQ(o.ammunition, INT32_MAX);
         EXPECT_EQ(o.childrenLeft, INT32_MIN);
       }},
      {"a light for an object without one", "[T_O_P0] 5 1\n[T_O_P14] 1 1 1 1 1 1 12 1\n",
       [](const TerrainObject& o) { EXPECT_EQ(o.lightIndex, -1); }},
      {"a scene light for a lamp", "[T_O_P0] 5 6\n[T_O_P14] 1 1 1 1 1 1 3 1\n",
       [](const TerrainObject& o) { EXPECT_EQ(o.lightIndex, 10); }},
      {"a light past every light for a lamp", "[T_O_P0] 5 6\n[T_O_P14] 1 1 1 1 1 1 2000000000 1\n",
       [](const TerrainObject& o) {
         EXPECT_EQ(o.lightIndex, 10);
         // The refused claim must leave the counter alone as well: had it moved past 2000000000,
         // later lamps would get numbers far too high.
         EXPECT_EQ(NextLightIndex, 11);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Empty();
    const std::vector<TerrainObject*> made = Load(Block(c.body) + Block("[T_O_P0] 6 0\n"));
    ASSERT_EQ(made.size(), 2u);
    ASSERT_NE(made[0], nullptr);
    EXPECT_TRUE(Finite(*made[0]));
    c.check(*made[0]);
    ASSERT_NE(made[1], nullptr);
  }
}

TEST_F(SaveSectionTest, IdsAndLightsStayUniqueAfterALoad) {
  // Three lamps claiming lights 12, 12 and 10 and ids 7, 7 and none.
  const std::vector<TerrainObject*> made =
      Load(Block("[T_O_P0] 7 6\n[T_O_P14] 1 1 0 0 0 1 12 -1\n") + Block("[T_O_P0] 7 6\n[T_O_P14] 1 1 0 0 0 1 12 -1\n") +
           Block("[T_O_P0] 0 6\n[T_O_P14] 1 1 0 0 0 1 10 -1\n"));
  ASSERT_EQ(made.size(), 3u);
  std::set<std::int32_t> ids, lights;
  for (const TerrainObject* o : made) {
    ASSERT_NE(o, nullptr);
    ids.insert(o->id);
    lights.insert(o->lightIndex);
    EXPECT_GE(o->lightIndex, FirstLightIndex);
  }
  EXPECT_EQ(made[0]->id, 7);
  EXPECT_EQ(made[0]->lightIndex, 12);
  EXPECT_EQ(made[2]->lightIndex, 10);
  // Three different ids and three different lights mean the second lamp, whose claims were both
  // taken, was given new ones instead of sharing or being dropped.
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(lights.size(), 3u);
  // New objects get ids and lights of their own.
  TerrainObjects.ResetIdCounter();
  // Added after ResetIdCounter, which makes the counter take account of the loaded ids; the new
  // lamp must lie above all of them, and above the highest light in use.
  TerrainObject* lamp = Add(6, 30.0f, 30.0f);
  ASSERT_NE(lamp, nullptr);
  EXPECT_GT(lamp->id, *ids.rbegin());
  EXPECT_GT(lamp->lightIndex, *lights.rbegin());
  // A removed object's id may come back with the next load.
  TerrainObjects.Remove(made[0]);
  // Id 7 is free again because its holder is gone. What counts is whether a living object has the
  // id, not whether the counter has already passed it.
  const std::vector<TerrainObject*> again = Load(Block("[T_O_P0] 7 1\n"));
  ASSERT_NE(again[0], nullptr);
  EXPECT_EQ(again[0]->id, 7);
}

TEST_F(SaveSectionTest, ARunOfLoadsGivesTheLightsLoadsOneByOneGive) {
  // A lamp on the map before (light 10), then lamps claiming 12, 12, 10, 11 and 14.
  const std::string text =
      Block("[T_O_P0] 1 6\n[T_O_P14] 1 1 0 0 0 1 12 -1\n") + Block("[T_O_P0] 2 6\n[T_O_P14] 1 1 0 0 0 1 12 -1\n") +
      Block("[T_O_P0] 3 6\n[T_O_P14] 1 1 0 0 0 1 10 -1\n") + Block("[T_O_P0] 4 6\n[T_O_P14] 1 1 0 0 0 1 11 -1\n") +
      Block("[T_O_P0] 5 6\n[T_O_P14] 1 1 0 0 0 1 14 -1\n");
  std::vector<std::int32_t> lights[2];
  for (const bool run : {false, true}) {
    Empty();
    // This lamp holds light 10 before the load, so the third block's claim to 10 must fail
    // although no loaded lamp has it.
    ASSERT_EQ(Add(6, 30.0f, 30.0f)->lightIndex, 10);
    if (run) TerrainObjects.BeginLoadRun();
    for (const TerrainObject* o : Load(text)) {
      ASSERT_NE(o, nullptr);
      lights[run].push_back(o->lightIndex);
    }
    if (run) TerrainObjects.EndLoadRun();
  }
  // The first lamp gets 12 as claimed; the second finds 12 taken and gets 13; the third finds 10
  // taken and gets 14. The fourth gets 11, which is still free below the counter. The fifth finds
  // 14 taken and gets 16, so 15 is passed over. A run must reproduce even that gap.
  EXPECT_EQ(lights[0], (std::vector<std::int32_t>{12, 13, 14, 11, 16}));
  EXPECT_EQ(lights[1], lights[0]);
}

}  // namespace
