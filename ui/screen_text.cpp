// The panel texts of the screens: the description of the selected building type, the
// building under the cursor, the personnel counts and description, the player and the
// leader character, the research window, and the messages, treasure, file lists and
// mission summary.
#include <strings.h>

#include <cmath>
#include <cstring>

#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/player_profile.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "platform/base/checked_convert.h"
#include "ui/colony_actions.h"
#include "ui/goods_rows.h"
#include "ui/menu.h"
#include "ui/panel_text_groups.h"

namespace {

// Several of these repeat values of the shared panel colours: kDescriptionFigure equals
// kPanelFigure, kInfoFigure equals kPanelStatistic and kInfoShortage equals kPanelMarket. They are
// separate constants, so changing one leaves the other as it was.
constexpr D3DCOLOR kDescriptionFigure = 0xFFC8C8DCu;
constexpr D3DCOLOR kDescriptionName = 0xFF141464u;
constexpr D3DCOLOR kDescriptionText = 0xFF14FA16u;
constexpr D3DCOLOR kEffectList = 0xFF14FF14u;
constexpr D3DCOLOR kInfoName = 0xFF000064u;
constexpr D3DCOLOR kInfoFigure = 0xFFC8C8FFu;
constexpr D3DCOLOR kInfoShortage = 0xFFFF1919u;
constexpr D3DCOLOR kInfoDetails = 0xFF14FA00u;
constexpr D3DCOLOR kPersonnelCount = 0xFF14FF32u;
constexpr D3DCOLOR kUnavailable = 0xFFFF3719u;
constexpr D3DCOLOR kPurchased = 0xFF5055FFu;
// The cursor of a typed name shows and hides every 250 ms.
constexpr float kBlinkMilliseconds = 250.0f;
// The effect list's display texts start in this column.
constexpr int kEffectColumn = 7;

// A two-state cursor driven by polling: nothing advances it but a call of Now, so it stands still
// while its field is not drawn.
struct Blink {
  std::int32_t phase = 0;
  float stamp = 0.0f;
  // The phase now, flipped when more than 250 ms passed since it last changed.
  std::int32_t Now() {
    // The test is strict, so exactly 250 ms keeps the phase. A long gap flips it once, not once
    // per 250 ms, because the stamp is set to the present clock.
    if (GameClock - stamp > kBlinkMilliseconds) {
      phase ^= 1;
      stamp = GameClock;
    }
    return phase;
  }
};
// These outlive the draws, since the texts themselves are rebuilt each time; each typed field
// keeps its own phase.
Blink PlayerBlink, SaveNameBlink;

bool Has(const char* text) { return text != nullptr && text[0] != '\0'; }

// A modifier as a bonus line: its display text (a leading '_' shown as a blank), two
// blanks, its value signed, and "%" for a percent modifier.
std::string BonusLine(const Modifier& m, float value) {
  // The read stops at the array's size, so a text that fills it without a terminator is still read
  // correctly. The value comes as its own argument because skill bonuses scale it first. "_Morale"
  // with 5 and percent gives " Morale  +5%".
  std::string text(m.text, strnlen(m.text, sizeof m.text));
  if (!text.empty() && text[0] == '_') text[0] = ' ';
  text += Printed("  %+.0f", static_cast<double>(value));
  if (m.isPercent) text += '%';
  return text;
}

// ---- (2) the selected building type ----

std::optional<PanelText> DescriptionField(const char* name) {
  if (std::strncmp(name, "desc_", 5) != 0) return std::nullopt;
  // The selection must be checked before the table is indexed below; with nothing valid selected,
  // the whole "desc_" family shows nothing.
  if (SelectedBuildingType < 0 || SelectedBuildingType >= BuildingTypeCount || BuildingTypes == nullptr)
    return std::nullopt;
  const BuildingType& type = *BuildingTypes[SelectedBuildingType];
  if (Is(name, "desc_cost")) return Text(Whole(type.costTimeLife.cost.current), kDescriptionFigure);
  if (Is(name, "desc_life")) return Text(Count(type.costTimeLife.serviceLife.current), kDescriptionFigure);
  if (Is(name, "desc_people")) return Text(Count(type.resourceReq.people), kDescriptionFigure);
  if (Is(name, "desc_water")) return Text(Count(type.resourceReq.water), kDescriptionFigure);
  if (Is(name, "desc_power")) return Text(Count(type.resourceReq.electricity), kDescriptionFigure);
  if (Is(name, "desc_oxygen")) return Text(Count(type.resourceReq.oxygen), kDescriptionFigure);
  if (Is(name, "desc_name")) return Text(type.name, kDescriptionName, true);
  if (Is(name, "desc_desc")) {
    // A missing description has to leave here: building a std::string from a null pointer is
    // undefined.
    if (!Has(type.texts.description)) return std::nullopt;
    return Text(type.texts.description, kDescriptionText);
  }
  if (Is(name, "desc_effect")) return Text(EffectList(type.modifiers, type.modifierCount), kEffectList, true);
  return std::nullopt;
}

// ---- (3) the building under the cursor ----

std::string InfoDetails(const BuildingType& type, const MapCell& cell, std::int32_t row, std::int32_t column) {
  // The function code, compared without regard to case, picks one of three answers: deposit
  // percentages for the probes, storage usage, or one of the type's own info texts.
  const char* code = type.functionCode;
  if (strcasecmp(code, "Resource_probe") == 0 || strcasecmp(code, "Treasure_probe") == 0 ||
      strcasecmp(code, "Resource_info") == 0) {
    std::string lines;
    // Resources form the outer loop, so the lines follow the order of the resource table and not
    // that of the modifiers.
    for (std::int32_t r = 0; r < Economy.resourceCount && Economy.resources != nullptr; ++r) {
      const ResourceType& resource = Economy.resources[r];
      for (std::int32_t i = 0; i < type.modifierCount && type.modifiers != nullptr; ++i) {
        const char* modifier = type.modifiers[i].name;
        // A modifier names its resource with or without a leading '_', so those that EffectList
        // hides still count here: both "_iron" and "iron" match a resource "Iron".
        if (strcasecmp(modifier, resource.name) != 0 &&
            !(modifier[0] == '_' && strcasecmp(modifier + 1, resource.name) == 0))
          continue;
        lines += Printed("%s: %.0f%%\n", resource.name,
                         static_cast<double>(Economy.AverageDeposit(row, column, r) * 100.0f));
      }
    }
    return lines;
  }
  if (strcasecmp(code, "Storage") == 0) {
    // No storage at all is shown as none used, not as a division by nothing.
    const float used = Economy.storage > 0.0f ? std::fabs(Economy.stored / Economy.storage * 100.0f) : 0.0f;
    // The figure is that of the whole economy, not of this building: 150 stored of 600 gives
    // "Usage: 25%". It is not capped, so a stock above the capacity shows more than 100%.
    return Printed("Usage: %.0f%%", static_cast<double>(used));
  }
  const BuildingTexts& texts = type.texts;
  if (texts.info == nullptr || texts.infoCount <= 0) return {};
  // The index comes from saved games: any value picks a text.
  std::int32_t index = cell.MAP_INDEX_INFO % texts.infoCount;
  // In C++ the remainder takes the sign of the dividend: -7 with 4 texts gives -3, and adding 4
  // makes it index 1.
  if (index < 0) index += texts.infoCount;
  return texts.info[index] != nullptr ? texts.info[index] : "";
}

// Looks up the cell under the cursor afresh on each call and answers from that cell and its
// building type. The map has to exist before the cell is fetched, and the type index has to be in
// range before the type table is read.
std::optional<PanelText> InfoField(const char* name) {
  if (std::strncmp(name, "inf_", 4) != 0 || !MapExists()) return std::nullopt;
  const std::int32_t row = TruncateToRange<std::int32_t>(CursorCell.row);
  const std::int32_t column = TruncateToRange<std::int32_t>(CursorCell.column);
  const MapCell* cell = CellAt(row, column);
  if (cell == nullptr || cell->typeIndex < 0 || cell->typeIndex >= BuildingTypeCount) return std::nullopt;
  const BuildingType& type = *BuildingTypes[cell->typeIndex];
  const float day = ColonyState.day, placed = cell->MAP_VRIJEME_POSTAVLJANJA;
  if (Is(name, "inf_name")) return Text(type.name, kInfoName, true);
  if (Is(name, "inf_status")) {
    const float elapsed = std::fabs(day - placed);
    const float buildTime = static_cast<float>(type.costTimeLife.buildTime.current);
    // Since elapsed is never negative, passing this test also proves buildTime is above zero, so
    // the division is sound. 5 days of 20 show "25 %". Construction is tested first, so an
    // unfinished building shows its progress even when switched off.
    if (elapsed < buildTime)
      return Text(Printed("%.0f %%", static_cast<double>(elapsed * 100.0f / buildTime)), kInfoFigure, true);
    if (cell->MAP_WORKING_ENABLED == 0) return Text("OFF", kInfoFigure, true);
    return Text(cell->MAP_WORKING ? "Working" : "Not Working", kInfoFigure, true);
  }
  // Each row pairs a field name with what the type requires and what the cell holds as its supply,
  // so the four fields share one rule for the colour.
  const struct {
    const char* name;
    std::int32_t requirement;
    std::int32_t supply;
  } needs[] = {{"inf_water", type.resourceReq.water, cell->MAP_SPOJENO_V},
               {"inf_oxygen", type.resourceReq.oxygen, cell->MAP_SPOJENO_K},
               {"inf_power", type.resourceReq.electricity, cell->MAP_SPOJENO_S},
               {"inf_people", type.resourceReq.people, cell->MAP_SPOJENO_LJ}};
  for (const auto& need : needs) {
    if (!Is(name, need.name)) continue;
    // Red needs both conditions: a building that works, or one that stands idle with enough of
    // this supply, keeps the normal colour. The number shown is the requirement, not the supply:
    // 10 needed and 6 supplied prints a red "10" when idle.
    const bool short_ = !cell->MAP_WORKING && need.supply < need.requirement;
    return Text(Count(need.requirement), short_ ? kInfoShortage : kInfoFigure, true);
  }
  if (Is(name, "inf_life")) {
    // Days are cut to a whole number and then divided as integers, so only full 360-day years
    // count: 725 days make 2, and a service life of 30 shows 28. There is no lower limit; past its
    // service life the figure goes negative.
    const std::int32_t years = TruncateToRange<std::int32_t>(day - placed) / 360;
    return Text(Count(type.costTimeLife.serviceLife.current - years), kInfoFigure, true);
  }
  if (Is(name, "inf_details")) {
    // Details appear only in tool mode 0 and for a working building; otherwise the field gives
    // nothing, while the other "inf_" fields still answer.
    if (ToolMode != 0 || !cell->MAP_WORKING) return std::nullopt;
    return Text(InfoDetails(type, *cell, row, column), kInfoDetails, true);
  }
  return std::nullopt;
}

// ---- (5) and (7) personnel ----

std::optional<PanelText> PersonnelCount(const char* name) {
  // Matching ignores case for both the prefix and the type name. A "butt_" name that fits no
  // personnel type yields nothing.
  if (strncasecmp(name, "butt_", 5) != 0) return std::nullopt;
  for (std::int32_t i = 0; i < PersonnelTypeCount && PersonnelTypes != nullptr; ++i)
    if (strcasecmp(name + 5, PersonnelTypes[i].name) == 0)
      return Text(Count(PersonnelTypes[i].employed), kPersonnelCount);
  return std::nullopt;
}

std::optional<PanelText> PersonnelDescription(const char* name) {
  if (strcasecmp(name, "personnel_desc") != 0) return std::nullopt;
  // With no valid selection the result is an empty text rather than nullopt, so the name still
  // counts as matched. The same holds for a missing description below.
  if (SelectedPersonnel < 0 || SelectedPersonnel >= PersonnelTypeCount || PersonnelTypes == nullptr) return PanelText{};
  const char* text = PersonnelTypes[SelectedPersonnel].description;
  if (!Has(text)) return PanelText{};
  return Text(text, kPanelStatistic);
}

// ---- (12) the typed player name ----

std::optional<PanelText> StandardPlayer(const char* name) {
  if (!Is(name, "standard_player")) return std::nullopt;
  if (CurrentProfile == nullptr) return PanelText{};
  std::string text = Blanked(CurrentProfile->name, sizeof CurrentProfile->name);
  // The cursor is added after Blanked, which would otherwise turn it into a blank. Now is called
  // only during text entry, so the phase does not advance at other times.
  if (TextEntryActive && PlayerBlink.Now() == 1) text += '_';
  return Text(text, kPanelMoney);
}

// ---- (13) research ----

std::optional<PanelText> ResearchField(const char* name) {
  if (std::strncmp(name, "research_", 9) != 0) return std::nullopt;
  if (SelectedResearch < 0 || SelectedResearch >= ResearchTypeCount || ResearchTypes == nullptr) return std::nullopt;
  const ResearchType& item = ResearchTypes[SelectedResearch];
  if (Is(name, "research_name")) return Text(Blanked(item.name, sizeof item.name), kPanelMoney);
  if (Is(name, "research_cost")) return Text(Whole(item.basicCost), kPanelMoney);
  if (Is(name, "research_status")) {
    // The sign of the state carries the meaning: negative is unavailable, zero available, and any
    // positive value purchased.
    if (item.state < 0) return Text("Unavailable", kUnavailable);
    if (item.state == 0) return Text("Available", kPanelMoney);
    return Text("Purchased", kPurchased);
  }
  if (Is(name, "research_description")) {
    if (!Has(item.description)) return std::nullopt;
    return Text(item.description, kPanelMoney);
  }
  if (Is(name, "research_required")) {
    if (item.requiredBuildingCount <= 0 || item.requiredBuildings == nullptr) return std::nullopt;
    // Only the first required building is shown. The list holds ids, which must be turned into a
    // table index first; an id without a type reads "NONE", whereas an empty list shows nothing at
    // all.
    const std::int32_t type = FindBuildingTypeById(item.requiredBuildings[0]);
    return Text(type < 0 ? "NONE" : BuildingTypes[type]->name, kPanelMoney);
  }
  for (std::int32_t k = 0; k < 2; ++k) {
    if (!Is(name, k == 0 ? "research_bonus_1" : "research_bonus_2")) continue;
    // bonus_1 reads modifiers[0] and bonus_2 modifiers[1], so an item with a single modifier shows
    // nothing for bonus_2.
    if (item.modifierCount <= k || item.modifiers == nullptr) return std::nullopt;
    return Text(BonusLine(item.modifiers[k], item.modifiers[k].value), kPanelMoney);
  }
  return std::nullopt;
}

// ---- (14) the player and the leader character ----

std::optional<PanelText> CharacterField(const char* name) {
  const PlayerProfile* profile = CurrentProfile;
  // This name lacks the "character_" prefix, so it has to be tested before the prefix check
  // rejects it.
  if (Is(name, "player")) {
    if (profile == nullptr) return PanelText{};
    return Text(Blanked(profile->name, sizeof profile->name), kPanelMoney);
  }
  if (std::strncmp(name, "character_", 10) != 0) return std::nullopt;
  // The index comes from the profile file: only one that names a character is used.
  if (profile == nullptr || profile->characterIndex < 0 || profile->characterIndex >= CharacterTypeCount ||
      CharacterTypes == nullptr)
    return std::nullopt;
  const CharacterType& character = CharacterTypes[profile->characterIndex];
  const char* field = name + 10;
  if (Is(field, "title")) return Text(Blanked(character.title, sizeof character.title), kPanelMoney);
  if (Is(field, "skill_points")) return Text(Printed("%d", profile->skillPoints), kPanelMoney);
  if (Is(field, "desc")) {
    if (!Has(character.description)) return std::nullopt;
    return Text(character.description, kPanelMoney);
  }
  // The order is significant: the position of a name is the index into the character's costs,
  // modifiers and modifierCounts and the profile's levels. Raising kSkillCount without adding a
  // name would leave a null entry for strlen.
  static constexpr const char* kSkills[kSkillCount] = {"charm", "smarts", "compassion", "strength", "leadership"};
  for (int s = 0; s < kSkillCount; ++s) {
    const size_t length = std::strlen(kSkills[s]);
    // For "charm_cost" the length is 5, field[5] is the '_' and part becomes "cost". Requiring the
    // '_' keeps a longer word that merely begins with a skill's name from matching.
    if (std::strncmp(field, kSkills[s], length) != 0 || field[length] != '_') continue;
    const char* part = field + length + 1;
    if (Is(part, "cost")) return Text(Printed("%d", character.costs[s]), kPanelMoney);
    for (std::int32_t k = 0; k < 2; ++k) {
      if (!Is(part, k == 0 ? "bonus_1" : "bonus_2")) continue;
      if (character.modifierCounts[s] <= k || character.modifiers[s] == nullptr) return std::nullopt;
      const Modifier& m = character.modifiers[s][k];
      // The value is multiplied by the level plus one, so level 0 already shows the plain value; a
      // value of 2 at level 3 shows "+8".
      return Text(BonusLine(m, static_cast<float>(profile->levels[s] + 1) * m.value), kPanelMoney);
    }
  }
  return std::nullopt;
}

}  // namespace

