/*
 * Builds a game folder from a small content tree in a temporary folder and compares the result
 * with what went in. Put writes the inputs and Get reads files back, both in binary so that the
 * bytes compare exactly. The saved game is written before the build, because the last check is
 * that it comes through unchanged.
 */
#include "tools/content_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/data_file.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // build reads it.
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string Get(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ContentBuilder, StoresEveryDataFileCopiesOptionsAndMakesTheFolders) {
  TempDir dir;
  const fs::path content = fs::path(dir.path()) / "content";
  const fs::path game = fs::path(dir.path()) / "game";
  Put(content / "data" / "effects.inf", "[EFFECT] calm 1\n[END]\n");
  Put(content / "data" / "missions" / "first_breath.txt", "[MISSION] first\n[END]\n");
  Put(content / "options.inf", "[SCREEN_SIZE] 800 600 32\n[END]\n");
  Put(game / "save_game" / "mine.sav", "a saved game");

  const ContentReport report = BuildGameFolder(content.string(), game.string());
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(report.storedFiles, (std::vector<std::string>{"effects.inf", "missions/first_breath.txt"}));
  for (const std::string& name : GameFolderNames()) EXPECT_TRUE(fs::is_directory(game / name)) << name;

  for (const std::string& name : report.storedFiles) {
    const std::string stored = Get(game / name);
    const std::string plain = Get(content / "data" / name);
    EXPECT_NE(stored, plain) << name << " is kept in stored form";
    const fs::path back = fs::path(dir.path()) / "back.txt";
    // back.txt is reused for each name, so a failed decode ends the test here rather than letting
    // Get read the previous file's text.
    ASSERT_TRUE(DataFileCodec((game / name).c_str(), back.c_str()));
    EXPECT_EQ(Get(back), plain);
  }
  EXPECT_EQ(Get(game / "options.inf"), "[SCREEN_SIZE] 800 600 32\n[END]\n");
  EXPECT_EQ(Get(game / "save_game" / "mine.sav"), "a saved game") << "the player's files survive a rebuild";
}

}  // namespace
