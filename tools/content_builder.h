// Turns the plain demo content into a game folder: data files are stored through the
// codec, "options.inf" is copied as it is, and the folders the game reads are made.
#pragma once

#include <string>
#include <vector>

// The sub-folders of a game folder.
const std::vector<std::string>& GameFolderNames();

struct ContentReport {
  std::vector<std::string> storedFiles;  // relative paths written through the codec
  std::vector<std::string> errors;
};

// content/data/<path> becomes <gameFolder>/<path> in stored form; content/options.inf is
// copied plain. Files already in the game folder that the content does not name (saved
// games, profiles) are left alone.
ContentReport BuildGameFolder(const std::string& contentDir, const std::string& gameFolder);
