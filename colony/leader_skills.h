// The leader character's skills applied to a colony when a game starts.
#pragma once

#include <cstdint>

#include "gamedata/data_tables.h"

using ModifierApplier = void (*)(const Modifier& modifier, float sign);

// Whether `characterIndex` (from a profile or a mission) names a record of CharacterTypes.
bool IsCharacterInTable(std::int32_t characterIndex);

// The five skills of the character in the order charm, compassion, leadership, smarts,
// strength: a skill at level L >= 0 applies each modifier of its list, in list order,
// L + 1 times, through `apply` with +1 (ApplyModifier unless a test gives another). A
// character index outside the table applies nothing.
void ApplyLeaderSkills(std::int32_t characterIndex, ModifierApplier apply = nullptr);
