/*
 * Checks the Windows-style file calls, and the helpers around them, against a real folder and an
 * in-memory tree. The shared tests run once per backend; a bool parameter decides whether a memory
 * file system is installed or a temporary folder is used, and either way the current folder is
 * moved to the root so that the tests can use relative names. Teardown has to undo both, since the
 * current folder and the installed file system are global state. Separate tests cover path and
 * pattern matching and the faults staged in memory.
 */
#include "platform/files/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/files/memory_files.h"
#include "tests/support/temp_dir.h"

namespace {

// The same behaviour is required of the disk and of the in-memory tree.
class FilesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      memory_ = std::make_unique<MemoryFileSystem>();
      memory_->AddFolder("/root");
      SetFileSystem(memory_.get());
      root_ = "/root";
    } else {
      char cwd[4096];
      ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
      // The starting folder is kept for the disk run alone. In the memory run it stays empty,
      // which tells TearDown that there is nothing to go back to.
      startDir_ = cwd;
      root_ = temp_.path();
    }
    ASSERT_TRUE(SetCurrentDirectoryA(root_.c_str()));
  }
  void TearDown() override {
    // The process leaves the temporary folder before temp_ is destroyed, and the pointer to
    // memory_ is withdrawn before its object is freed.
    if (!startDir_.empty()) SetCurrentDirectoryA(startDir_.c_str());
    SetFileSystem(nullptr);
  }
  void Write(const char* name, const char* text) {
    FILE* f = FileOpen(name, "w");
    ASSERT_NE(f, nullptr) << name;
    std::fputs(text, f);
    // Output is buffered, so a failed write may not show until the stream is closed. That is why
    // the close is checked and not just the fputs.
    ASSERT_TRUE(CloseChecked(f));
  }
  std::string Read(const char* name) {
    FILE* f = FileOpen(name, "r");
    // The marker keeps a missing file apart from an empty one, which reads as "".
    if (!f) return "<missing>";
    std::string text;
    ReadWholeStream(f, text);
    std::fclose(f);
    return text;
  }

  TempDir temp_;
  std::unique_ptr<MemoryFileSystem> memory_;
  std::string root_;
  std::string startDir_;
};

TEST_P(FilesTest, WindowsStyleFolderPathsAreEnteredAndReported) {
  ASSERT_TRUE(CreateDirectoryA("save_game", nullptr));
  ASSERT_TRUE(SetCurrentDirectoryA((root_ + "\\save_game").c_str()));
  char cwd[4096];
  const DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
  // The returned length leaves out the terminator, while the size reported for a short buffer
  // includes it. For /root/save_game that is 15 and then 16. The path comes back with forward
  // slashes although it was entered with a backslash.
  EXPECT_EQ(std::string(cwd, n), root_ + "/save_game");
  char tiny[4];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof tiny, tiny), n + 1) << "a short buffer reports the size needed";
  EXPECT_FALSE(SetCurrentDirectoryA((root_ + "\\missing").c_str()));
  EXPECT_FALSE(SetCurrentDirectoryA(""));
}

TEST_P(FilesTest, ListingMatchesThePatternAndIsSortedByFoldedName) {
  for (const char* name : {"b.sav", "A.sav", "notes.txt", "Z.SAV", "game.sav.tmp", "my_game.sav", "mygame.sav"})
    Write(name, "x");
  ASSERT_TRUE(CreateDirectoryA("c.sav", nullptr));
  ASSERT_TRUE(CreateDirectoryA("sub", nullptr));
  // This file matches the pattern too but lies one folder down, so finding it in the first listing
  // would mean the search descends.
  Write("sub\\inner.sav", "x");

  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("*.sav", &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // FindFirstFileA has already filled in the first match, so it is stored before the next one is
  // asked for. A slash is added to folders to tell them from files in the expected list.
  do names.push_back(found.cFileName + std::string(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? "/" : ""));
  while (FindNextFileA(search, &found));
  EXPECT_TRUE(FindClose(search));
  // Upper-case folding puts "_" after the letters.
  EXPECT_EQ(names, (std::vector<std::string>{"A.sav", "b.sav", "c.sav/", "mygame.sav", "my_game.sav", "Z.SAV"}));

  const auto inner = ListMatching("sub\\*.sav");
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0].name, "inner.sav");
  // With no match there is no search handle, hence nothing to close.
  EXPECT_EQ(FindFirstFileA("*.apf", &found), INVALID_HANDLE_VALUE);
}

