// Data files. Every game data file, and every file the game saves apart from the logs and
// "options.inf", is kept on disk in a stored form: the plain text passed byte for byte
// through the codec's transform. Loaders decode a stored file into a temporary plain copy
// and read that; savers write a plain copy and encode it into the stored file.
#pragma once

#include <cstdio>
#include <string>

#include "common/data_file_codec.h"

// Loads a stored file as text. `folder` is a sub-folder of the game folder, or null for
// the game folder itself. Any old plain copy is removed first so that it is never taken
// for current data; the plain copy made is deleted after reading; the current directory
// ends at RootPath. False (and an empty text) when the file is missing or unreadable.
bool LoadDataFile(const char* folder, const char* storedName, const char* plainName, std::string& text);

// Saves a stored file. The plain text is written to `File()`; Commit encodes it under a
// temporary name that then replaces the stored file, so a failed save leaves the previous
// stored file as it was. No plain copy is left and the current directory ends at RootPath,
// whether the save succeeds or fails (or is abandoned by destroying the object).
class DataFileSave {
 public:
  DataFileSave(const char* folder, const char* storedName, const char* plainName);
  ~DataFileSave();
  DataFileSave(const DataFileSave&) = delete;
  DataFileSave& operator=(const DataFileSave&) = delete;

  // The plain copy, open for writing as text; null when it could not be created.
  FILE* File() const { return file_; }
  // True when every write, the encoding and the replacement succeeded.
  bool Commit();

 private:
  void Abandon();
  std::string folder_;
  std::string stored_;
  std::string plain_;
  FILE* file_ = nullptr;
  bool finished_ = false;
};
