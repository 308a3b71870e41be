// The real backend: the process's own current directory and the disk.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/files.h"

namespace {

class PosixFileSystem final : public FileSystem {
 public:
  bool GetCwd(std::string& out) override {
    std::string buffer(4096, '\0');
    for (;;) {
      if (getcwd(buffer.data(), buffer.size())) {
        out.assign(buffer.c_str());
        return true;
      }
      // ERANGE means the buffer was too small. It doubles from 4096 bytes, and the last attempt is
      // made with 2097152; another error ends the search at once.
      if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
      buffer.resize(buffer.size() * 2);
    }
  }
  // Changes the directory of the whole process, so relative paths used elsewhere in it move along.
  bool ChangeDir(const std::string& path) override { return chdir(path.c_str()) == 0; }
  FILE* Open(const std::string& path, const char* mode) override {
    // A folder opens as a stream on Linux; the game's callers expect that to fail.
    if (Stat(path) == Kind::Directory) return nullptr;
    return std::fopen(path.c_str(), mode);
  }
  // stat follows links, so a link to a folder counts as Directory. A path that cannot be reached
  // is None, like a missing one.
  Kind Stat(const std::string& path) override {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return Kind::None;
    return S_ISDIR(st.st_mode) ? Kind::Directory : Kind::File;
  }
  bool Remove(const std::string& path) override { return unlink(path.c_str()) == 0; }
  bool Rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }
  // The process umask narrows the mode. Missing parents are not made, and an existing name gives
  // false.
  bool MakeDir(const std::string& path) override { return mkdir(path.c_str(), 0777) == 0; }
  bool ReadDir(const std::string& path, std::vector<DirEntry>& out) override {
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    while (dirent* e = readdir(dir)) {
      DirEntry entry;
      entry.name = e->d_name;
      // The name is relative to the listed folder, not to the current one, so the path goes in
      // front.
      entry.isDirectory = Stat(path + "/" + entry.name) == Kind::Directory;
      out.push_back(std::move(entry));
    }
    closedir(dir);
    return true;
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}
