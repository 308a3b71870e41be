/*
 * Builds a game folder out of plain content: it makes the folder tree, runs each regular file
 * found under data through DataFileCodec and copies options.inf unchanged. Failures are gathered
 * in the returned report while the work goes on, so a caller has to look at its errors to learn
 * how the build went.
 */
#include "tools/content_builder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/data_file_codec.h"

namespace fs = std::filesystem;

const std::vector<std::string>& GameFolderNames() {
  static const std::vector<std::string> names = {"menu_graphics", "other_graphics",    "scene_graphics",
                                                 "land_graphics", "building_graphics", "building_desc",
                                                 "music_tracks",  "save_game",         "missions"};
  return names;
}

ContentReport BuildGameFolder(const std::string& contentDir, const std::string& gameFolder) {
  ContentReport report;
  std::error_code ec;
  const fs::path game(gameFolder);
  fs::create_directories(game, ec);
  for (const std::string& name : GameFolderNames()) {
    fs::create_directories(game / name, ec);
    // A folder that already exists sets no error, so building again over an existing game folder
    // works.
    if (ec) report.errors.push_back("cannot create " + (game / name).string() + ": " + ec.message());
  }

  const fs::path data = fs::path(contentDir) / "data";
  if (fs::is_directory(data, ec)) {
    std::vector<fs::path> sources;
    for (auto it = fs::recursive_directory_iterator(data, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file(ec)) sources.push_back(it->path());
    // Directory iteration has no fixed order; sorting makes the conversions and the report come
    // out alike on each run.
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources) {
      const fs::path relative = fs::relative(source, data, ec);
      const fs::path target = game / relative;
      fs::create_directories(target.parent_path(), ec);
      if (DataFileCodec(source.c_str(), target.c_str()))
        report.storedFiles.push_back(relative.generic_string());
      else
        report.errors.push_back("cannot store " + target.string());
    }
  }

  const fs::path options = fs::path(contentDir) / "options.inf";
  // A content folder without options.inf is accepted and adds no error.
  if (fs::exists(options, ec)) {
    fs::copy_file(options, game / "options.inf", fs::copy_options::overwrite_existing, ec);
    if (ec) report.errors.push_back("cannot copy options.inf: " + ec.message());
  }
  return report;
}
