// brinemoor-textures RECIPE_DIR GAME_FOLDER: writes every texture of the recipe files
// (*.txt in RECIPE_DIR, in name order) into its sub-folder of GAME_FOLDER.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/texture_synth.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RECIPE_DIR GAME_FOLDER\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(argv[1], ec))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  // Directory iteration has no specified order. Sorting fixes which file comes last, and so which
  // picture remains when two recipes write the same name in the same folder.
  std::sort(files.begin(), files.end());
  int written = 0, failures = 0;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    const std::vector<TextureRecipe> recipes = ParseTextureRecipes(text.str(), errors);
    for (const std::string& e : errors) std::fprintf(stderr, "brinemoor-textures: %s: %s\n", file.c_str(), e.c_str());
    // Blocks that parsed are still written below, but a single reported error already makes the
    // exit status 1.
    failures += static_cast<int>(errors.size());
    for (const TextureRecipe& recipe : recipes) {
      const fs::path folder = fs::path(argv[2]) / recipe.folder;
      // An output stream does not create missing folders. With the error code passed, a failure
      // here does not throw and shows up as a failed open below.
      fs::create_directories(folder, ec);
      // Both ends are included: a pattern "a%02d.bmp" with 1 3 gives a01.bmp, a02.bmp and a03.bmp,
      // while an unnumbered pattern has equal ends and runs once.
      for (int number = recipe.first; number <= recipe.last; ++number) {
        std::ofstream out(folder / TextureFileName(recipe, number), std::ios::binary);
        out << TextureBmp(SynthesiseTexture(recipe, number));
        if (out) {
          ++written;
        } else {
          ++failures;
          std::fprintf(stderr, "brinemoor-textures: cannot write %s\n", TextureFileName(recipe, number).c_str());
        }
      }
    }
  }
  std::printf("brinemoor-textures: %d textures written into %s\n", written, argv[2]);
  return failures == 0 ? 0 : 1;
}
