// brinemoor-models RECIPE_DIR BUILDINGS_INF GAME_FOLDER: writes every model of the recipe
// files (*.txt in RECIPE_DIR, in name order) with its textures into its sub-folder of
// GAME_FOLDER, and the description pictures of the building types that BUILDINGS_INF (the
// plain "buildings.inf") lists. Every type's stem must have a recipe with a picture.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/model_synth.h"

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Problems are gathered rather than ending the run, so one run reports them all and still writes
// whatever it can. The exit code is 2 for a wrong argument count, 1 when anything was reported and
// 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RECIPE_DIR BUILDINGS_INF GAME_FOLDER\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> recipeFiles;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(argv[1], ec))
    if (entry.path().extension() == ".txt") recipeFiles.push_back(entry.path());
  // Directory iteration has no fixed order. Sorting keeps the messages in a repeatable order and
  // settles which recipe wins when two give the same file name: the later one overwrites.
  std::sort(recipeFiles.begin(), recipeFiles.end());
  const std::vector<std::string> stems = BuildingModelStems(ReadWhole(argv[2]));
  std::vector<std::string> errors;
  std::set<std::string> pictured;
  int written = 0;
  for (const fs::path& file : recipeFiles) {
    // Parser messages carry only a line number, so each file gets its own list and the file name
    // is put in front.
    std::vector<std::string> problems;
    const std::vector<ModelRecipe> recipes = ParseModelRecipes(ReadWhole(file), problems);
    for (const std::string& p : problems) errors.push_back(file.filename().string() + ": " + p);
    for (const ModelRecipe& recipe : recipes) {
      // Stays -1 for an unlisted stem too, so that recipe's other files are still written.
      int index = -1;
      if (recipe.picture) {
        const auto found = std::find(stems.begin(), stems.end(), recipe.stem);
        if (found == stems.end()) {
          errors.push_back("[" + recipe.stem + "]: a picture for a stem that buildings.inf does not list");
        } else {
          // The distance from the start is a zero-based place: the third stem gives 2. A stem
          // listed twice takes its first place.
          index = static_cast<int>(found - stems.begin());
          pictured.insert(recipe.stem);
        }
      }
      for (const ModelFile& out : SynthesiseModel(recipe, index, errors)) {
        const fs::path folder = fs::path(argv[3]) / out.folder;
        // The result in ec is not looked at here; a folder that could not be made shows up when
        // the stream below fails to open.
        fs::create_directories(folder, ec);
        std::ofstream stream(folder / out.name, std::ios::binary);
        stream << out.bytes;
        if (stream) {
          ++written;
        } else {
          errors.push_back("cannot write " + (folder / out.name).string());
        }
      }
    }
  }
  // Has to wait until all recipe files are done, since any of them may supply a stem's picture.
  for (const std::string& stem : stems)
    if (pictured.count(stem) == 0) errors.push_back("buildings.inf: no model with a picture for '" + stem + "'");
  for (const std::string& e : errors) std::fprintf(stderr, "brinemoor-models: %s\n", e.c_str());
  std::printf("brinemoor-models: %d files written into %s\n", written, argv[3]);
  return errors.empty() ? 0 : 1;
}
