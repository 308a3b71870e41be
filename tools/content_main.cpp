// brinemoor-content CONTENT_DIR GAME_FOLDER: builds the game folder from the content.
#include <cstdio>

#include "tools/content_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR GAME_FOLDER\n", argv[0]);
    return 2;
  }
  const ContentReport report = BuildGameFolder(argv[1], argv[2]);
  for (const std::string& e : report.errors) std::fprintf(stderr, "brinemoor-content: %s\n", e.c_str());
  std::printf("brinemoor-content: %zu data files stored in %s\n", report.storedFiles.size(), argv[2]);
  // Errors do not stop the build, so the count above may be partial. Status 1 tells of them, and 2
  // is kept for a wrong call.
  return report.errors.empty() ? 0 : 1;
}
