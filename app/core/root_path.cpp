#include "app/core/root_path.h"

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
  // The file holds one number: a larger one is not read in part, and switches nothing on.
  const bool whole = ReadWholeStream(file, text, kMaxDebugFileBytes);
  std::fclose(file);
  if (!whole) return;
  TokenReader reader(text);
  reader.ScanInt(DebugMode);
}

// RootPath is a path of this system as it was captured: it is used unmapped, so that a
// folder name holding a backslash still works; only the game's own folder names are
// mapped. Without a RootPath nothing is entered (an empty one would mean "/").
bool EnterRootFolder() { return RootPath[0] != '\0' && CurrentFileSystem().ChangeDir(RootPath); }

bool EnterGameFolder(const char* name) {
  if (!name || !*name) return EnterRootFolder();
  if (RootPath[0] == '\0') return false;
  return CurrentFileSystem().ChangeDir(std::string(RootPath) + "/" + NativePath(name));
}
