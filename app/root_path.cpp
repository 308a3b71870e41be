/*
 * Captures the process's current directory and later changes back to it or to a folder under it,
 * so the capture has to come first.
 */
#include "app/root_path.h"

#include <cstdio>
#include <string>

#include "common/tokens.h"
#include "platform/files/files.h"

char RootPath[kRootPathSize] = "";
std::int32_t DebugMode = 0;

void CaptureRootPath() {
  if (GetCurrentDirectoryA(kRootPathSize, RootPath) >= kRootPathSize) RootPath[0] = '\0';
}

void ReadDebugSwitch() {
  DebugMode = 0;
  FILE* file = FileOpen("debug.txt", "r");
  if (!file) return;
  std::string text;
  ReadWholeStream(file, text, 4096);
  std::fclose(file);
  TokenReader reader(text);
  reader.ScanInt(DebugMode);
}

bool EnterRootFolder() { return SetCurrentDirectoryA(RootPath) != 0; }

bool EnterGameFolder(const char* name) {
  if (!name || !*name) return EnterRootFolder();
  char path[kRootPathSize + 64];
  const int n = std::snprintf(path, sizeof path, "%s\\%s", RootPath, name);
  // snprintf returns the length the whole path would need, so a path that was cut short is
  // refused.
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return false;
  return SetCurrentDirectoryA(path) != 0;
}
