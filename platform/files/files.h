// Files and folders. The game code writes paths the Windows way ("%s\\save_game");
// every call here maps the separators in one place (NativePath) and goes to the
// installed FileSystem backend: the real disk by default, or an in-memory tree in tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

// Maps "\\" to "/". Every other character is kept.
std::string NativePath(const char* path);
// A name read from a file that is to be opened as a file of the current folder stays in
// it: true when it holds no path separator of either kind.
bool IsPlainFileName(const char* name);

// Case-insensitive Windows-style wildcard match: '*' any run, '?' one character.
bool MatchesPattern(const char* pattern, const char* name);

// Current directory. GetCurrentDirectoryA returns the length written (without the
// terminating zero), the size needed (with it) when the buffer is too small, 0 on failure.
DWORD GetCurrentDirectoryA(DWORD bufferSize, char* buffer);
BOOL SetCurrentDirectoryA(const char* path);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10u;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80u;
DWORD GetFileAttributesA(const char* path);
// True when a file or a folder of that name exists.
bool FileExists(const char* path);

// fopen through the backend. The stream is an ordinary C stream.
FILE* FileOpen(const char* path, const char* mode);
BOOL DeleteFileA(const char* path);
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1u;
// Renames a file; with MOVEFILE_REPLACE_EXISTING an existing target is replaced in one step.
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);
BOOL CreateDirectoryA(const char* path, void* securityAttributes);

// Directory listing. Entries are returned sorted by name, case folded, the order the
// game's lists were designed around; "." and ".." are not listed.
constexpr unsigned kMaxPath = 260;
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  char cFileName[kMaxPath];
};
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~static_cast<std::uintptr_t>(0));
// The pattern may name a folder first ("save_game\\*.sav").
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);

struct DirEntry {
  std::string name;
  bool isDirectory = false;
};
// The entries of the pattern's folder whose names match it, sorted as above.
std::vector<DirEntry> ListMatching(const char* pattern);

// The backend interface. Paths given to it are already native ("/" separators).
class FileSystem {
 public:
  enum class Kind { None, File, Directory };
  virtual ~FileSystem() = default;
  virtual bool GetCwd(std::string& out) = 0;
  virtual bool ChangeDir(const std::string& path) = 0;
  virtual FILE* Open(const std::string& path, const char* mode) = 0;
  virtual Kind Stat(const std::string& path) = 0;
  virtual bool Remove(const std::string& path) = 0;
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  virtual bool MakeDir(const std::string& path) = 0;
  virtual bool ReadDir(const std::string& path, std::vector<DirEntry>& out) = 0;
};

// The disk, through POSIX calls.
FileSystem& RealFileSystem();
// Installs a backend for every call above; nullptr goes back to the real one.
void SetFileSystem(FileSystem* backend);
FileSystem& CurrentFileSystem();

// Reads a whole stream into `out` (at most `limit` bytes). False on a read error and
// when the stream holds more than `limit` bytes (`out` then has the first `limit`).
bool ReadWholeStream(FILE* stream, std::string& out, size_t limit = size_t{64} << 20);

// Flushes and closes a stream written to; false when any write, the flush or the close
// failed (a full disk shows here). The stream is closed in every case.
bool CloseChecked(FILE* stream);
// Moves a finished temporary file over `finalName` in one step. On failure the temporary
// file is deleted and `finalName` is left as it was.
bool ReplaceWithTemporary(const char* temporaryName, const char* finalName);
