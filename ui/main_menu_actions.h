// The actions of the main-menu screens and of the two windows they share with a running
// game: the main menu's own buttons (leaving, the player profile, starting a mission or
// the sandbox, loading), the profile screen's character and skill buttons, the mission
// and sandbox choice, the options window's switches and held values, and the load and
// save window's rows, scrolling, loading and saving. Each list of actions is tested in
// order; the first name that matches acts.
#pragma once

#include <cstdint>
#include <functional>

#include "app/core/game_state.h"
#include "ui/menu.h"

// The result of an action that lets the input's call go on with the rest of its steps.
constexpr std::int32_t kMainMenuGoOn = -1;

// What the actions ask of the game above the interface: the music window's messages (the
// game sends nothing when it has no music window) and the end of the program.
enum class MusicMessage { kStop, kPause, kResume, kVolume };
struct MainMenuHost {
  std::function<void(MusicMessage message, int volume)> music;
  std::function<void()> quit;
};
void SetMainMenuHost(MainMenuHost host);

// The main menu's own actions (only while InMainMenu is 1), in their order:
// "mainmenu_exit", the inert buttons, "standard_player", "start_mission",
// "start_sandbox", "back_main", "button_x", "new_player", "player_ok", "mainmenu_start",
// "loadgame", "load" and the profile rows of "_player". 1 or 2 ends the call.
std::int32_t RunMainMenuAction(Menu& menu, Button& button, MenuList& menus);

// The actions these screens share with a running game (clicked): the character and skill
// buttons, the mission and sandbox choice, the option switches, and the load and save
// window. 1 ends the call.
std::int32_t RunSharedScreenAction(Menu& menu, Button& button, MenuList& menus);
// Whether the button is one of those shared actions (whether or not it then acts).
bool IsSharedScreenAction(const Menu& menu, const Button& button);
// Their held buttons, one step a repeat: the view distance, the music and effects
// volumes, the list's scrolling. True when the name is one of them.
bool RunHeldScreenAction(Menu& menu, Button& button);

// ---- The steps, for the tables that join them ----

// Starting a game after its command is set: the three message scripts loaded, the
// list's own steps, the screen hidden and its buttons reset, the interface's state set
// back, and the leader character's skills applied (each skill its level + 1 times).
void StartGame(Menu& menu, const std::function<void()>& missionSteps);

// "character_next", "character_previous": the next or previous leader character (with a
// wrap), its skill points and levels taken. Nothing without characters.
void StepCharacter(std::int32_t by);
// A skill bought (charm 0, smarts 1, compassion 2, strength 3, leadership 4): when its
// cost is not above the points left and its level is below 9, the level rises, the
// points fall and the skill's modifiers apply once.
void BuySkill(int skill);
// The held values' steps, by name; false for another name.
bool StepHeldValue(const char* name);
// The load and save window's row `row` (0 .. visibleRows - 1): the saved game's name
// without ".sav" into SaveGameName, when the list has such a row.
void ChooseSaveRow(Menu& menu, int row);
// "%s.sav" of SaveGameName when it fits SaveGameName and is in the window's list.
bool SaveNameListed(const Menu& menu, char (&listed)[kSaveGameNameSize]);
