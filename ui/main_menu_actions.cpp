// The main-menu screens' actions and those of the options and load and save windows.
#include "ui/main_menu_actions.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/game_state.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "app/core/sound_manager.h"
#include "colony/economy.h"
#include "colony/leader_skills.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "colony/modifiers.h"
#include "colony/player_profile.h"
#include "gamedata/data_tables.h"
#include "gamedata/map_grid.h"
#include "platform/files/files.h"
#include "save/profile_file.h"

namespace {

// A static inside the function is built on first use, so the callbacks can be set or asked for
// however early, even while other files' globals are being built.
MainMenuHost& Host() {
  static MainMenuHost host;
  return host;
}

void SendMusic(MusicMessage message, int volume = 0) {
  if (Host().music) Host().music(message, volume);
}

bool Is(const UiElement& e, const char* name) { return std::strcmp(e.name, name) == 0; }
bool IsAnyCase(const UiElement& e, const char* name) { return strcasecmp(e.name, name) == 0; }
bool Begins(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

Menu* FindMenu(MenuList& menus, const char* name, bool anyCase) {
  for (Menu* m = menus.head; m != nullptr; m = m->next)
    if (anyCase ? IsAnyCase(*m, name) : Is(*m, name)) return m;
  return nullptr;
}

void HideMenu(Menu& menu) {
  menu.state = kMenuHidden;
  menu.linkDepth = 0;
}

// The interface's state when a game starts or is loaded.
void LeaveTheMenus() {
  InMainMenu = 0;
  ActiveMenuId = -1;
  SelectedBuildingType = 0;
  ToolMode = 0;
}

// The files of "save_game" that match the pattern, into the menu's list.
void ListSaveFolder(Menu& menu, const char* pattern) {
  // If the folder cannot be entered, the menu keeps its earlier list. The return to the root
  // folder is made either way, so that later file work starts from there.
  if (EnterGameFolder("save_game")) menu.FillFileList(pattern);
  EnterRootFolder();
}

void ListSaveFolderOf(MenuList& menus, const char* menuName, const char* pattern, bool anyCase) {
  if (Menu* m = FindMenu(menus, menuName, anyCase)) ListSaveFolder(*m, pattern);
}

// The leader character's figures taken into the profile.
void TakeCharacter(PlayerProfile& p, std::int32_t index) {
  // The index is kept even when it names no character; the figures are then zeroed so that none of
  // the previous character's points or levels remain.
  p.characterIndex = index;
  if (!IsCharacterInTable(index)) {
    p.skillPoints = 0;
    std::fill(std::begin(p.levels), std::end(p.levels), 0);
    return;
  }
  const CharacterType& c = CharacterTypes[index];
  p.skillPoints = c.skillPoints;
  std::copy(std::begin(c.levels), std::end(c.levels), std::begin(p.levels));
}

// Looks in "missions" for the name with ".msf" added, so "ID_mis1" is looked for as "ID_mis1.msf",
// and closes the file at once, as only its presence counts. The root folder is entered again
// whether or not it was found.
bool MissionStateFileExists(const char* missionName) {
  const std::string file = std::string(missionName) + ".msf";
  bool exists = false;
  if (EnterGameFolder("missions")) {
    if (std::FILE* f = FileOpen(file.c_str(), "r")) {
      std::fclose(f);
      exists = true;
    }
  }
  EnterRootFolder();
  return exists;
}

std::int32_t StartMissionAction(Menu& menu) {
  if (!CampaignMissions.HasCurrent() || !CampaignMissions.IsCurrentUnlocked()) return kMainMenuGoOn;
  // The command depends on the state file: with one the mission's map is started, without one a
  // new random map is asked for.
  GameCommand =
      MissionStateFileExists(CampaignMissions.GetCurrentName()) ? Command::StartMissionMap : Command::NewRandomMap;
  // StartGame runs these steps after it has loaded the message scripts, and before the menus are
  // left and the leader's skills applied.
  StartGame(menu, [] {
    CampaignMissions.StartMission();
    CampaignMissions.ReloadScript();
    CampaignMissions.SetResult(0);
  });
  return 2;
}

std::int32_t StartSandboxAction(Menu& menu) {
  if (!SandboxMissions.HasCurrent()) return kMainMenuGoOn;
  GameCommand = Command::NewRandomMap;
  // A campaign mission chosen on the other screen is not judged in the sandbox.
  CampaignMissions.Select("###");
  StartGame(menu, [] {
    SandboxMissions.StartMission();
    SandboxMissions.SetResult(0);
  });
  return 2;
}

void ListStockedGoods() {
  // GoodsAt gives a row to a good that has stock or is listed. A listed good that sells out
  // therefore keeps its row while the window is open, and the rows under it do not shift beneath a
  // held sell button; this call on closing drops it.
  for (std::int32_t i = 0; i < Economy.resourceCount; ++i) Economy.resources[i].listed = Economy.resources[i].stock > 0;
  for (std::int32_t i = 0; i < Economy.treasureCount; ++i) Economy.treasures[i].listed = Economy.treasures[i].stock > 0;
}

std::int32_t CloseToMainMenu(Menu& menu, MenuList& menus) {
  HideMenu(menu);
  TextEntryActive = 0;
  if (Is(menu, "production")) {
    ListStockedGoods();
    menu.listScroll = 0;
  }
  Menu* main = FindMenu(menus, "_mainmenu", false);
  if (main == nullptr) return kMainMenuGoOn;
  main->state = kMenuShown;
  main->linkDepth = 0;
  return 2;
}

void NewPlayer() {
  CampaignMissions.ClearCompleted();
  // The default profile is made only when there is none, and the second test covers the case that
  // there is still none afterwards.
  if (CurrentProfile == nullptr) MakeDefaultProfile();
  if (CurrentProfile == nullptr) return;
  TakeCharacter(*CurrentProfile, IsCharacterInTable(0) ? 0 : -1);
  // The index is 0 even where TakeCharacter was given -1 and zeroed the figures; StepCharacter and
  // BuySkill test the index against the table before using it.
  CurrentProfile->characterIndex = 0;
  std::strcpy(CurrentProfile->name, "Player");
}

void StartProfileScreen(MenuList& menus) {
  MakeDefaultProfile();
  if (Menu* player = FindMenu(menus, "_player", false)) {
    ListSaveFolder(*player, "*.apf");
    // The row's text gets the extension added: "ann" loads "ann.apf".
    const std::string first = std::string(player->GetListRow(0)) + ".apf";
    LoadPlayerProfile(first.c_str());
  }
  SaveGameName[0] = '\0';
}

// The name with ".sav" cut, bounded to SaveGameName.
void SetSaveGameNameFromFile(const std::string& file) {
  // "harbour.sav" has 11 characters and keeps 7, "harbour"; the last four go whatever they are.
  // With fewer than four characters the unsigned subtraction would wrap, so nothing is kept.
  const size_t keep = file.size() >= 4 ? file.size() - 4 : 0;
  std::snprintf(SaveGameName, sizeof SaveGameName, "%.*s",
                static_cast<int>(std::min<size_t>(keep, kSaveGameNameSize - 1)), file.c_str());
}

// "load": with the typed name's "%s.sav" in the window's list, the load is posted with
// that name and the menus are left; 1 for an empty name, kMainMenuGoOn for one not
// listed, 0 when posted.
std::int32_t PostListedLoad(Menu& menu, std::int32_t fromMainMenu) {
  if (SaveGameName[0] == '\0') return 1;
  char listed[kSaveGameNameSize];
  if (!SaveNameListed(menu, listed)) return kMainMenuGoOn;
  GameCommand = Command::LoadSavedGame;
  LoadFromMainMenu = fromMainMenu;
  // From here SaveGameName holds the extension: "harbour" has become "harbour.sav".
  std::snprintf(SaveGameName, sizeof SaveGameName, "%s", listed);
  LeaveTheMenus();
  return 0;
}

std::int32_t LoadFromMainMenuAction(Menu& menu) {
  const std::int32_t result = PostListedLoad(menu, 1);
  // Only 0 means that the load was posted, so kMainMenuGoOn must not be 0. Other results go back
  // at once, with the window still open for another name.
  if (result != 0) return result;
  HideMenu(menu);
  MapSize = kDefaultMapSize;
  LoadMessageScripts();
  ResetButtons(menu);
  return 2;
}

// The profile rows of "_player": the file chosen, its blanks as '_'.
void ChooseProfileRow(Menu& menu, const Button& button) {
  for (int i = 0; i < menu.visibleRows; ++i) {
    char row[32];
    std::snprintf(row, sizeof row, "ls_item_%d", i);
    if (!Is(button, row)) continue;
    // Widened so that the sum of scroll and row cannot overflow. The index is then held to both
    // fileCount and the list's real size.
    const long long index = static_cast<long long>(menu.listScroll) + i;
    if (index < 0 || index >= menu.fileCount || index >= static_cast<long long>(menu.fileList.size())) return;
    std::string file = menu.fileList[static_cast<size_t>(index)];
    std::replace(file.begin(), file.end(), ' ', '_');
    LoadPlayerProfile(file.c_str());
    return;
  }
}

void CloseLoadSave(Menu& menu) {
  // A menu that is on by default stays shown; only its buttons are reset.
  if (!menu.onByDefault) HideMenu(menu);
  ResetButtons(menu);
}

std::int32_t LoadInGameAction(Menu& menu) {
  const std::int32_t result = PostListedLoad(menu, 0);
  if (result != 0) return result;
  TextEntryActive = 0;
  CloseLoadSave(menu);
  return 1;
}

void SaveInGameAction(Menu& menu) {
  // An empty name posts no save and leaves the window and the text entry as they were.
  if (SaveGameName[0] == '\0') return;
  GameCommand = Command::SaveCurrentGame;
  ActiveMenuId = -1;
  // ".sav" once, and only when it fits the name.
  const size_t length = std::strlen(SaveGameName);
  const bool hasExtension = length >= 4 && std::strcmp(SaveGameName + length - 4, ".sav") == 0;
  // The sum must be below the size, which leaves a byte for the end mark: "harbour" needs 12 bytes
  // as "harbour.sav". A name too long for this is kept without the extension.
  if (!hasExtension && length + 4 < kSaveGameNameSize) std::strcat(SaveGameName, ".sav");
  SelectedBuildingType = 0;
  ToolMode = 0;
  TextEntryActive = 0;
  CloseLoadSave(menu);
}

struct SkillButton {
  const char* name;
  int skill;
};
// The number is the position in a CharacterType's costs and modifiers and in the profile's levels.
// The rows are not in that order, so a skill's number cannot be taken from its place here.
constexpr SkillButton kSkillButtons[] = {{"character_charm_add", 0},
                                         {"character_compassion_add", 2},
                                         {"character_leadership_add", 4},
                                         {"character_smarts_add", 1},
                                         {"character_strength_add", 3}};

void Toggle(std::int32_t& flag) { flag = flag ? 0 : 1; }

struct OptionCommand {
  const char* name;
  std::int32_t command;
};
// These switches are only posted through GameCommand, while the flags in RunOptionSwitch are
// changed on the spot.
constexpr OptionCommand kOptionCommands[] = {
    {"options_object", Command::ToggleObjectsHw},    {"options_terrain", Command::ToggleTerrainHw},
    {"options_videomode", Command::ChangeVideoMode}, {"options_filtering", Command::CycleTextureFilter},
    {"options_dither", Command::ToggleDither},       {"options_specular", Command::ToggleSpecular},
};

// The option switches; true when the name is one of them.
bool RunOptionSwitch(const Button& button) {
  if (Is(button, "camera_lock")) {
    Toggle(CameraLock);
  } else if (Is(button, "options_music_enable")) {
    // With music disabled nothing changes, yet the name still counts as handled.
    if (MusicDisabled == 0) {
      Toggle(MusicOn);
      SendMusic(MusicOn ? MusicMessage::kResume : MusicMessage::kPause);
    }
  } else if (Is(button, "options_effects_enable")) {
    Toggle(SoundEffectsOn);
  } else if (Is(button, "options_particle")) {
    Toggle(ParticlesOn);
  } else if (Is(button, "options_caustic")) {
    Toggle(CausticsOn);
  } else {
    for (const OptionCommand& o : kOptionCommands) {
      if (!Is(button, o.name)) continue;
      GameCommand = o.command;
      return true;
    }
    return false;
  }
  return true;
}

void SendMusicVolume() {
  // Turns the range -10000 to 0 into 0 to 1000: a volume of -2500 is sent as 750.
  if (MusicDisabled == 0) SendMusic(MusicMessage::kVolume, (MusicVolume + 10000) / 10);
}

void SetEffectsVolume() {
  if (GameSoundManager != nullptr) GameSoundManager->SetVolumeAll(EffectsVolume);
}

}  // namespace

void SetMainMenuHost(MainMenuHost host) { Host() = std::move(host); }

void StartGame(Menu& menu, const std::function<void()>& missionSteps) {
  LoadMessageScripts();
  if (missionSteps) missionSteps();
  HideMenu(menu);
  LeaveTheMenus();
  TextEntryActive = 0;
  ResetButtons(menu);
  // Without a profile -1 is passed, an index that names no character. The second argument the
  // callback receives is not used.
  ApplyLeaderSkills(CurrentProfile != nullptr ? CurrentProfile->characterIndex : -1,
                    [](const Modifier& m, float) { ApplyModifierGlobal(m); });
}

void StepCharacter(std::int32_t by) {
  if (CurrentProfile == nullptr || CharacterTypeCount <= 0 || CharacterTypes == nullptr) return;
  std::int32_t index = CurrentProfile->characterIndex;
  // An index from a profile that names no character starts again from the first.
  if (!IsCharacterInTable(index)) index = by > 0 ? -1 : 0;
  // With no valid index, a step of 1 goes from -1 to 0, the first character, and a step of -1 goes
  // from 0 to -1, which wraps to the last.
  index += by;
  if (index >= CharacterTypeCount) index = 0;
  if (index < 0) index = CharacterTypeCount - 1;
  // Replaces the skill points and levels with the new character's own, so levels bought before the
  // step are lost.
  TakeCharacter(*CurrentProfile, index);
}

void BuySkill(int skill) {
  if (CurrentProfile == nullptr || skill < 0 || skill >= kSkillCount) return;
  PlayerProfile& p = *CurrentProfile;
  if (!IsCharacterInTable(p.characterIndex)) return;
  const CharacterType& c = CharacterTypes[p.characterIndex];
  // The points may be spent down to exactly 0, and a level at kMaxLevel cannot be raised further.
  if (c.costs[skill] > p.skillPoints || p.levels[skill] >= ProfileFileLimits::kMaxLevel) return;
  ++p.levels[skill];
  p.skillPoints -= c.costs[skill];
  // All modifiers of the skill are applied anew for each level bought.
  for (std::int32_t m = 0; m < c.modifierCounts[skill]; ++m) ApplyModifierGlobal(c.modifiers[skill][m]);
}

bool StepHeldValue(const char* name) {
  const std::string_view n(name);
  if (n == "options_distance_down" || n == "options_distance_up") {
    // The far limit follows the map: size 64 gives 192. Each direction tests only its own limit,
    // so a step up from beyond the far limit brings the distance back to it.
    const float far = static_cast<float>(MapSize) * 3.0f;
    EffectsViewDistance = n == "options_distance_down" ? std::max(EffectsViewDistance - 2.0f, 35.0f)
                                                       : std::min(EffectsViewDistance + 2.0f, far);
    GameCommand = Command::ApplyViewDistance;
  } else if (n == "options_music_minus" || n == "options_music_plus") {
    // Twenty steps cover the whole range from -10000 to 0; the effects below take 48 steps of 100
    // from -4800.
    MusicVolume = std::clamp(MusicVolume + (n == "options_music_minus" ? -500 : 500), -10000, 0);
    SendMusicVolume();
  } else if (n == "options_effects_minus" || n == "options_effects_plus") {
    EffectsVolume = std::clamp(EffectsVolume + (n == "options_effects_minus" ? -100 : 100), -4800, 0);
    SetEffectsVolume();
  } else {
    return false;
  }
  return true;
}

void ChooseSaveRow(Menu& menu, int row) {
  const long long index = static_cast<long long>(menu.listScroll) + row;
  if (row < 0 || row >= menu.visibleRows || index < 0 || index >= menu.fileCount ||
      index >= static_cast<long long>(menu.fileList.size()))
    return;
  SetSaveGameNameFromFile(menu.fileList[static_cast<size_t>(index)]);
}

bool SaveNameListed(const Menu& menu, char (&listed)[kSaveGameNameSize]) {
  // snprintf gives the length the full name would need, so a count at or above the size means it
  // was cut, and a cut name must not match another file.
  const int n = std::snprintf(listed, sizeof listed, "%s.sav", SaveGameName);
  if (n < 0 || static_cast<size_t>(n) >= kSaveGameNameSize || static_cast<size_t>(n) >= sizeof listed) return false;
  const auto end = menu.fileList.begin() + std::min<std::int32_t>(menu.fileCount, menu.fileList.size());
  return std::find(menu.fileList.begin(), end, std::string(listed)) != end;
}

// The result is 1, 2 or kMainMenuGoOn. Branches that reach the end have done their work and still
// let the caller go on; a start or a close that was refused ends there too.
std::int32_t RunMainMenuAction(Menu& menu, Button& button, MenuList& menus) {
  if (IsAnyCase(button, "mainmenu_exit")) {
    if (Host().quit) Host().quit();
    if (MusicOn) SendMusic(MusicMessage::kStop);
    return 1;
  }
  if (IsAnyCase(button, "options_audio") || IsAnyCase(button, "options_video") || Is(button, "colony_help") ||
      Is(button, "loadsave"))
    return 1;
  if (IsAnyCase(button, "standard_player")) {
    Toggle(TextEntryActive);
    return 1;
  }
  if (IsAnyCase(button, "start_mission")) {
    const std::int32_t result = StartMissionAction(menu);
    if (result != kMainMenuGoOn) return result;
  } else if (IsAnyCase(button, "start_sandbox")) {
    const std::int32_t result = StartSandboxAction(menu);
    if (result != kMainMenuGoOn) return result;
  } else if (Is(button, "back_main")) {
    GameCommand = Command::ReturnToMainMenu;
    HideMenu(menu);
    for (Menu* m = menus.head; m != nullptr; m = m->next) m->listScroll = 0;
  } else if (Is(button, "button_x")) {
    const std::int32_t result = CloseToMainMenu(menu, menus);
    if (result != kMainMenuGoOn) return result;
  } else if (Is(button, "new_player")) {
    NewPlayer();
  } else if (Is(button, "player_ok")) {
    SavePlayerProfile(0);
    ListSaveFolderOf(menus, "_player", "*.apf", false);
    SaveGameName[0] = '\0';
  } else if (Is(button, "mainmenu_start")) {
    StartProfileScreen(menus);
  } else if (Is(button, "loadgame")) {
    ListSaveFolderOf(menus, "load_save", "*.sav", false);
    SaveGameName[0] = '\0';
  } else if (Is(button, "load")) {
    return LoadFromMainMenuAction(menu);
  } else if (Begins(button.name, "ls_ite") && Is(menu, "_player")) {
    ChooseProfileRow(menu, button);
  }
  return kMainMenuGoOn;
}

std::int32_t RunSharedScreenAction(Menu& menu, Button& button, MenuList& menus) {
  if (Is(button, "character_next")) {
    StepCharacter(1);
  } else if (Is(button, "character_previous")) {
    StepCharacter(-1);
  } else if (Begins(button.name, "ID_mis")) {
    if (CampaignMissions.IsAvailable(button.name)) CampaignMissions.Select(button.name);
  } else if (Begins(button.name, "ID_san")) {
    SandboxMissions.Select(button.name);
  } else if (RunOptionSwitch(button)) {
  } else if (Is(button, "loadsave") || Is(button, "loadsave1")) {
    ListSaveFolderOf(menus, "load_save", "*.sav", true);
    SaveGameName[0] = '\0';
    // Typing is switched on only during a game; in the main menu the flag is left as it was.
    if (InMainMenu == 0) TextEntryActive = 1;
  } else if (Begins(button.name, "ls_item_") && Is(menu, "load_save")) {
    for (int i = 0; i < menu.visibleRows; ++i) {
      char row[32];
      std::snprintf(row, sizeof row, "ls_item_%d", i);
      if (Is(button, row)) ChooseSaveRow(menu, i);
    }
  } else if (Is(button, "load") && InMainMenu == 0) {
    // In the main menu "load" and "save" fall through to the skill buttons, match none and do
    // nothing.
    return LoadInGameAction(menu);
  } else if (Is(button, "save") && InMainMenu == 0) {
    SaveInGameAction(menu);
  } else {
    for (const SkillButton& s : kSkillButtons)
      if (Is(button, s.name)) BuySkill(s.skill);
  }
  return kMainMenuGoOn;
}

bool IsSharedScreenAction(const Menu& menu, const Button& button) {
  // Must be kept in step with the names RunSharedScreenAction handles. "load" and "save" are
  // accepted here even in the main menu, where that function does nothing with them.
  static const char* const kNames[] = {"character_next",
                                       "character_previous",
                                       "camera_lock",
                                       "options_music_enable",
                                       "options_effects_enable",
                                       "options_particle",
                                       "options_caustic",
                                       "loadsave",
                                       "loadsave1",
                                       "load",
                                       "save"};
  for (const char* name : kNames)
    if (Is(button, name)) return true;
  for (const SkillButton& s : kSkillButtons)
    if (Is(button, s.name)) return true;
  for (const OptionCommand& o : kOptionCommands)
    if (Is(button, o.name)) return true;
  return Begins(button.name, "ID_mis") || Begins(button.name, "ID_san") ||
         (Begins(button.name, "ls_item_") && Is(menu, "load_save"));
}

bool RunHeldScreenAction(Menu& menu, Button& button) {
  if (Is(button, "ls_scroll_up")) {
    if (menu.listScroll > 0) --menu.listScroll;
    return true;
  }
  if (Is(button, "ls_scroll_down")) {
    // Twelve files in ten visible rows stop the scroll at 2.
    if (menu.fileCount > menu.listScroll + menu.visibleRows) ++menu.listScroll;
    return true;
  }
  return StepHeldValue(button.name);
}
