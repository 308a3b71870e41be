// What the player does with keyboard and mouse on the map itself, in the order the frame
// update runs it: the hidden key sequences, the debug and editor keys, the tool keys with
// the five world tools (raise and lower the ground, demolish, place a building with its
// connection pieces, hunt for treasure), the camera's keys, edge scrolling and zoom with
// the map click, the top view, coasting, and the view from inside a building with its
// weapon. Keys are DirectInput codes: positions on the keyboard, whatever its layout.
#pragma once

#include <cstdint>
#include <functional>

#include "world/terrain_objects.h"

class GameApp;

// The three hidden key sequences: the characters typed, their lengths 11, 14 and 10, and
// the keys held while typing them.
extern const char kFundsSequence[];
extern const char kWinSequence[];
extern const char kDisasterSequence[];

// What the treasure hunt and the raise and lower tools test and charge (the dig's cost).
constexpr float kHuntingFunds = 250.0f;
// Terrain edits while the button is held, one every this many ms for each tool.
constexpr float kTerrainEditIntervalMs = 250.0f;
// GameClock of the last raise and the last lower of the held terrain tools.
extern float RaiseEditTime;
extern float LowerEditTime;

// The steps of the frame update, each at its place.
void RunHiddenKeySequences(GameApp& app);
void RunDebugKeys(GameApp& app);
void RunMapDebugKeys(GameApp& app, bool interfaceHasMouse);
void RunWorldTools(GameApp& app, bool interfaceHasMouse);
// The normal camera: edge scrolling and the arrows, free look, the zooms by key, command
// and wheel, raise, lower and orbit by key and command, the top view's command; then the
// map click.
void RunCameraKeys(GameApp& app);
void RunMapClick(GameApp& app, bool interfaceHasMouse);
void RunTopView(GameApp& app);
void RunCoasting(GameApp& app);
void RunInsideBuildingView(GameApp& app, bool interfaceHasMouse);

// The connection piece for the cell under the cursor while placing one: a straight piece
// turns along its occupied neighbours (rotation 1 with neighbours in its row, 0 with
// neighbours in its column) and becomes the crossing with both; a crossing with
// neighbours on one axis only becomes the straight piece along it.
void ChooseConnectionPiece();

// The shot of the player's weapon from inside the building on the cursor cell, when the
// weapon's period (1000 / fire rate ms, never for a rate of 0 or less) has passed and the
// funds reach its cost: the shot time taken, the shot made by `spawn`, and only a shot
// made charged. True when a shot was made.
using PlayerShotSpawner = std::function<bool(const char* weaponName, std::int32_t row, std::int32_t column,
                                             const ProjectileLaunch& launch, float heading)>;
bool FirePlayerWeapon(GameApp& app, bool interfaceHasMouse, const PlayerShotSpawner& spawn);
