#include "colony/leader_skills.h"

#include "colony/modifiers.h"

namespace {

// The skills in the order they are applied, as indices of the table's skill arrays
// (charm, smarts, compassion, strength, leadership).
constexpr int kSkillApplyOrder[kSkillCount] = {0, 2, 4, 1, 3};

}  // namespace

bool IsCharacterInTable(std::int32_t characterIndex) {
  return CharacterTypes != nullptr && characterIndex >= 0 && characterIndex < CharacterTypeCount;
}

void ApplyLeaderSkills(std::int32_t characterIndex, ModifierApplier apply) {
  if (!IsCharacterInTable(characterIndex)) return;
  if (apply == nullptr) apply = ApplyModifier;
  const CharacterType& character = CharacterTypes[characterIndex];
  for (int skill : kSkillApplyOrder) {
    const std::int32_t level = character.levels[skill];
    for (std::int32_t pass = 0; level >= 0 && pass <= level; ++pass) {
      for (std::int32_t m = 0; m < character.modifierCounts[skill]; ++m) apply(character.modifiers[skill][m], 1.0f);
    }
  }
}
