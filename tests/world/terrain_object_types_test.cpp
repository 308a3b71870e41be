/*
 * Checks how the text of terrain object types becomes the table that TerrainObjects holds, and how
 * that table is looked up, loaded with graphics and freed. Most tests pass a short text to Types
 * and compare the fields by type index. Weapon names, child names and the arming of buildings are
 * resolved as the types are read, so weapon and building tables must be read first. The later
 * tests cover the file itself, the limit on the number of types, and the life of the graphics from
 * loading through loss of the device to the final clean-up.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/logs.h"
#include "gamedata/data_tables.h"
#include "tests/support/box_model.h"
#include "tests/world/world_fixture.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class TerrainObjectTypesTest : public WorldFixture {};

// Every key once, on the second type; the first keeps every initial value.
constexpr const char* kEveryKey =
    "[MODEL_NAME] ignored_before_first "
    "[OBJECT_BEGIN] "
    "[OBJECT_BEGIN] [OBJECT_TYPE] 1 [DISABLE] 1 [OBJECT_NAME_START] Supply  sub [OBJECT_NAME_END] "
    "[MODEL_NAME] sub [OBJECT_TEXTURE] sub_tex [SOUND_NAME] engine [LOOP_SOUND] 1 [PREREQUISIT_BUILDING] 4 "
    "[PREREQUISIT_MORALE] -5 5 [PREREQUISIT_ATTRACTION] -6 6 [PREREQUISIT_ENVIRONMENT] -7 7 "
    "[OBJECT_OCCURANCE] 3 [PATH_TYPE] 2 [ENTER_EXIT_COLONY] 1 [MOVING_SPEED] 35.5 "
    "[DOCK_WITH] 12 1 0.5 1 2 3 4 5.25 14 3 1 1 1 2 -1 0 -1 "
    "[INSIDE_BUILDING] 0 [MOVE_NEAR_BY] 12 13 -1 [ENABLE_FOR_AUTOGENERATE_MAP] 0 [APPEAR_AT] 10 "
    "[APPEAR_AT_MAX] 90 [ALTITUDE] 4.5 [OBJECTS_ON_MAP] 7 [NO_TEXTURES] 3 [ANIMATION_SPEED] 11 "
    "[TEXTURE_ANIMATION_SPEED] 12 [USE_PARTICLES] 2 [PATICLES_EFFECT] 5 [NO_PARTICLES] 40 "
    "[AUTO_NUM_PARTICLES] 1 [PARTICLES_XYZ] 1 2 3 [RANDOM_PARTICLES_POSITION] 1 [PARTICLES_TEXTURE] bubble "
    "[NUM_PARTICLES_TEXTURE] 4 [DEFAULT_PARTICLES_TEXTURE] 1 [SERVICE_LIFE] 22 [ENEMY] 1 [IS_ALIVE] 0 "
    "[WEAPON] Torpedo [CHILD_OBJECT] sub [WEAPON_POSITION] 0 1 2 [CHILD_POSITION] 3 4 5 [PRE_REQ_RESEARCH] 9 "
    "[ACTIVE_LIGHT] 1 [NO_CHILD_OBJECTS] 6 [AMUNITION] 30 [COST] 1500 [RANDOM_MAE] 1 [UNKNOWN_KEY] "
    "[END] [OBJECT_BEGIN]";

// The first type has no keys and shows the initial values; the second sets every key to something
// different from them. A key added to the reader belongs in both halves.
TEST_F(TerrainObjectTypesTest, EveryKeySetsItsFieldAndAbsentKeysKeepTheirInitialValues) {
  // Read before the types, because the name after [WEAPON] is turned into an index into this
  // table: Torpedo becomes 1.
  ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Torpedo 2 15 5 [END]");
  Types(kEveryKey);
  // The model name ahead of the first [OBJECT_BEGIN] belongs to no type and is dropped, as the
  // checks on the first type show.
  ASSERT_EQ(TerrainObjects.typeCount, 2);  // nothing after "[END]"
  const TerrainObjectType& d = TypeAt(0);
  EXPECT_STREQ(d.modelStem, "model");
  EXPECT_STREQ(d.textureStem, "texture");
  EXPECT_STREQ(d.soundName, "sound");
  EXPECT_STREQ(d.particlesTexture, "particles_texture");
  EXPECT_STREQ(d.childObject, "NONE");
  EXPECT_STREQ(d.name, "");
  EXPECT_EQ(d.prereqBuilding, -1);
  // The ranges are pairs of minimum and maximum for morale, attraction and environment. The
  // initial limits are so wide that a type without these keys is not held back by them.
  EXPECT_EQ(d.prereqRanges[0], -10000);
  EXPECT_EQ(d.prereqRanges[5], 10000);
  EXPECT_EQ(d.appearAt[0], 0);
  // A type that gives no depths appears from 0 to 50 only, not at every depth.
  EXPECT_EQ(d.appearAt[1], 50);
  EXPECT_EQ(d.textureCount, 1);
  EXPECT_FLOAT_EQ(d.movingSpeed, 20.0f);
  EXPECT_FLOAT_EQ(d.animationSpeed, 20.0f);
  EXPECT_FLOAT_EQ(d.textureAnimationSpeed, 10.0f);
  EXPECT_FLOAT_EQ(d.serviceLife, 10.0f);
  EXPECT_FLOAT_EQ(d.volume, 100.0f);
  EXPECT_FLOAT_EQ(d.extents.y, 6.0f);
  EXPECT_EQ(d.autogenerate, 1);
  EXPECT_EQ(d.isAlive, 1);
  EXPECT_EQ(d.objectsOnMap, 1);
  EXPECT_EQ(d.occurrence, 1);
  EXPECT_EQ(d.particleCount, 1);
  EXPECT_EQ(d.particlesTextureCount, 1);
  EXPECT_EQ(d.preReqResearch, -1);
  // -1 stands for "none" in fields that hold an index or id, because 0 is a valid one.
  EXPECT_EQ(d.childType, -1);
  EXPECT_EQ(d.variants[0], -1);
  EXPECT_TRUE(d.dockWith.empty());

  const TerrainObjectType& t = TypeAt(1);
  EXPECT_EQ(t.objectType, 1);
  EXPECT_EQ(t.disabled, 1);
  // A name is collected word by word and joined with single blanks, so the two blanks in the text
  // become one.
  EXPECT_STREQ(t.name, "Supply sub");
  EXPECT_STREQ(t.modelStem, "sub");
  EXPECT_STREQ(t.textureStem, "sub_tex");
  EXPECT_STREQ(t.soundName, "engine");
  EXPECT_EQ(t.loopSound, 1);
  EXPECT_EQ(t.prereqBuilding, 4);
  const std::int32_t ranges[6] = {-5, 5, -6, 6, -7, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.prereqRanges[i], ranges[i]) << i;
  EXPECT_EQ(t.occurrence, 3);
  EXPECT_EQ(t.pathType, 2);
  EXPECT_EQ(t.enterExitColony, 1);
  EXPECT_FLOAT_EQ(t.movingSpeed, 35.5f);
  // Each entry takes eight numbers. The -1 inside the second entry is its B.y and does not end the
  // list; only a -1 where the next building id would stand does.
  ASSERT_EQ(t.dockWith.size(), 2u);  // in file order
  EXPECT_EQ(t.dockWith[0].buildingTypeId, 12);
  EXPECT_EQ(t.dockWith[0].mode, 1);
  EXPECT_FLOAT_EQ(t.dockWith[0].pointA.x, 0.5f);
  EXPECT_FLOAT_EQ(t.dockWith[0].pointB.z, 5.25f);
  EXPECT_EQ(t.dockWith[1].buildingTypeId, 14);
  EXPECT_EQ(t.dockWith[1].mode, 3);
  EXPECT_FLOAT_EQ(t.dockWith[1].pointB.y, -1.0f);
  EXPECT_EQ(t.moveNearBy, (std::vector<std::int32_t>{12, 13}));
  EXPECT_EQ(t.autogenerate, 0);
  EXPECT_EQ(t.appearAt[0], 10);
  EXPECT_EQ(t.appearAt[1], 90);
  EXPECT_FLOAT_EQ(t.altitude, 4.5f);
  EXPECT_EQ(t.objectsOnMap, 7);
  EXPECT_EQ(t.textureCount, 3);
  EXPECT_FLOAT_EQ(t.animationSpeed, 11.0f);
  EXPECT_FLOAT_EQ(t.textureAnimationSpeed, 12.0f);
  EXPECT_EQ(t.useParticles, 2);
  EXPECT_EQ(t.particlesEffect, 5);
  EXPECT_EQ(t.particleCount, 40);
  EXPECT_EQ(t.autoNumParticles, 1);
  EXPECT_FLOAT_EQ(t.particlesPosition.z, 3.0f);
  EXPECT_EQ(t.randomParticlesPosition, 1);
  EXPECT_STREQ(t.particlesTexture, "bubble");
  EXPECT_EQ(t.particlesTextureCount, 4);
  EXPECT_EQ(t.defaultParticlesTexture, 1);
  EXPECT_FLOAT_EQ(t.serviceLife, 22.0f);
  EXPECT_EQ(t.enemy, 1);
  EXPECT_EQ(t.isAlive, 0);
  // An index into the weapon table, not the name.
  EXPECT_EQ(t.weapon, 1);
  EXPECT_STREQ(t.childObject, "sub");
  // The type names its own model as its child, so the index is its own. Names are matched once the
  // whole table is known.
  EXPECT_EQ(t.childType, 1);
  EXPECT_FLOAT_EQ(t.weaponPosition.z, 2.0f);
  EXPECT_FLOAT_EQ(t.childPosition.x, 3.0f);
  EXPECT_EQ(t.preReqResearch, 9);
  EXPECT_EQ(t.activeLight, 1);
  EXPECT_EQ(t.childCount, 6);
  EXPECT_EQ(t.ammunition, 30);
  EXPECT_FLOAT_EQ(t.cost, 1500.0f);
  EXPECT_EQ(t.randomMae, 1);
  FreeWeaponTypes();
}

// The count of entries is checked for empty lists, repeated keys and texts that stop early. A
// repeated list replaces the earlier one and is not added to it, and a last dock entry counts when
// its eight numbers are complete.
TEST_F(TerrainObjectTypesTest, ListsEndAtMinusOneOrTheEndOfTheText) {
  const struct {
    const char* text;
    size_t dockEntries, moveEntries;
  } cases[] = {
      {"[OBJECT_BEGIN] [MOVE_NEAR_BY] -1 [DOCK_WITH] -1 [END]", 0, 0},
      {"[OBJECT_BEGIN] [MOVE_NEAR_BY] 1 2 -1 [MOVE_NEAR_BY] 3 -1 [END]", 0, 1},  // replaced
      {"[OBJECT_BEGIN] [DOCK_WITH] 1 0 0 0 0 0 0 0 -1 [DOCK_WITH] 2 0 0 0 0 0 0 0 -1 [END]", 1, 0},
      {"[OBJECT_BEGIN] [MOVE_NEAR_BY] 4 5 6", 0, 3},  // the text ends the list
      {"[OBJECT_BEGIN] [DOCK_WITH] 4 1 1 1 1 2 2 2", 1, 0},
      {"[OBJECT_BEGIN] [MOVE_NEAR_BY] abc 7 -1 [END]", 0, 2},  // a word without a number reads as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Frees the table of the case before, so that each text starts from an empty one.
    TerrainObjects.FinalCleanup();
    Types(c.text);
    ASSERT_EQ(TerrainObjects.typeCount, 1);
    EXPECT_EQ(TypeAt(0).dockWith.size(), c.dockEntries);
    EXPECT_EQ(TypeAt(0).moveNearBy.size(), c.moveEntries);
  }
  // A list keeps its first entries when a file runs on.
  TerrainObjects.FinalCleanup();
  std::string many = "[OBJECT_BEGIN] [MOVE_NEAR_BY]";
  // The numbers start at 0 and go up, so none of them is the -1 that ends a list; ten more than
  // fit are offered.
  for (int i = 0; i < TerrainObjectTypeLimits::kListEntries + 10; ++i) many += " " + std::to_string(i);
  Types(many + " -1 [MODEL_NAME] after [END]");
  // The surplus is read and dropped. Were it left in the text, the key that follows would not be
  // reached and the model name below would keep its initial value.
  EXPECT_EQ(TypeAt(0).moveNearBy.size(), static_cast<size_t>(TerrainObjectTypeLimits::kListEntries));
  EXPECT_STREQ(TypeAt(0).modelStem, "after");
}

// Single words and names made of several words treat excess length differently: a word that does
// not fit is dropped whole, while a name is cut off at the end of its field.
TEST_F(TerrainObjectTypesTest, NamesAndWordsStayWithinTheirFields) {
  const std::string longWord(200, 'w');
  std::string longName = "[OBJECT_NAME_START]";
  // Forty words of four letters with blanks between them make 199 characters, well over the field.
  for (int i = 0; i < 40; ++i) longName += " word";
  Types(
      "[OBJECT_BEGIN] [OBJECT_NAME_START] Kelp [OBJECT_NAME_END] [OBJECT_NAME_START] forest [OBJECT_NAME_END] "
      "[OBJECT_BEGIN] [OBJECT_NAME_START] [OBJECT_NAME_END] [MODEL_NAME] " +
      longWord + " [SOUND_NAME] " + std::string(63, 's') + " [OBJECT_BEGIN] " + longName + " [OBJECT_NAME_END] [END]");
  ASSERT_EQ(TerrainObjects.typeCount, 3);
  // A second block adds to the first as it stands, its blank dropped.
  EXPECT_STREQ(TypeAt(0).name, "Kelpforest");
  EXPECT_STREQ(TypeAt(1).name, "");
  EXPECT_STREQ(TypeAt(1).modelStem, "");  // a word longer than its field leaves it empty
  // 63 characters and the closing zero just fit, so this is the longest word kept.
  EXPECT_EQ(std::string(TypeAt(1).soundName), std::string(63, 's'));
  // 127 characters remain, which leaves room for the closing zero.
  EXPECT_EQ(std::string(TypeAt(2).name).size(), 127u);
}

// A building is armed when a type with path type 7 or 8 bears the name of the building's weapon.
// Mine appears twice, with path types 6 and 10, so b must stay unarmed.
TEST_F(TerrainObjectTypesTest, ShotsOfPathTypeSevenOrEightArmTheBuildingsThatFireThem) {
  ReadWeaponTypes("[WEAPON] No_weapon 1 0 0 [WEAPON] Dart 2 15 5 [WEAPON] Mine 1 40 9 [WEAPON] Bolt 1 5 1 [END]");
  // The buildings have to be in place before the types, because reading the types is what sets
  // their armed flag.
  ASSERT_EQ(ReadBuildingTypes("[OBJECT_START] [MODEL_NAME] a [WEAPON] Dart [OBJECT_START] [MODEL_NAME] b "
                              "[WEAPON] Mine [OBJECT_START] [MODEL_NAME] c [WEAPON] Bolt "
                              "[OBJECT_START] [MODEL_NAME] d [END]",
                              DisasterNames{}, nullptr),
            BuildingReadResult::kComplete);
  // Confirms that a refers to Dart by index; the name comparison for arming goes through that
  // index.
  ASSERT_EQ(BuildingTypes[0]->weapon, 1);
  // d has weapon 0, whose name "No_weapon" a shot type has: it is never armed.
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] Dart [PATH_TYPE] 7 [OBJECT_BEGIN] [MODEL_NAME] Mine [PATH_TYPE] 6 "
      "[OBJECT_BEGIN] [MODEL_NAME] Bolt [PATH_TYPE] 8 [OBJECT_BEGIN] [MODEL_NAME] No_weapon [PATH_TYPE] 7 "
      "[OBJECT_BEGIN] [MODEL_NAME] Mine [PATH_TYPE] 10 [END]");
  EXPECT_EQ(BuildingTypes[0]->armed, 1);
  EXPECT_EQ(BuildingTypes[1]->armed, 0);
  EXPECT_EQ(BuildingTypes[2]->armed, 1);
  EXPECT_EQ(BuildingTypes[3]->armed, 0);
  FreeWeaponTypes();
}

// Two searches by name differ on disabled types. The child link takes the first type of the name,
// while FindTypeByModelName goes on to the first enabled one, so "pup" gives 1 in one and 2 in the
// other.
TEST_F(TerrainObjectTypesTest, ChildrenAndLookUpsFindTheFirstTypeOfAName) {
  Types(
      "[OBJECT_BEGIN] [MODEL_NAME] mother [CHILD_OBJECT] pup "
      "[OBJECT_BEGIN] [MODEL_NAME] pup [DISABLE] 1 "
      "[OBJECT_BEGIN] [MODEL_NAME] pup [COST] 5 "
      "[OBJECT_BEGIN] [MODEL_NAME] loner [CHILD_OBJECT] nobody "
      "[OBJECT_BEGIN] [MODEL_NAME] plain [END]");
  EXPECT_EQ(TypeAt(0).childType, 1);  // the first of the name, disabled or not
  // A child name that no type has gives the same -1 as a type without the key.
  EXPECT_EQ(TypeAt(3).childType, -1);
  EXPECT_EQ(TypeAt(4).childType, -1);
  EXPECT_EQ(TerrainObjects.FindTypeByModelName("pup"), 2);  // disabled types are passed over
  EXPECT_EQ(TerrainObjects.HasEnabledModel("pup"), 1);
  // The comparison is sensitive to case.
  EXPECT_EQ(TerrainObjects.HasEnabledModel("Pup"), 0);
  EXPECT_EQ(TerrainObjects.FindTypeByModelName("nobody"), -1);
}

TEST_F(TerrainObjectTypesTest, TheFileIsReadFromTheGameFolderAndTooManyTypesAreRefused) {
  // A missing file is not an error; it leaves the table empty.
  TerrainObjects.LoadTypes();  // no file: no types
  EXPECT_EQ(TerrainObjects.typeCount, 0);
  AddStored("/game/terrain_objects.inf", "[OBJECT_BEGIN] [MODEL_NAME] kelp [END]");
  TerrainObjects.LoadTypes();
  ASSERT_EQ(TerrainObjects.typeCount, 1);
  EXPECT_STREQ(TypeAt(0).modelStem, "kelp");
  // Reading the plain file leaves no .dec file beside it.
  EXPECT_EQ(Text("/game/terrain_objects.dec"), "<missing>");
  TerrainObjects.FinalCleanup();

  std::string many;
  // The loop runs up to and including the limit, which makes one type too many.
  for (int i = 0; i <= TerrainObjectTypeLimits::kTypes; ++i) many += "[OBJECT_BEGIN] ";
  Types(many);
  // A text over the limit is refused as a whole; the types that would have fitted are not kept.
  EXPECT_EQ(TerrainObjects.typeCount, 0);
}

// graphicsLoaded records that a type is in use, not that its buffers exist at the moment. It
// outlives the loss of the device so that the same types can be loaded again, and unloading is
// what clears it.
TEST_F(TerrainObjectTypesTest, DeletingKeepsTheLoadedFlagsUnloadingClearsThemAndCleanUpLogs) {
  Scene("rock.x", BoxModel(0, 0, 0, 2, 1, 2));
  // Texture files carry a frame number after the stem, starting at 0, so the stem "rock" with one
  // texture needs rock_0.bmp.
  Scene("rock_0.bmp", Bmp24(4, 4, std::vector<std::uint32_t>(16, 0x806040)));
  Types("[OBJECT_BEGIN] [MODEL_NAME] rock [OBJECT_TEXTURE] rock [OBJECT_BEGIN] [MODEL_NAME] never [END]");
  // Loads one type only; the second stays unloaded to show later that reloading passes it over.
  TerrainObjects.LoadTypeModels(0);
  ASSERT_EQ(TypeAt(0).graphicsLoaded, 1);
  ASSERT_NE(TypeAt(0).models.main.vertexBuffer, nullptr);
  ASSERT_NE(TypeAt(0).textures[0], nullptr);

  TerrainObjects.DeleteDeviceObjects();
  // The flag stays at 1 while the buffers and textures are gone, so code that draws cannot rely on
  // the flag alone.
  EXPECT_EQ(TypeAt(0).graphicsLoaded, 1);
  EXPECT_EQ(TypeAt(0).models.main.vertexBuffer, nullptr);
  EXPECT_TRUE(TypeAt(0).textures.empty());
  EXPECT_EQ(TerrainObjects.Device(), nullptr);

  // Deleting the device objects also dropped the device, so a new one must be set before anything
  // can be loaded.
  TerrainObjects.SetDevice(device);
  TerrainObjects.LoadAllTypeModels(nullptr);  // only what was in use comes back
  EXPECT_NE(TypeAt(0).models.main.vertexBuffer, nullptr);
  // The name says all types, but a type whose flag is 0 is skipped.
  EXPECT_EQ(TypeAt(1).graphicsLoaded, 0);
  TerrainObjects.UnloadTypeModels();
  EXPECT_EQ(TypeAt(0).graphicsLoaded, 0);
  EXPECT_EQ(TypeAt(0).models.main.vertexBuffer, nullptr);

  // The clean-up of types whose graphics were never loaded, with its lines.
  EnterRootFolder();
  // The log has to be open before the clean-up, since the lines compared below are written during
  // it.
  StartLogs();
  TerrainObjects.FinalCleanup();
  // The 2 is the number of types freed. The lines are compared as one text, so their order and
  // spelling are fixed too.
  EXPECT_EQ(Text("/game/exit.log"),
            "EXIT LOG:\nTO.del. :2\nDevice Dep. Obj. deleted OK\nTList deleted OK\n"
            "Terrain objects list ptr. deleted OK\nTerrain objects ,dynamic, deleted OK\n");
  EXPECT_EQ(TerrainObjects.typeCount, 0);
  // The pointer is cleared along with the count, so nothing is left pointing at the freed table.
  EXPECT_EQ(TerrainObjects.types, nullptr);
}

}  // namespace