// Builds one line for each visible modifier, every line ending in a newline, the last included. A
// null array or a count of zero gives an empty string.
std::string EffectList(const Modifier* modifiers, std::int32_t count) {
  std::string list;
  for (std::int32_t i = 0; i < count && modifiers != nullptr; ++i) {
    const Modifier& m = modifiers[i];
    if (m.name[0] == '_') continue;
    const std::string value = Printed("%+.0f", static_cast<double>(m.value));
    list += value;
    if (m.isPercent) list += '%';
    // The percent sign takes up one of the columns: "+5%" gets 7 - 2 - 1 = 4 blanks. A value that
    // fills the column gets none and its text follows directly; the test below also keeps a
    // negative number from becoming a huge size_t.
    const int blanks = kEffectColumn - static_cast<int>(value.size()) - (m.isPercent ? 1 : 0);
    if (blanks > 0) list.append(static_cast<size_t>(blanks), ' ');
    list.append(m.text, strnlen(m.text, sizeof m.text));
    list += '\n';
  }
  return list;
}

// kCharacter leaves the switch for the final return, so every path returns a value. An enumerator
// added without its own case would end up in CharacterField too.
std::optional<PanelText> ScreenField(ScreenGroup group, const char* name) {
  switch (group) {
    case ScreenGroup::kDescription:
      return DescriptionField(name);
    case ScreenGroup::kInfo:
      return InfoField(name);
    case ScreenGroup::kPersonnelCount:
      return PersonnelCount(name);
    case ScreenGroup::kPersonnelDescription:
      return PersonnelDescription(name);
    case ScreenGroup::kStandardPlayer:
      return StandardPlayer(name);
    case ScreenGroup::kResearch:
      return ResearchField(name);
    case ScreenGroup::kCharacter:
      break;
  }
  return CharacterField(name);
}

