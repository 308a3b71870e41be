// The game folder and the folder discipline of every file access: the current directory
// is set to the game folder, or to one of its sub-folders, before a file is touched.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned kRootPathSize = 512;

// The current directory when the program started: the game folder.
extern char RootPath[kRootPathSize];
// The number in "debug.txt"; 0 when the file is missing. Non-zero turns on the debug
// overlay, the debug keys and the authoring tools.
extern std::int32_t DebugMode;

// Records the current directory as RootPath (empty when it does not fit).
void CaptureRootPath();
// Reads "debug.txt" from the current directory into DebugMode; a file of more than
// kMaxDebugFileBytes counts as missing.
constexpr size_t kMaxDebugFileBytes = 4096;
void ReadDebugSwitch();

// Current directory := RootPath. False when it cannot be entered or RootPath is empty.
bool EnterRootFolder();
// Current directory := the sub-folder <name> of RootPath ("save_game", "missions";
// "\\" in a name separates folders); an empty or null name is the root itself. False
// when the folder cannot be entered or RootPath is empty.
bool EnterGameFolder(const char* name);
