/*
 * Keeps data files encoded on disk and works on them through a short-lived plain copy in the same
 * folder. Loading decodes, reads the copy and deletes it; saving opens the copy in the
 * constructor, lets the caller write to it, and encodes it in Commit. The current directory
 * returns to the root after each stage, so each one enters its folder again.
 */
#include "app/core/data_file.h"

#include <cstring>

#include "app/core/root_path.h"
#include "platform/files/files.h"

bool LoadDataFile(const char* folder, const char* storedName, const char* plainName, std::string& text) {
  text.clear();
  // A plain copy under the stored file's own name would destroy the stored file.
  if (!storedName || !plainName || SameFilePath(storedName, plainName)) return false;
  bool ok = EnterGameFolder(folder);
  if (ok) {
    DeleteFileA(plainName);
    ok = DataFileCodec(storedName, plainName);
    if (ok) {
      FILE* plain = FileOpen(plainName, "r");
      ok = plain && ReadWholeStream(plain, text);
      if (plain) std::fclose(plain);
    }
    DeleteFileA(plainName);
    // A read that failed halfway may have left part of the text here.
    if (!ok) text.clear();
  }
  EnterRootFolder();
  return ok;
}

DataFileSave::DataFileSave(const char* folder, const char* storedName, const char* plainName)
    : folder_(folder ? folder : ""), stored_(storedName ? storedName : ""), plain_(plainName ? plainName : "") {
  if (!stored_.empty() && !plain_.empty() && !SameFilePath(stored_.c_str(), plain_.c_str()) &&
      EnterGameFolder(folder_.c_str()))
    file_ = FileOpen(plain_.c_str(), "w");
  // With no file there is nothing to commit or abandon, so a refused pair of equal names never
  // reaches the delete in Abandon.
  if (!file_) finished_ = true;
  EnterRootFolder();
}

DataFileSave::~DataFileSave() {
  if (!finished_) Abandon();
}

void DataFileSave::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (EnterGameFolder(folder_.c_str())) DeleteFileA(plain_.c_str());
  EnterRootFolder();
  finished_ = true;
}

bool DataFileSave::Commit() {
  if (finished_) return false;
  // Set before the work, so that neither a second Commit nor the destructor acts on the files
  // again.
  finished_ = true;
  // Closing flushes the buffered text, which must be on disk before the codec reads the copy.
  bool ok = CloseChecked(file_);
  file_ = nullptr;
  if (EnterGameFolder(folder_.c_str())) {
    const std::string temporary = stored_ + ".tmp";
    ok = ok && DataFileCodec(plain_.c_str(), temporary.c_str());
    DeleteFileA(plain_.c_str());
    if (ok)
      ok = ReplaceWithTemporary(temporary.c_str(), stored_.c_str());
    else
      DeleteFileA(temporary.c_str());
  } else {
    ok = false;
  }
  EnterRootFolder();
  return ok;
}