std::optional<PanelText> ListAndSummaryField(const char* name, std::int32_t visibleRows, Menu& menu) {
  // These two carry no text of their own; the draw member tells the caller which lines to draw at
  // this place.
  if (Is(name, "comments_text")) return PanelText{"", kPanelMoney, false, PanelDraw::kCommentsLog};
  if (Is(name, "special_text")) return PanelText{"", kPanelMoney, false, PanelDraw::kRequestText};
  // Here the mission and sandbox titles and descriptions.
  if (Is(name, "options_distance")) return Text(Whole(EffectsViewDistance), kPanelMoney);
  if (Is(name, "treasure_desc")) {
    if (FoundTreasureType < 0 || FoundTreasureType >= Economy.treasureCount || Economy.treasures == nullptr)
      return std::nullopt;
    const ResourceType& treasure = Economy.treasures[FoundTreasureType];
    return Text("Congratulations! You have found\n" + Blanked(treasure.name, sizeof treasure.name) +
                    ".\nIf you wish, you can sell your\ntreasure in the Market.",
                kPanelMoney);
  }
  std::int32_t row = 0;
  if (std::strncmp(name, "ls_item_", 8) == 0) {
    // The digits must run to the end of the name and the row must be visible: "ls_item_3x" is
    // refused. A refused name falls through the comparisons below and ends as nullopt.
    const char* after = ReadDecimalIndex(name + 8, row);
    if (after != nullptr && *after == '\0' && row < visibleRows) {
      const char* file = menu.GetListRow(row);
      return Text(Blanked(file, kListRowSize), kPanelMoney);
    }
  }
  if (Is(name, "ls_enter")) {
    std::string text(SaveGameName, strnlen(SaveGameName, sizeof SaveGameName));
    // Unlike the player name, this cursor blinks whenever the field is drawn, without asking
    // TextEntryActive, and underscores in the typed name stay visible.
    if (SaveNameBlink.Now() == 1) text += '_';
    return Text(text, kPanelMoney);
  }
  const MissionSummary& s = Economy.summary;
  if (Is(name, "summary_buildings")) return Text(Count(s.buildings), kPanelMoney);
  if (Is(name, "summary_population")) return Text(Count(s.population), kPanelMoney);
  if (Is(name, "summary_morale")) return Text(Whole(s.morale), kPanelMoney);
  if (Is(name, "summary_attraction")) return Text(Whole(s.attraction), kPanelMoney);
  if (Is(name, "summary_environment")) return Text(Whole(s.environment), kPanelMoney);
  if (Is(name, "summary_income")) return Text(Whole(s.income), kPanelMoney);
  if (Is(name, "summary_remaining")) return Text(Whole(s.funds), kPanelMoney);
  if (Is(name, "summary_elapsed")) return Text(Count(ColonyState.monthsCounter), kPanelMoney);
  if (Is(name, "summary_rating")) {
    static constexpr const char* kMedals[] = {"Gold", "Silver", "Bronze"};
    // The check guards the index below and hides the rating when no medal was won. It relies on
    // the medal constants being consecutive in the order gold, silver, bronze.
    if (s.medal < kGoldMedal || s.medal > kBronzeMedal) return std::nullopt;
    return Text(kMedals[s.medal - kGoldMedal], kPanelMoney);
  }
  if (Is(name, "summary_score")) return Text(Whole(s.score), kPanelMoney);
  if (Is(name, "summary_skill")) return Text(Whole(s.skillPoints), kPanelMoney);
  // Takes enemyScore from the economy itself, whereas "summary_score" above reads the score in the
  // mission summary.
  if (Is(name, "score")) return Text(Whole(Economy.enemyScore), kPanelMoney);
  return std::nullopt;
}
