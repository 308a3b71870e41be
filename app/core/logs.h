// The two checkpoint logs of the game folder: "launch.log" (start-up) and "exit.log"
// (shutdown). Both are truncated at every start and begin with their header line.
#pragma once

#include <cstdint>

// 1 from the start and never cleared; checkpoint lines are written only while it is set.
extern std::int32_t LogEnabled;

// Truncates "exit.log" in the current directory and writes "EXIT LOG:", then enters
// RootPath and truncates "launch.log" with "LAUNCH LOG:".
void StartLogs();
// Enters RootPath and appends the text and a line break to "launch.log" (toLaunchLog
// non-zero) or "exit.log". A log that cannot be opened is skipped silently.
void AppendLogLine(const char* text, int toLaunchLog);
// Appends the text unchanged (no line break added) to "exit.log" in the current directory.
void AppendExitLogRaw(const char* text);

// Checkpoint lines while logging is on: a line of "launch.log", a line of "exit.log", and
// text appended to "exit.log" as it is (its own line break included).
void LaunchLine(const char* text);
void ExitLine(const char* text);
void ExitLineRaw(const char* text);
