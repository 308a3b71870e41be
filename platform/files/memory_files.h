// The headless backend: a folder tree held in memory, with a current directory of its
// own, real C streams over its files, and faults on demand (a full disk, read-only
// folders), so that loaders and savers can be tested exactly and without a disk.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"

class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem();

  // Set-up and inspection; a relative path starts at the current directory.
  void AddFile(const std::string& path, std::string_view contents);  // makes its folders
  void AddFolder(const std::string& path);                           // and its parents
  bool Contents(const std::string& path, std::string& out) const;
  bool HasFile(const std::string& path) const;
  // Names of the files directly in a folder, sorted.
  std::vector<std::string> FilesIn(const std::string& folder) const;

  // Faults. A read-only folder refuses new files, writes, deletes and renames in it.
  void SetReadOnly(const std::string& folder, bool readOnly);
  // Bytes that may still be written in all; past them writes fail as on a full disk.
  // A negative budget is unlimited (the default).
  void SetWriteBudget(long long bytes) { writeBudget_ = bytes; }

  bool GetCwd(std::string& out) override;
  bool ChangeDir(const std::string& path) override;
  FILE* Open(const std::string& path, const char* mode) override;
  Kind Stat(const std::string& path) override;
  bool Remove(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool MakeDir(const std::string& path) override;
  bool ReadDir(const std::string& path, std::vector<DirEntry>& out) override;

  // Absolute, normalised form of a path.
  std::string Resolve(const std::string& path) const;

 private:
  struct Stream;
  static std::string Parent(const std::string& absolute);
  bool Writable(const std::string& folder) const;
  static ssize_t StreamRead(void* cookie, char* buffer, size_t size);
  static ssize_t StreamWrite(void* cookie, const char* buffer, size_t size);
  static int StreamSeek(void* cookie, off64_t* offset, int whence);
  static int StreamClose(void* cookie);

  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::set<std::string> folders_;
  std::set<std::string> readOnly_;
  std::string cwd_ = "/";
  long long writeBudget_ = -1;
};
