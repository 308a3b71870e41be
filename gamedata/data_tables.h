// The game-data tables read once at start: named effects, personnel kinds, research items,
// resources and treasures, weapons and leader characters, with their description texts.
// Records are addressed by their index everywhere else, in the order of the file.
#pragma once

#include <cstdint>

#include "platform/gfx/d3d8.h"

constexpr int kModifierTextSize = 65;
constexpr int kModifierNameSize = 67;
constexpr int kSkillCount = 5;  // charm, smarts, compassion, strength, leadership

// One named effect, and one modifier line of a research item, a skill or a building type.
struct Modifier {
  char text[kModifierTextSize];
  char name[kModifierNameSize];
  float value;
  std::int32_t targetTypeId;
  std::int32_t isPercent;
};

struct PersonnelType {
  std::int32_t employed;
  char name[128];
  char* description;
  IDirect3DTexture8* picture;
};

struct ResearchType {
  char name[64];
  std::int32_t id;
  IDirect3DTexture8* picture;
  float basicCost;
  std::int32_t* requiredBuildings;
  std::int32_t requiredBuildingCount;
  Modifier* modifiers;
  std::int32_t modifierCount;
  char* description;
  std::int32_t state;  // -1 unavailable, 0 available, > 0 purchased
};

constexpr int kMarketCount = 3;

// A resource or a treasure.
struct ResourceType {
  char name[64];
  float stock;
  float basePrices[kMarketCount];
  float prices[kMarketCount];
  float pricePercent, priceAbsolute;
  float sold[kMarketCount];
  float extractionAbsolute, extractionPercent;
  std::int32_t extracted;
  std::uint8_t listed;
  char key[67];
};

struct WeaponType {
  char name[128];
  float fireRate;
  float damage;
  float shotCost;
  std::int32_t stock;
  float productionAbsolute, productionPercent;
};

struct CharacterType {
  IDirect3DTexture8* portrait;
  std::int32_t id;
  char title[128];
  char* description;
  std::int32_t skillPoints;
  std::int32_t levels[kSkillCount];
  std::int32_t costs[kSkillCount];
  Modifier* modifiers[kSkillCount];
  std::int32_t modifierCounts[kSkillCount];
};

extern Modifier* EffectTable;
extern std::int32_t EffectCount;
extern PersonnelType* PersonnelTypes;
extern std::int32_t PersonnelTypeCount;
extern ResearchType* ResearchTypes;
extern std::int32_t ResearchTypeCount;
extern WeaponType* WeaponTypes;
extern std::int32_t WeaponTypeCount;
extern CharacterType* CharacterTypes;
extern std::int32_t CharacterTypeCount;
