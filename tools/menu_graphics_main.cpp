// brinemoor-menus LAYOUT LOOK GAME_FOLDER: writes the interface's pictures for the plain
// layout LAYOUT ("menu.txt") with the looks of LOOK into GAME_FOLDER/menu_graphics.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/menu_graphics.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are in the file. An empty file still counts as read and
// gives an empty text; only a failed open returns false, leaving `text` untouched.
bool ReadText(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s LAYOUT LOOK GAME_FOLDER\n", argv[0]);
    return 2;
  }
  std::string layout, look;
  if (!ReadText(argv[1], layout) || !ReadText(argv[2], look)) {
    std::fprintf(stderr, "brinemoor-menus: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  std::vector<std::string> errors;
  const std::vector<MenuImage> images = PlanMenuImages(layout, look, errors);
  // Planning errors are printed but do not stop the run: the pictures that were planned are still
  // written.
  for (const std::string& e : errors) std::fprintf(stderr, "brinemoor-menus: %s\n", e.c_str());
  const fs::path folder = fs::path(argv[3]) / "menu_graphics";
  std::error_code ec;
  // With `ec` a failure does not throw; a missing folder shows up below as a failed write for each
  // picture.
  fs::create_directories(folder, ec);
  // Starting from the planning errors makes them count in the exit status: 2 of them and 1
  // unwritable picture give 3, so the program returns 1.
  int written = 0, failures = static_cast<int>(errors.size());
  for (const MenuImage& image : images) {
    std::ofstream out(folder / image.file, std::ios::binary);
    out << TextureBmp(DrawMenuImage(image));
    if (out) {
      ++written;
    } else {
      ++failures;
      std::fprintf(stderr, "brinemoor-menus: cannot write %s\n", image.file.c_str());
    }
  }
  std::printf("brinemoor-menus: %d pictures written into %s\n", written, folder.c_str());
  return failures == 0 ? 0 : 1;
}
