/*
 * Keeps a file tree in ordinary maps and sets and hands out C streams whose reads, writes and
 * seeks work on strings in memory. Paths go through Resolve first, so the maps are keyed by
 * absolute, normalised names. An open stream shares its contents with the map entry by shared_ptr,
 * so a file can be removed or renamed while it is still open. Writes reach back into the file
 * system for the read-only set and the byte budget, so the MemoryFileSystem has to outlive its
 * streams.
 */
#include "platform/files/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

struct MemoryFileSystem::Stream {
  MemoryFileSystem* fs;
  std::shared_ptr<std::string> data;
  // Folder of the file at the moment of opening; StreamWrite looks it up in readOnly_ on each
  // call.
  std::string folder;
  size_t pos = 0;
  bool canRead = false;
  bool canWrite = false;
  bool append = false;
};

// The root has to be present from the start: the upward walk in AddFolder and the folder check in
// Writable rely on it.
MemoryFileSystem::MemoryFileSystem() { folders_.insert("/"); }

// Splits the path at "/" and rebuilds it from the parts that count. With "/game" current,
// "../save/./a.sav" drops "game" and gives "/save/a.sav"; a ".." at the root is ignored.
std::string MemoryFileSystem::Resolve(const std::string& path) const {
  const std::string native = NativePath(path.c_str());
  const std::string full = (!native.empty() && native[0] == '/') ? native : cwd_ + "/" + native;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// Expects a path from Resolve. "/a/b" gives "/a", while "/a" and "/" both give "/", so the root is
// its own parent.
std::string MemoryFileSystem::Parent(const std::string& absolute) {
  const size_t slash = absolute.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : absolute.substr(0, slash);
}

// A folder that does not exist is not writable either. Only the folder itself is looked up, so a
// read-only parent does not affect its subfolders.
bool MemoryFileSystem::Writable(const std::string& folder) const {
  return folders_.count(folder) && !readOnly_.count(folder);
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  // Climbs until it meets a known folder. Stopping there is enough because a known folder has its
  // parents in the set too; MakeDir keeps that true by refusing a folder whose parent is missing.
  std::string p = Resolve(path);
  while (folders_.insert(p).second && p != "/") p = Parent(p);
}

// Skips the read-only check and the write budget. An existing file gets a new string, so streams
// already open on it keep the earlier contents.
void MemoryFileSystem::AddFile(const std::string& path, std::string_view contents) {
  const std::string p = Resolve(path);
  AddFolder(Parent(p));
  files_[p] = std::make_shared<std::string>(contents);
}

bool MemoryFileSystem::Contents(const std::string& path, std::string& out) const {
  auto it = files_.find(Resolve(path));
  if (it == files_.end()) return false;
  out = *it->second;
  return true;
}

bool MemoryFileSystem::HasFile(const std::string& path) const { return files_.count(Resolve(path)) > 0; }

std::vector<std::string> MemoryFileSystem::FilesIn(const std::string& folder) const {
  const std::string f = Resolve(folder);
  std::vector<std::string> out;
  for (const auto& [name, data] : files_)
    if (Parent(name) == f) out.push_back(name.substr(f == "/" ? 1 : f.size() + 1));
  return out;
}

void MemoryFileSystem::SetReadOnly(const std::string& folder, bool readOnly) {
  if (readOnly)
    readOnly_.insert(Resolve(folder));
  else
    readOnly_.erase(Resolve(folder));
}

bool MemoryFileSystem::GetCwd(std::string& out) {
  out = cwd_;
  return true;
}

bool MemoryFileSystem::ChangeDir(const std::string& path) {
  const std::string p = Resolve(path);
  if (!folders_.count(p)) return false;
  cwd_ = p;
  return true;
}

FileSystem::Kind MemoryFileSystem::Stat(const std::string& path) {
  const std::string p = Resolve(path);
  if (files_.count(p)) return Kind::File;
  if (folders_.count(p)) return Kind::Directory;
  return Kind::None;
}

FILE* MemoryFileSystem::Open(const std::string& path, const char* mode) {
  const std::string p = Resolve(path);
  const std::string folder = Parent(p);
  const bool plus = std::strchr(mode, '+') != nullptr;
  auto stream = std::make_unique<Stream>();
  stream->fs = this;
  stream->folder = folder;
  auto it = files_.find(p);
  if (folders_.count(p)) {
    errno = EISDIR;
    return nullptr;
  }
  switch (mode[0]) {
    case 'r':
      if (it == files_.end()) {
        errno = ENOENT;
        return nullptr;
      }
      // Update mode is refused at once in a read-only folder, while plain reading is allowed
      // there.
      if (plus && !Writable(folder)) {
        errno = EACCES;
        return nullptr;
      }
      stream->data = it->second;
      stream->canRead = true;
      stream->canWrite = plus;
      break;
    case 'w':
    case 'a':
      if (!Writable(folder)) {
        errno = folders_.count(folder) ? EACCES : ENOENT;
        return nullptr;
      }
      if (it == files_.end() || mode[0] == 'w') {
        // Truncation replaces the contents in place, as on a disk: open readers see it.
        if (it == files_.end())
          it = files_.emplace(p, std::make_shared<std::string>()).first;
        else
          it->second->clear();
      }
      stream->data = it->second;
      stream->canWrite = true;
      stream->canRead = plus;
      stream->append = mode[0] == 'a';
      break;
    default:
      errno = EINVAL;
      return nullptr;
  }
  cookie_io_functions_t io{&StreamRead, &StreamWrite, &StreamSeek, &StreamClose};
  FILE* file = fopencookie(stream.get(), mode, io);
  // From here on fclose frees the Stream through StreamClose. If fopencookie failed, the
  // unique_ptr still owns it and frees it.
  if (file) stream.release();
  return file;
}

ssize_t MemoryFileSystem::StreamRead(void* cookie, char* buffer, size_t size) {
  auto* s = static_cast<Stream*>(cookie);
  if (!s->canRead) {
    errno = EBADF;
    return -1;
  }
  // A seek may have left the position past the end, which reads as end of file.
  if (s->pos >= s->data->size()) return 0;
  const size_t n = std::min(size, s->data->size() - s->pos);
  std::memcpy(buffer, s->data->data() + s->pos, n);
  s->pos += n;
  return static_cast<ssize_t>(n);
}

// Runs when stdio empties its buffer, so a failure may first show at fflush or fclose rather than
// at fwrite. fopencookie wants 0, not a negative number, for a failed write.
ssize_t MemoryFileSystem::StreamWrite(void* cookie, const char* buffer, size_t size) {
  auto* s = static_cast<Stream*>(cookie);
  if (!s->canWrite || s->fs->readOnly_.count(s->folder)) {
    errno = EACCES;
    return 0;
  }
  if (s->append) s->pos = s->data->size();
  size_t n = size;
  long long& budget = s->fs->writeBudget_;
  // With 10 bytes left and 16 to write, n becomes 10, the budget falls to 0 and the call ends in
  // ENOSPC.
  if (budget >= 0 && static_cast<long long>(size) > budget) n = static_cast<size_t>(budget);
  // A seek beyond the end leaves a gap, which is filled with zeros before the data goes in.
  if (s->pos > s->data->size()) s->data->resize(s->pos, '\0');
  // Overwrites what is there and appends the rest: "WXYZ" at position 4 of "abcdef" replaces two
  // bytes and gives "abcdWXYZ".
  s->data->replace(s->pos, std::min(n, s->data->size() - s->pos), buffer, n);
  s->pos += n;
  if (budget >= 0) budget -= static_cast<long long>(n);
  if (n < size) {
    // What fitted stays written, as on a disk that filled up halfway.
    errno = ENOSPC;
    return 0;
  }
  return static_cast<ssize_t>(n);
}

int MemoryFileSystem::StreamSeek(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<Stream*>(cookie);
  long long base = 0;
  if (whence == SEEK_CUR) base = static_cast<long long>(s->pos);
  if (whence == SEEK_END) base = static_cast<long long>(s->data->size());
  const long long target = base + *offset;
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  s->pos = static_cast<size_t>(target);
  *offset = target;
  return 0;
}

int MemoryFileSystem::StreamClose(void* cookie) {
  delete static_cast<Stream*>(cookie);
  return 0;
}

bool MemoryFileSystem::Remove(const std::string& path) {
  const std::string p = Resolve(path);
  if (!files_.count(p) || !Writable(Parent(p))) return false;
  files_.erase(p);
  return true;
}

bool MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string f = Resolve(from);
  const std::string t = Resolve(to);
  auto it = files_.find(f);
  // Every check comes before the first change, so a refused rename leaves both names as they were.
  // Folders cannot be renamed, since only files_ is searched.
  if (it == files_.end() || folders_.count(t) || !Writable(Parent(f)) || !Writable(Parent(t))) return false;
  if (f == t) return true;
  auto data = it->second;
  files_.erase(it);
  files_[t] = std::move(data);
  return true;
}

bool MemoryFileSystem::MakeDir(const std::string& path) {
  const std::string p = Resolve(path);
  if (folders_.count(p) || files_.count(p) || !Writable(Parent(p))) return false;
  folders_.insert(p);
  return true;
}

// Appends to `out` without clearing it: first the files, then the folders, each group in name
// order.
bool MemoryFileSystem::ReadDir(const std::string& path, std::vector<DirEntry>& out) {
  const std::string p = Resolve(path);
  if (!folders_.count(p)) return false;
  for (const auto& [name, data] : files_)
    if (name != p && Parent(name) == p) out.push_back({name.substr(p == "/" ? 1 : p.size() + 1), false});
  // The root is its own Parent, so without the name test it would list itself.
  for (const std::string& name : folders_)
    if (name != p && Parent(name) == p) out.push_back({name.substr(p == "/" ? 1 : p.size() + 1), true});
  return true;
}
