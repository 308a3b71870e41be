#include "gamedata/data_tables.h"

#include "app/game_app.h"

Modifier* EffectTable = nullptr;
std::int32_t EffectCount = 0;
PersonnelType* PersonnelTypes = nullptr;
std::int32_t PersonnelTypeCount = 0;
ResearchType* ResearchTypes = nullptr;
std::int32_t ResearchTypeCount = 0;
WeaponType* WeaponTypes = nullptr;
std::int32_t WeaponTypeCount = 0;
CharacterType* CharacterTypes = nullptr;
std::int32_t CharacterTypeCount = 0;

void GameApp::LoadDataTypes() {}