TEST_P(FilesTest, ExistenceAttributesDeleteAndReplace) {
  Write("old.txt", "old");
  Write("new.txt", "new");
  ASSERT_TRUE(CreateDirectoryA("folder", nullptr));
  EXPECT_EQ(GetFileAttributesA("old.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA("folder"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("none.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(FileExists("folder"));
  EXPECT_EQ(FileOpen("folder", "r"), nullptr) << "a folder is not a file";

  EXPECT_FALSE(MoveFileExA("new.txt", "old.txt", 0)) << "no silent overwrite without the flag";
  // The refused move must have left new.txt in place, or this second try would have nothing to
  // move.
  EXPECT_TRUE(MoveFileExA("new.txt", "old.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Read("old.txt"), "new");
  EXPECT_FALSE(FileExists("new.txt"));
  // The replace flag covers files only; a folder at the target still blocks the move.
  EXPECT_FALSE(MoveFileExA("old.txt", "folder", MOVEFILE_REPLACE_EXISTING));

  EXPECT_TRUE(DeleteFileA("old.txt"));
  EXPECT_FALSE(DeleteFileA("old.txt"));
  EXPECT_FALSE(DeleteFileA("folder")) << "folders are not deleted as files";
}

TEST_P(FilesTest, AppendAndTruncateModes) {
  Write("log.txt", "one\n");
  FILE* f = FileOpen("log.txt", "a");
  ASSERT_NE(f, nullptr);
  std::fputs("two\n", f);
  ASSERT_TRUE(CloseChecked(f));
  EXPECT_EQ(Read("log.txt"), "one\ntwo\n");
  // Opening with "w" empties the existing file even though nothing is written, and the file itself
  // remains.
  Write("log.txt", "");
  EXPECT_EQ(Read("log.txt"), "");
}

// A whole stream is read from where its reader stands to its end, and a stream past the
// limit keeps its first bytes and says so, on both backends (each can tell its size).
TEST_P(FilesTest, AWholeStreamIsReadFromTheReadingPlace) {
  Write("data.txt", "header|the rest of the file");
  FILE* f = FileOpen("data.txt", "r");
  ASSERT_NE(f, nullptr);
  char head[8] = {};
  // Reading the 7 bytes of "header|" moves the stream on, so the whole-stream read must return
  // just what follows.
  ASSERT_EQ(std::fread(head, 1, 7, f), 7u);
  std::string text;
  EXPECT_TRUE(ReadWholeStream(f, text));
  EXPECT_EQ(text, "the rest of the file");
  std::fclose(f);
  f = FileOpen("data.txt", "r");
  ASSERT_NE(f, nullptr);
  // A limit of 6 is less than the file's length, so the call returns false. The text left from the
  // first read is replaced, not added to.
  EXPECT_FALSE(ReadWholeStream(f, text, 6));
  EXPECT_EQ(text, "header");
  std::fclose(f);
}

// The parameter becomes a readable suffix, so a failure names the backend it happened on.
INSTANTIATE_TEST_SUITE_P(Backends, FilesTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Memory" : "Disk"; });

TEST(FilePaths, SeparatorsAndPatterns) {
  EXPECT_EQ(NativePath("C:\\game\\save_game\\a.sav"), "C:/game/save_game/a.sav");
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.sav", "game1.sav", true},
      {"*.sav", "game1.sav.tmp", false},
      {"*.SAV", "x.sav", true},
      {"g?me*.sav", "game1.sav", true},
      {"g?me.sav", "gme.sav", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// Faults that only the in-memory tree can stage (the tests run as root, which ignores
// folder permissions on disk).
class MemoryFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFolder("/root");
    SetFileSystem(&fs_);
    SetCurrentDirectoryA("/root");
  }
  // Withdrawn here because fs_ is destroyed after TearDown and the global pointer must not outlast
  // it.
  void TearDown() override { SetFileSystem(nullptr); }
  MemoryFileSystem fs_;
};

TEST_F(MemoryFaults, FullDiskKeepsWhatFittedAndReportsTheFailure) {
  fs_.SetWriteBudget(5);
  FILE* f = FileOpen("big.txt", "w");
  ASSERT_NE(f, nullptr);
  std::fputs("0123456789", f);
  // Ten bytes meet a budget of five. The result of fputs is not tested, since buffering can hide
  // the shortage until the close.
  EXPECT_FALSE(CloseChecked(f));
  std::string text;
  ASSERT_TRUE(fs_.Contents("big.txt", text));
  EXPECT_EQ(text, "01234");
}

TEST_F(MemoryFaults, ReadOnlyFolderRefusesChanges) {
  fs_.AddFile("/root/keep.txt", "kept");
  fs_.SetReadOnly("/root", true);
  EXPECT_EQ(FileOpen("new.txt", "w"), nullptr);
  EXPECT_EQ(FileOpen("keep.txt", "a"), nullptr);
  EXPECT_FALSE(DeleteFileA("keep.txt"));
  EXPECT_FALSE(MoveFileExA("keep.txt", "other.txt", MOVEFILE_REPLACE_EXISTING));
  // Opening the file again also shows that the refused delete and move left it where it was.
  FILE* f = FileOpen("keep.txt", "r");
  ASSERT_NE(f, nullptr) << "reading is still allowed";
  std::fclose(f);
}

}  // namespace
