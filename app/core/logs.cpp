/*
 * Writes the two logs, opening and closing the file for each piece of text, so that what was
 * logged has left the program's buffers if it stops abruptly later.
 */
#include "app/core/logs.h"

#include <cstdio>

#include "app/core/root_path.h"
#include "platform/files/files.h"

std::int32_t LogEnabled = 1;

namespace {

void WriteFile(const char* name, const char* mode, const char* text) {
  FILE* file = FileOpen(name, mode);
  if (!file) return;
  std::fputs(text, file);
  std::fclose(file);
}

}  // namespace

void StartLogs() {
  WriteFile("exit.log", "w", "EXIT LOG:\n");
  EnterRootFolder();
  WriteFile("launch.log", "w", "LAUNCH LOG:\n");
}

void AppendLogLine(const char* text, int toLaunchLog) {
  EnterRootFolder();
  FILE* file = FileOpen(toLaunchLog ? "launch.log" : "exit.log", "a");
  if (!file) return;
  // A null text still adds an empty line.
  std::fprintf(file, "%s\n", text ? text : "");
  std::fclose(file);
}

void AppendExitLogRaw(const char* text) { WriteFile("exit.log", "a", text ? text : ""); }

// LogEnabled is tested only in this and the next two functions; StartLogs and the append functions
// write regardless.
void LaunchLine(const char* text) {
  if (LogEnabled) AppendLogLine(text, 1);
}
void ExitLine(const char* text) {
  if (LogEnabled) AppendLogLine(text, 0);
}
void ExitLineRaw(const char* text) {
  if (LogEnabled) AppendExitLogRaw(text);
}
