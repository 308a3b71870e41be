/*
 * Offers Windows-style file calls on top of the current FileSystem, which is the real one unless a
 * backend is installed. Paths pass through NativePath first, and the backend's answers are turned
 * into the return values of the Windows calls. A search lists and sorts its folder once in
 * FindFirstFileA, then hands out entries from that snapshot until FindClose frees it. The stream
 * helpers at the end work directly on an open FILE.
 */
#include "platform/files/files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace {

FileSystem* g_backend = nullptr;

// The object behind a search handle. `next` is the first entry not looked at yet, and it moves
// past skipped names too.
struct Search {
  std::vector<DirEntry> entries;
  size_t next = 0;
};

// Names compare case-blind by their upper-case form, as the Windows file system orders
// them ("my_game" after "mygame", since '_' sorts above the letters).
char Fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool FillFound(Search& search, WIN32_FIND_DATAA* found) {
  // A name that does not fit the record is passed over rather than cut short.
  while (search.next < search.entries.size()) {
    const DirEntry& e = search.entries[search.next++];
    // The copy below takes the terminating zero as well, so the longest name that passes has
    // kMaxPath - 1 characters.
    if (e.name.size() >= kMaxPath) continue;
    found->dwFileAttributes = e.isDirectory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    std::memcpy(found->cFileName, e.name.c_str(), e.name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

FileSystem& CurrentFileSystem() { return g_backend ? *g_backend : RealFileSystem(); }
void SetFileSystem(FileSystem* backend) { g_backend = backend; }

std::string NativePath(const char* path) {
  std::string out = path ? path : "";
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool IsPlainFileName(const char* name) { return name && std::strpbrk(name, "/\\") == nullptr; }

bool MatchesPattern(const char* pattern, const char* name) {
  // Iterative wildcard match with one backtrack point for the last '*'.
  const char* star = nullptr;
  // Each mismatch lets the last '*' swallow one more character. For "*ab" on "aab" the star first
  // takes nothing and 'b' fails on the second 'a'; then it takes one 'a' and the rest fits. A dot
  // is an ordinary character, so "*.*" does not match a name without one.
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || (*pattern && Fold(*pattern) == Fold(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

DWORD GetCurrentDirectoryA(DWORD bufferSize, char* buffer) {
  std::string cwd;
  if (!CurrentFileSystem().GetCwd(cwd)) return 0;
  // The needed room counts the terminator, the length on success does not: a folder of 10
  // characters gives 11 when the buffer is too small and 10 when it was filled.
  if (cwd.size() + 1 > bufferSize || !buffer) return static_cast<DWORD>(cwd.size() + 1);
  std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  return static_cast<DWORD>(cwd.size());
}

BOOL SetCurrentDirectoryA(const char* path) {
  if (!path || !*path) return 0;
  return CurrentFileSystem().ChangeDir(NativePath(path)) ? 1 : 0;
}

DWORD GetFileAttributesA(const char* path) {
  if (!path || !*path) return INVALID_FILE_ATTRIBUTES;
  switch (CurrentFileSystem().Stat(NativePath(path))) {
    case FileSystem::Kind::File:
      return FILE_ATTRIBUTE_NORMAL;
    case FileSystem::Kind::Directory:
      return FILE_ATTRIBUTE_DIRECTORY;
    case FileSystem::Kind::None:
      break;
  }
  return INVALID_FILE_ATTRIBUTES;
}

// True for a folder as well as for a file.
bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

FILE* FileOpen(const char* path, const char* mode) {
  if (!path || !*path || !mode) return nullptr;
  return CurrentFileSystem().Open(NativePath(path), mode);
}

BOOL DeleteFileA(const char* path) {
  if (!path || !*path) return 0;
  const std::string p = NativePath(path);
  if (CurrentFileSystem().Stat(p) != FileSystem::Kind::File) return 0;
  return CurrentFileSystem().Remove(p) ? 1 : 0;
}

BOOL MoveFileExA(const char* from, const char* to, DWORD flags) {
  if (!from || !to || !*from || !*to) return 0;
  const std::string f = NativePath(from);
  const std::string t = NativePath(to);
  if (CurrentFileSystem().Stat(f) != FileSystem::Kind::File) return 0;
  // Only a file can be moved. A folder in the target's place is refused even with the replace
  // flag, and an existing file is refused without it.
  const FileSystem::Kind target = CurrentFileSystem().Stat(t);
  if (target == FileSystem::Kind::Directory) return 0;
  if (target == FileSystem::Kind::File && !(flags & MOVEFILE_REPLACE_EXISTING)) return 0;
  return CurrentFileSystem().Rename(f, t) ? 1 : 0;
}

BOOL CreateDirectoryA(const char* path, void*) {
  if (!path || !*path) return 0;
  return CurrentFileSystem().MakeDir(NativePath(path)) ? 1 : 0;
}

std::vector<DirEntry> ListMatching(const char* pattern) {
  std::vector<DirEntry> out;
  const std::string p = NativePath(pattern);
  const size_t slash = p.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  const std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
  std::vector<DirEntry> all;
  if (!CurrentFileSystem().ReadDir(folder, all)) return out;
  for (DirEntry& e : all) {
    if (e.name == "." || e.name == "..") continue;
    if (MatchesPattern(mask.c_str(), e.name.c_str())) out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i) {
      const char x = Fold(a.name[i]);
      const char y = Fold(b.name[i]);
      // Compared as unsigned, so bytes above 127 sort after the ASCII characters.
      if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    // Names that differ only in case are ordered by their exact bytes, so the result does not
    // depend on the order in which the backend listed them.
    return a.name < b.name;
  });
  return out;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found) {
  if (!pattern || !found) return INVALID_HANDLE_VALUE;
  auto search = std::make_unique<Search>();
  search->entries = ListMatching(pattern);
  // If no entry can be given, the unique_ptr frees the search. Otherwise release() hands it to the
  // caller, who has to end it with FindClose.
  if (!FillFound(*search, found)) return INVALID_HANDLE_VALUE;
  return search.release();
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found) {
  if (!search || search == INVALID_HANDLE_VALUE || !found) return 0;
  return FillFound(*static_cast<Search*>(search), found) ? 1 : 0;
}

BOOL FindClose(HANDLE search) {
  if (!search || search == INVALID_HANDLE_VALUE) return 0;
  delete static_cast<Search*>(search);
  return 1;
}

namespace {

// The bytes from the reading place to the end of a stream that can seek (0 for one that
// cannot); false only when the reading place could not be restored.
bool RemainingBytes(FILE* stream, size_t& bytes) {
  bytes = 0;
  const long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return true;
  const long end = std::ftell(stream);
  if (std::fseek(stream, here, SEEK_SET) != 0) return false;
  if (end > here) bytes = static_cast<size_t>(end - here);
  return true;
}

}  // namespace

bool ReadWholeStream(FILE* stream, std::string& out, size_t limit) {
  out.clear();
  if (!stream) return false;
  // Room for the whole stream at once, where it tells its size, so that a large file is
  // not copied again each time the text outgrows its room.
  size_t remaining = 0;
  if (!RemainingBytes(stream, remaining)) return false;
  // This is only a hint for the allocation. The loop below finds the end by reading, so a stream
  // that cannot seek is read just the same.
  out.reserve(std::min(remaining, limit));
  char chunk[16384];
  while (out.size() < limit) {
    // Never asks for more than the limit leaves: with a limit of 20000 the requests are 16384 and
    // then 3616 bytes.
    const size_t want = std::min(sizeof chunk, limit - out.size());
    const size_t got = std::fread(chunk, 1, want, stream);
    out.append(chunk, got);
    // A short read means the end or an error; ferror below tells them apart.
    if (got < want) break;
  }
  if (std::ferror(stream)) return false;
  // More than the limit: the caller would read a cut text as if it were whole.
  return out.size() < limit || std::fgetc(stream) == EOF;
}

bool CloseChecked(FILE* stream) {
  if (!stream) return false;
  bool ok = std::fflush(stream) == 0;
  // The error flag has to be read before fclose, after which the stream is gone. No step is
  // skipped when an earlier one failed, so the stream is closed in any case.
  ok = !std::ferror(stream) && ok;
  ok = std::fclose(stream) == 0 && ok;
  return ok;
}

bool ReplaceWithTemporary(const char* temporaryName, const char* finalName) {
  if (MoveFileExA(temporaryName, finalName, MOVEFILE_REPLACE_EXISTING)) return true;
  // The new contents go with the temporary file, so after a false result the caller needs its own
  // copy to try again.
  DeleteFileA(temporaryName);
  return false;
}
