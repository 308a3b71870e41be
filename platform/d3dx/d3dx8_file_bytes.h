// Reads a whole file through the files facet; used by the model and texture loaders.
#pragma once

#include <cstdio>
#include <string>

#include "platform/files/files.h"

inline bool ReadFileBytes(const char* path, std::string& out) {
  FILE* file = FileOpen(path, "rb");
  if (!file) return false;
  const bool read = ReadWholeStream(file, out);
  std::fclose(file);
  return read;
}
