// Drawing a menu: its background quad and its buttons over the frame with the 2-D states,
// the tooltip and the data texts; and one button's quad, whose visibility, image and tint
// follow its name and the game state it stands for.
#include <cstring>

#include "app/core/bitmap_font.h"
#include "app/core/game_state.h"
#include "app/core/options.h"
#include "colony/colony_clock.h"
#include "colony/colony_state.h"
#include "colony/economy.h"
#include "colony/leader_skills.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/player_profile.h"
#include "colony/products.h"
#include "gamedata/building_types.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "platform/base/checked_convert.h"
#include "ui/colony_actions.h"
#include "ui/menu.h"
#include "ui/menu_actions.h"

namespace {

constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;
constexpr D3DCOLOR kUnavailableTint = 0xFFFF0000u;
// The strip of the image a minimised menu shows.
constexpr float kMinimisedStrip = 0.025f;
// Building buttons: 't' and up to four more characters.
constexpr size_t kBuildingButtonNameMax = 5;

bool Named(const Button& button, const char* name) { return std::strcmp(button.name, name) == 0; }

struct MedalButton {
  const char* name;
  std::int32_t medal;
};
constexpr MedalButton kMedalButtons[] = {
    {"summary_gold", kGoldMedal}, {"summary_silver", kSilverMedal}, {"summary_bronze", kBronzeMedal}};

// The skill level pictures' buttons with their skill (charm, smarts, compassion, strength,
// leadership).
struct LevelButton {
  const char* name;
  int skill;
};
constexpr LevelButton kLevelButtons[] = {
    {"charm_level", 0}, {"smarts_level", 1}, {"compassion_level", 2}, {"strength_level", 3}, {"leadership_level", 4}};

IDirect3DTexture8* const* LevelPictures = nullptr;
int LevelPictureCount = 0;

// The picture of a skill level 0 .. 9; a level from a profile outside them shows none.
IDirect3DTexture8* LevelPicture(std::int32_t level) {
  return LevelPictures != nullptr && level >= 0 && level < LevelPictureCount ? LevelPictures[level] : nullptr;
}
bool Begins(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The selected building type, or null when none is selected or the index names no type of
// the table.
const BuildingType* SelectedType() {
  if (SelectedBuildingType < 0 || SelectedBuildingType >= BuildingTypeCount || BuildingTypes == nullptr) return nullptr;
  return BuildingTypes[SelectedBuildingType];
}

// Whether the colony may build the type now.
bool MayBuild(std::int32_t typeIndex) { return IsBuildingTypeAvailableGlobal(typeIndex); }

// The buttons the main menu never draws: they belong to a running game.
bool GameOnlyButton(const Button& b) {
  return Named(b, "save") || Named(b, "options_video") || Named(b, "options_audio") || Named(b, "colony_help");
}

// The rating faces: "smiley_<m|a|e>_<0|1|2>" drawn only while their rating is in range.
bool SmileyHidden(const Button& b) {
  if (!Begins(b.name, "smiley_") || std::strlen(b.name) != 10 || b.name[8] != '_') return false;
  const char level = b.name[9];
  if (level < '0' || level > '2') return false;
  float rating;
  switch (b.name[7]) {
    case 'm':
      rating = ColonyState.morale;
      break;
    case 'a':
      rating = ColonyState.attraction;
      break;
    case 'e':
      rating = ColonyState.environment;
      break;
    default:
      return false;
  }
  switch (level) {
    case '0':
      return !(rating < -40.0f);
    case '1':
      return !(rating >= -40.0f && rating <= 40.0f);
    default:
      return !(rating > 40.0f);
  }
}

// The description window's effect bars "desc_<rating>_<g|r>_<0..4>": green bars light at 1,
// 6, 12, 18 and 24 points of the selected type's effect, red ones at -1, -7, -13, -19, -25.
bool DescriptionBarHidden(const Button& b, const BuildingType& type) {
  struct Rating {
    const char* prefix;
    std::int32_t value;
  };
  const Rating ratings[] = {{"desc_morale_", type.effects.morale},
                            {"desc_attraction_", type.effects.attraction},
                            {"desc_environment_", type.effects.environment}};
  static constexpr std::int32_t kGreen[5] = {1, 6, 12, 18, 24};
  static constexpr std::int32_t kRed[5] = {-1, -7, -13, -19, -25};
  for (const Rating& rating : ratings) {
    if (!Begins(b.name, rating.prefix)) continue;
    const char* bar = b.name + std::strlen(rating.prefix);
    if (std::strlen(bar) != 3 || bar[1] != '_' || bar[2] < '0' || bar[2] > '4') return false;
    const int level = bar[2] - '0';
    if (bar[0] == 'g') return rating.value < kGreen[level];
    if (bar[0] == 'r') return rating.value > kRed[level];
    return false;
  }
  return false;
}

// A building button of the build menu whose type cannot be built now.
bool Unavailable(const Button& b) {
  return b.name[0] == 't' && std::strlen(b.name) <= kBuildingButtonNameMax && b.dataIndex >= 0 &&
         !MayBuild(b.dataIndex);
}

}  // namespace

void SetLevelPictures(IDirect3DTexture8* const* pictures, int count) {
  LevelPictures = pictures;
  LevelPictureCount = pictures != nullptr ? count : 0;
}

namespace {

// A menu's background quad: the whole image, or a minimised menu's edge strip of it. An
// image not loaded yet is looked up (without an entry, from the next frame on).
void DrawBackground(IDirect3DDevice8* device, Menu& menu) {
  const float width = static_cast<float>(UiScreenWidth), height = static_cast<float>(UiScreenHeight);
  const float left = width * menu.x, top = height * menu.y;
  float u1 = 1.0f, v1 = 1.0f;
  if (menu.minimised) {
    if (menu.savedSize[0] >= menu.savedSize[1]) {
      u1 = kMinimisedStrip;
    } else {
      v1 = kMinimisedStrip;
    }
  }
  const bool indexed = IsUiTextureIndex(menu.textureIndex);
  if (indexed && UiTextureAt(menu.textureIndex) == nullptr) menu.LoadBackground(device);
  device->SetTexture(0, indexed ? UiTextureAt(menu.textureIndex) : nullptr);
  DrawUiQuad(device, left, top, width * menu.w + left, height * menu.h + top, kOpaqueWhite, 0.0f, 0.0f, u1, v1);
  if (!indexed) menu.LoadBackground(device);
}

}  // namespace

void DrawMainMenuBackdrop(IDirect3DDevice8* device, const MenuList& menus) {
  if (device == nullptr) return;
  Menu* main = nullptr;
  for (Menu* m = menus.head; m != nullptr; m = m->next) {
    if (m->name[0] != '_' || std::strcmp(m->name, "_title") == 0) continue;  // the title only before
    if (m->state > kMenuHidden) return;                                      // a screen is up and draws itself
    if (main == nullptr && std::strcmp(m->name, "_mainmenu") == 0) main = m;
  }
  if (main == nullptr) return;
  // Its picture is taken at once (the screen may have been released), not from the next frame.
  if (!IsUiTextureIndex(main->textureIndex)) main->LoadBackground(device);
  BeginScreenDrawing(device);
  DrawBackground(device, *main);
  EndScreenDrawing(device);
}

void Menu::Draw(IDirect3DDevice8* device, BitmapFont* font, BitmapFont* smallFont) {
  if (device == nullptr || state <= kMenuHidden) return;
  if (!loaded) LoadTextures(device);

  BeginScreenDrawing(device);
  DrawBackground(device, *this);

  for (Button* b = buttons; b != nullptr; b = b->next) {
    if (minimised && std::strcmp(b->name, "maximize") != 0 && std::strcmp(b->name, "minimize") != 0) continue;
    if (IsIdleSellButton(*this, b->name)) continue;
    b->Draw(device, x, y);
  }

  EndScreenDrawing(device);

  if (minimised) return;
  if (enableTooltipText) DrawTooltip(font);
  for (Button* b = buttons; b != nullptr; b = b->next)
    if (b->enableData) b->DrawData(device, x, y, font, smallFont, visibleRows, listScroll, *this);
}

void Menu::DrawTooltip(BitmapFont* font) {
  if (font != nullptr) {
    const D3DCOLOR colour = 0xFF000000u | (static_cast<D3DCOLOR>(tooltipColour[0] & 0xFF) << 16) |
                            (static_cast<D3DCOLOR>(tooltipColour[1] & 0xFF) << 8) |
                            static_cast<D3DCOLOR>(tooltipColour[2] & 0xFF);
    font->DrawText((tooltipPos[0] + x) * static_cast<float>(UiScreenWidth),
                   (tooltipPos[1] + y) * static_cast<float>(UiScreenHeight), colour, PendingTooltip, 0);
  }
  PendingTooltip[0] = '\0';
}

void Button::Draw(IDirect3DDevice8* device, float menuX, float menuY) {
  // 1. The buttons whose visibility follows the game state, set at every draw.
  const BuildingType* selected = SelectedType();
  if (Named(*this, "desc_build") || Named(*this, "details"))
    state = selected != nullptr ? kButtonNormal : kButtonHidden;
  if (Named(*this, "make")) state = MakeButtonState(state);
  // The view from inside is offered over a working building with a weapon; off the map or
  // over empty ground the button stays as it was.
  if (Named(*this, "enter_bld")) {
    const MapCell* cell =
        CellAt(TruncateToRange<std::int32_t>(CursorCell.row), TruncateToRange<std::int32_t>(CursorCell.column));
    if (cell != nullptr && cell->typeIndex >= 0 && cell->typeIndex < BuildingTypeCount)
      state = cell->MAP_WORKING != 0 && BuildingTypes[cell->typeIndex]->weapon > 0 ? kButtonNormal : kButtonHidden;
  }
  // The medal of the mission's summary: only the one won is shown (and hit).
  for (const MedalButton& medal : kMedalButtons) {
    if (!Named(*this, medal.name)) continue;
    state = Economy.summary.medal == medal.medal ? kButtonNormal : kButtonHidden;
    linkDepth = 0;
  }

  // 2-5. Buttons not drawn now.
  if (state < 0) return;
  if (InMainMenu && GameOnlyButton(*this)) return;
  if (SmileyHidden(*this)) return;
  if (Begins(name, "desc_") && (selected == nullptr || DescriptionBarHidden(*this, *selected))) return;

  // 6. The quad, tinted red for a building the colony cannot build now.
  const float width = static_cast<float>(UiScreenWidth), height = static_cast<float>(UiScreenHeight);
  const float left = (menuX + x) * width, top = (menuY + y) * height;
  const D3DCOLOR diffuse = Unavailable(*this) ? kUnavailableTint : kOpaqueWhite;

  // 7. The images, loaded again when another menu's release emptied their entries.
  if (IsUiTextureIndex(textureIndex) && UiTextureAt(textureIndex) == nullptr) LoadTextures(device);
  if (IsUiTextureIndex(offTextureIndex) && UiTextureAt(offTextureIndex) == nullptr) LoadTextures(device);
  IDirect3DTexture8* onImage = UiTextureAt(textureIndex);
  IDirect3DTexture8* offImage = UiTextureAt(offTextureIndex);
  IDirect3DTexture8* image = clickable && state != kButtonNormal ? onImage : offImage;

  // 8. Images chosen by the name.
  if (Named(*this, "desc_p") && selected != nullptr) image = selected->picture;
  // The chosen personnel type's picture; nothing while none is chosen.
  if (Named(*this, "personnel_pic")) {
    if (SelectedPersonnel < 0 || SelectedPersonnel >= PersonnelTypeCount || PersonnelTypes == nullptr) return;
    image = PersonnelTypes[SelectedPersonnel].picture;
  }
  // The chosen mission and sandbox entry lit.
  for (const MissionList* list : {&CampaignMissions, &SandboxMissions})
    if (list->HasCurrent() && Named(*this, list->GetCurrentName())) image = onImage;
  for (const GameSpeedButton& speed : kGameSpeedButtons)
    if (Named(*this, speed.name) && ColonyState.gameSpeed == speed.millisecondsPerDay) image = onImage;
  // The chosen research item's picture; nothing for an item without one, or a choice that
  // names no item.
  if (Named(*this, "x_r0_p")) {
    if (SelectedResearch < 0 || SelectedResearch >= ResearchTypeCount || ResearchTypes == nullptr ||
        ResearchTypes[SelectedResearch].picture == nullptr)
      return;
    image = ResearchTypes[SelectedResearch].picture;
  }
  // The leader's picture, and the pictures of the profile's skill levels.
  if (Named(*this, "character_pic") && CurrentProfile != nullptr && CurrentProfile->characterIndex >= 0) {
    if (!IsCharacterInTable(CurrentProfile->characterIndex)) return;
    image = CharacterTypes[CurrentProfile->characterIndex].portrait;
    if (image == nullptr) return;
  }
  for (const LevelButton& level : kLevelButtons)
    if (Named(*this, level.name) && CurrentProfile != nullptr)
      image = LevelPicture(CurrentProfile->levels[level.skill]);
  // The view of the comments log in force lit.
  if ((Named(*this, "comments_summary") && Comments.orderFlag == kLogByPendingCount) ||
      (Named(*this, "comments_latest") && Comments.orderFlag == kLogInQueueOrder)) {
    if (onImage != nullptr) image = onImage;
  }
  struct Toggle {
    const char* name;
    std::int32_t on;
  };
  const Toggle toggles[] = {
      {"camera_lock", CameraLock}, {"options_music_enable", MusicOn}, {"options_effects_enable", SoundEffectsOn}};
  for (const Toggle& toggle : toggles) {
    if (!Named(*this, toggle.name)) continue;
    IDirect3DTexture8* shown = toggle.on ? onImage : offImage;
    if (shown != nullptr) image = shown;
  }

  // 9. The quad itself.
  device->SetTexture(0, image);
  DrawUiQuad(device, left, top, w * width + left, h * height + top, diffuse);
}
