// The building types: one record per kind of building the colony can hold, read once at
// start from "buildings.inf", with the description and info texts of "building_desc".
// Records are addressed by their index in file order (a map cell's type index) and looked
// up by their "[ID]". Besides the figures from the file each record holds running counters
// that the colony changes while a game runs (placed and working instances, the modified
// cost, build time and service life, the available flag).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "gamedata/data_tables.h"
#include "gamedata/model_set.h"
#include "platform/base/win_types.h"
#include "platform/d3dx/d3dx8math.h"
#include "platform/gfx/d3d8.h"

constexpr int kBuildingNameSize = 128;       // name and model stem: 127 characters
constexpr int kBuildingCodeSize = 64;        // research name, function code, child object: 63
constexpr int kBuildingTextSize = 2024;      // a description or one info text: 2023 characters
constexpr int kBuildingWordSize = 256;       // a word of the file: 255 characters
constexpr int kBuildingBlockWordSize = 128;  // a word inside a block: 127 characters

// One placed building: the column and row of its anchor cell.
struct PlacementRecord {
  std::int32_t column;
  std::int32_t row;
};

// A value that modifiers change: current = (percent + 1) x basic + absolute.
template <class T>
struct ModifiedValue {
  T current;
  T basic;
  float percent;
  T absolute;
};

struct CostTimeLife {
  ModifiedValue<float> cost;
  ModifiedValue<std::int32_t> buildTime;    // game days
  ModifiedValue<std::int32_t> serviceLife;  // years of 360 game days
};

struct DemolishCosts {
  float beforeCompletion;
  float afterCompletion;
  float penalty;
};

struct RatingAmounts {
  std::int32_t morale;
  std::int32_t attraction;
  std::int32_t environment;
};

struct BuildingFlags {
  std::uint8_t enableForAutomap;
  std::uint8_t playerBuildable;
  std::uint8_t buildOver;  // may be built over by other buildings
  std::uint8_t terraform;  // terrain may be raised and lowered under or near it
};

// People, electricity, water and oxygen.
struct UtilityAmounts {
  std::int32_t people;
  std::int32_t electricity;
  std::int32_t water;
  std::int32_t oxygen;
};

struct BuildingTexts {
  char* description;  // the whole text file of the model stem; empty when it is missing
  char** info;        // the info texts, one per "[TXT]" block (an entry is null without memory)
  std::int32_t infoCount;
};

struct EnemyFlags {
  std::int32_t enemy;
  std::int32_t targetForEnemies;
};

struct BuildingType {
  // The graphics block, filled when the type's models and textures are loaded
  // (gamedata/building_graphics.h).
  ModelSet models;
  PlacementRecord* placedPositions;
  std::int32_t placedCount;
  std::int32_t activeCount;
  float sizeX, height, sizeZ;
  char name[kBuildingNameSize];
  char modelStem[kBuildingNameSize];
  CostTimeLife costTimeLife;
  DemolishCosts demolishCosts;
  RatingAmounts demolishPenalties;
  BuildingFlags flags;
  std::int32_t preReqMonths;
  std::int32_t preReqPopulation;
  char preReqResearch[kBuildingCodeSize];
  std::int32_t* preReqBuildings;  // type ids that need a working building
  std::int32_t preReqBuildingCount;
  UtilityAmounts resourceReq;
  std::int32_t* personnelProduced;  // one per personnel type
  std::int32_t personnelProducedCount;
  std::int32_t* disastersModifier;  // one per disaster definition
  std::int32_t disastersModifierCount;
  RatingAmounts effects;
  Modifier* modifiers;
  std::int32_t modifierCount;
  std::int32_t id;
  std::int32_t graphicsLoaded;
  std::int32_t group;
  std::int32_t resourceReqPriority;
  char functionCode[kBuildingCodeSize];
  BuildingTexts texts;
  std::int32_t available;
  IDirect3DTexture8* picture;
  std::int32_t weapon;  // index into WeaponTypes; 0 none
  std::int32_t armed;
  EnemyFlags enemyFlags;
  char childObject[kBuildingCodeSize];
  D3DXVECTOR3 childStart;
  D3DXVECTOR3 childEnd;
  std::int32_t walkThrough;
};

// The table: one pointer per "[OBJECT_START]" of the file, in file order.
extern BuildingType** BuildingTypes;
extern std::int32_t BuildingTypeCount;

// A record with the initial values of every field.
void InitialBuildingType(BuildingType& type);

// The names the "[DISASTERS_MODIFIER]" blocks are matched against, in the order of the
// disaster definitions: `count` names, `nameAt` giving each.
struct DisasterNames {
  std::int32_t count = 0;
  std::function<const char*(std::int32_t index)> nameAt;
};

// The most the building-type reader takes, far past what the game's panels show: a file
// with more types is refused whole; an info file with more texts gives none; a list of
// prerequisite buildings keeps its first numbers and reads the rest past.
struct BuildingTypeLimits {
  static constexpr std::int32_t kTypes = 4096;
  static constexpr std::int32_t kInfoTexts = 1024;
  static constexpr std::int32_t kPrerequisites = kRequiredBuildingsLimit - 1;
};

// What ReadBuildingTypes did with the text.
enum class BuildingReadResult {
  kComplete,  // read up to "[END]"
  kStopped,   // the text ended first and the player chose to stop loading
  kRefused,   // more types than the reader takes: none of the text's types are kept
};

// Reads the types of a "buildings.inf" text, appending to the table. When the text ends
// before "[END]" (also inside a block) the box "Check data format!\nCancel loading data?"
// captioned "Error: End Of File!" is shown, owned by `owner`, until it is answered Yes;
// the types read so far stay. Personnel are matched against PersonnelTypes, weapons
// against WeaponTypes and modifier texts against EffectTable, which must be read first.
BuildingReadResult ReadBuildingTypes(std::string_view text, const DisasterNames& disasters, HWND owner);

// The description and info texts of every type, from the current game folder's
// "building_desc": "<stem>.txt" whole (missing: an empty text; empty: none) and the
// "[TXT]" blocks of "<stem>_inf.txt" (missing: none).
void LoadBuildingTexts();

// LoadBuildingTypes: "buildings.inf" of the game folder read into the table, then the
// texts. A missing file, or one the reader refuses, shows "Error loading objects
// data!\nCan't find buildings.inf" captioned "Brinemoor" (no owner) and leaves the table
// empty. Ends at RootPath.
void LoadBuildingTypes(const DisasterNames& disasters, HWND owner);

// Frees every type with its lists and texts and then the table. `checkpoint`, when given,
// gets the shutdown log lines of each step ("%d.\n" ... "Deleted\n") as they are done.
void FreeBuildingTypes(const std::function<void(const char* line)>& checkpoint = {});

// Every type's placed and working counts to 0 and its placement records freed.
void ClearBuildingPlacements();

// The index of the first type whose "[ID]" is `id`; -1 when none.
std::int32_t FindBuildingTypeById(std::int32_t id);

// The colony figures the availability test reads.
struct ColonyFigures {
  float funds;
  float daysFromStart;  // game days since the colony started
  std::int32_t people;
};

// Whether the type may be built now: the funds cover its current cost; it is not the
// once-only "b0" already placed; the player may build it; enough 30-day months of this
// colony have passed (not of the calendar, whose day counts from year 0); its
// research (when it names one that exists) is bought; the population is large enough;
// every prerequisite type (of those that exist) has a working building. False for an
// index outside the table.
bool IsBuildingTypeAvailable(std::int32_t typeIndex, const ColonyFigures& colony);
