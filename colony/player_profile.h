// The current player: the name the scripts speak to, the leader character and the skills.
// The record lives here, below the scripts and missions that read it; its file (reading,
// writing, the completed missions) belongs to the saved games.
#pragma once

#include <cstdint>

#include "gamedata/data_tables.h"

constexpr int kProfileNameSize = 128;  // a name holds at most 127 characters

struct PlayerProfile {
  char name[kProfileNameSize];
  std::int32_t characterIndex;  // into CharacterTypes
  std::int32_t skillPoints;
  std::int32_t levels[kSkillCount];  // charm, smarts, compassion, strength, leadership
};

// The one current profile; null while there is none.
extern PlayerProfile* CurrentProfile;

// Replaces the current profile by a new one named "Player" with every number 0 (null
// without memory).
void MakeDefaultProfile();
// Frees the current profile.
void FreeCurrentProfile();
