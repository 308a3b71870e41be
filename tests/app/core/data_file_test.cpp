/*
 * Tests the codec that turns plain data files into a stored form and back, together with the
 * loading and saving built on it, all in an in-memory file system. One byte transform works in
 * both directions, so the fixture applies it once to stage a stored file and once more to read it
 * back. A load decodes into a temporary plain copy and reads that; a save writes a plain copy
 * first and encodes it on Commit. The tests check what is left afterwards: no plain copy, an
 * untouched stored file after a failure, and the game root as current folder.
 */
#include "app/core/data_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/memory_game_folder.h"

namespace {

// Stored and Plain make the same call because the transform undoes itself. If it stopped being its
// own inverse, the helpers would no longer stage files that a load can read.
class DataFiles : public MemoryGameFolder {
 protected:
  // The stored form of a plain text, as the content builder writes it.
  std::string Stored(const std::string& plain) {
    // The transform works in place, so it is given a copy and the caller's text stays as it was.
    std::string bytes = plain;
    TransformDataBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    return bytes;
  }
  std::string Plain(const std::string& path) {
    std::string bytes = Text(path);
    TransformDataBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    return bytes;
  }
};

TEST_F(DataFiles, CodecRoundTripsEveryByteAndIsItsOwnInverse) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // Gives 256 + 256 + 51 = 563 bytes, so each byte value occurs at two or more positions and meets
  // different parts of the key.
  all += all + "a longer tail so that the key repeats several times";
  fs.AddFile("/game/plain.bin", all);
  ASSERT_TRUE(DataFileCodec("plain.bin", "stored.bin"));
  ASSERT_TRUE(DataFileCodec("stored.bin", "back.bin"));
  EXPECT_EQ(Text("/game/back.bin"), all);
  EXPECT_EQ(Text("/game/stored.bin").size(), all.size());
  // Without this check a codec that merely copied its input would pass the round trip.
  EXPECT_NE(Text("/game/stored.bin"), all);

  fs.AddFile("/game/empty.txt", "");
  // An empty source is a success with empty output, unlike a missing source, which is a failure.
  ASSERT_TRUE(DataFileCodec("empty.txt", "empty.dat"));
  EXPECT_EQ(Text("/game/empty.dat"), "");
}

TEST_F(DataFiles, StoredFormOfATextIsNotReadableAsText) {
  const std::string text = "[EFFECT] Morale_boost 10\n[TITLE] Deep trade [NL] [TITLE_END]\n[END]\n";
  for (char c : Stored(text)) {
    // Plain char may be signed, and a stored byte such as 0x80 would then compare as negative, so
    // the test is made on the unsigned value.
    const unsigned char b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 0x80) << "byte " << int(b) << " would show as text";
  }
}

TEST_F(DataFiles, CodecWritesNothingForAMissingSourceAndRefusesItsOwnInput) {
  fs.AddFile("/game/keep.dat", "previous");
  EXPECT_FALSE(DataFileCodec("missing.inf", "new.dec"));
  EXPECT_FALSE(fs.HasFile("/game/new.dec"));
  // The source has to be found before the destination is opened for writing, since opening it
  // first would truncate a good file for nothing.
  EXPECT_FALSE(DataFileCodec("missing.inf", "keep.dat"));
  EXPECT_EQ(Text("/game/keep.dat"), "previous");
  // With one name for both ends, opening the output would empty the input before it was read, so
  // the call must fail and leave the content alone.
  EXPECT_FALSE(DataFileCodec("keep.dat", "keep.dat"));
  EXPECT_EQ(Text("/game/keep.dat"), "previous");
}

TEST(DataFileNames, PlainCopyNameRules) {
  EXPECT_EQ(PlainNameWithDecExtension("effects.inf"), "effects.dec");
  EXPECT_EQ(PlainNameWithDecExtension("resource_type.txt"), "resource_type.dec");
  EXPECT_EQ(PlainNameWithDecExtension("x_r3_p.txt"), "x_r3_p.dec");
  EXPECT_EQ(PlainNameWithDecExtension("noext"), "noext.dec");
  EXPECT_EQ(PlainNameDecodedPrefix("advisors.txt"), "decoded_advisors.txt");
  // Cuts three characters and appends "dec" without looking for a dot: "game1.sav" becomes
  // "game1." and then "game1.dec".
  EXPECT_EQ(PlainNameReplacingLastThree("game1.sav"), "game1.dec");
  EXPECT_EQ(PlainNameReplacingLastThree("Player.apf"), "Player.dec");
  // Cutting ".sa" takes the dot along, which leaves "a" and gives "adec".
  EXPECT_EQ(PlainNameReplacingLastThree("a.sa"), "adec") << "four characters: the rule applies as it stands";
  // Short names do not reach before their start.
  EXPECT_EQ(PlainNameReplacingLastThree("sav"), "sav.dec");
  // Names of three characters or fewer are kept whole and get ".dec" appended, so the empty name
  // yields the bare extension.
  EXPECT_EQ(PlainNameReplacingLastThree(""), ".dec");
  EXPECT_EQ(PlainNameForProfile("Player"), "Player.dec");
}

TEST_F(DataFiles, LoadReadsThePlainTextAndLeavesNoCopy) {
  fs.AddFile("/game/effects.inf", Stored("[EFFECT] a\n[END]\n"));
  fs.AddFile("/game/missions/m1.txt", Stored("[MISSION] one"));
  // Starting in a subfolder shows that a load finds its own way from the root instead of relying
  // on the current folder.
  SetCurrentDirectoryA("/game/missions");
  std::string text;
  // A null folder means the file lies in the root itself.
  ASSERT_TRUE(LoadDataFile(nullptr, "effects.inf", "effects.dec", text));
  EXPECT_EQ(text, "[EFFECT] a\n[END]\n");
  EXPECT_EQ(Cwd(), "/game");
  ASSERT_TRUE(LoadDataFile("missions", "m1.txt", "decoded_m1.txt", text));
  EXPECT_EQ(text, "[MISSION] one");
  EXPECT_EQ(Cwd(), "/game");
  // The listing holds the stored file alone, so the decoded copy was removed after reading.
  EXPECT_EQ(fs.FilesIn("/game"), std::vector<std::string>{"effects.inf"});
  EXPECT_EQ(fs.FilesIn("/game/missions"), std::vector<std::string>{"m1.txt"});
}

TEST_F(DataFiles, FailedLoadsGiveNothingLeaveNoCopyAndReturnToTheRoot) {
  struct Case {
    const char* name;
    std::function<void(MemoryFileSystem&)> stage;
    const char* folder;
  } cases[] = {
      // A plain copy left by an interrupted run must not be taken for the missing file.
      {"missing stored file with a stale plain copy",
       [](MemoryFileSystem& f) { f.AddFile("/game/effects.dec", "[EFFECT] stale"); }, nullptr},
      {"plain copy cannot be created",
       [](MemoryFileSystem& f) {
         f.AddFile("/game/effects.inf", "x");
         f.SetReadOnly("/game", true);
       },
       nullptr},
      {"disk full while decoding",
       [](MemoryFileSystem& f) {
         // The source needs 100 bytes of output but 10 can be written, so decoding stops midway
         // and the partial copy has to be deleted.
         f.AddFile("/game/effects.inf", std::string(100, 'x'));
         f.SetWriteBudget(10);
       },
       nullptr},
      {"missing folder", [](MemoryFileSystem&) {}, "missions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fresh;
    // Replacing the whole file system clears the files, the read-only flag and the write budget of
    // the case before, which would otherwise spoil the next one. The root folder is then added
    // again.
    fs = fresh;
    fs.AddFolder("/game");
    SetCurrentDirectoryA("/game/");
    c.stage(fs);
    // Leaving the root before the load makes the final folder check prove that the failing load
    // itself went back there.
    SetCurrentDirectoryA("/");
    // Starts non-empty so that a load which fails without clearing its output is noticed.
    std::string text = "old";
    EXPECT_FALSE(LoadDataFile(c.folder, "effects.inf", "effects.dec", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(fs.HasFile("/game/effects.dec"));
    EXPECT_EQ(Cwd(), "/game");
  }
}

TEST_F(DataFiles, ALoadWhosePlainNameIsTheStoredNameKeepsTheStoredFile) {
  fs.AddFile("/game/save_game/old.dec", Stored("a game"));
  std::string text;
  // The name rule turns "old.dec" into "old.dec", so the plain copy would be the stored file. The
  // load must refuse, and its cleanup must not delete that file either.
  EXPECT_FALSE(LoadDataFile("save_game", "old.dec", PlainNameReplacingLastThree("old.dec").c_str(), text));
  EXPECT_EQ(Plain("/game/save_game/old.dec"), "a game");
}

TEST_F(DataFiles, WithoutARootPathNoFolderIsEntered) {
  // With an empty root, joining it to the folder name would give "/save_game". That folder exists
  // here, so a wrong fallback would succeed and be caught.
  fs.AddFolder("/save_game");
  fs.AddFile("/game/save_game/game1.sav", Stored("x"));
  RootPath[0] = '\0';
  std::string text;
  EXPECT_FALSE(EnterGameFolder("save_game")) << "must not fall back to /save_game";
  EXPECT_FALSE(EnterRootFolder());
  EXPECT_FALSE(LoadDataFile("save_game", "game1.sav", "game1.dec", text));
  EXPECT_EQ(Cwd(), "/game");
}

class DataFileSaves : public DataFiles {
 protected:
  // Each save test begins with an earlier game in place, which a failed or abandoned save has to
  // preserve.
  void SetUp() override {
    DataFiles::SetUp();
    fs.AddFile("/game/save_game/game1.sav", Stored("previous game"));
  }
  // File is null when the plain copy could not be opened. Commit is still called then and reports
  // the failure, so callers have one result to check.
  bool Save(const std::string& text) {
    DataFileSave save("save_game", "game1.sav", "game1.dec");
    if (save.File()) std::fputs(text.c_str(), save.File());
    return save.Commit();
  }
};

TEST_F(DataFileSaves, SaveStoresTheTextAndLeavesOnlyTheStoredFile) {
  SetCurrentDirectoryA("/game/missions");
  ASSERT_TRUE(Save("[MAP_SIZE] 61\n[END_SAVE_MISSION]\n"));
  EXPECT_EQ(Plain("/game/save_game/game1.sav"), "[MAP_SIZE] 61\n[END_SAVE_MISSION]\n");
  EXPECT_EQ(fs.FilesIn("/game/save_game"), std::vector<std::string>{"game1.sav"});
  EXPECT_EQ(Cwd(), "/game");
}

TEST_F(DataFileSaves, AFailedSaveKeepsThePreviousStoredFile) {
  // The size matters for the second budget: 5000 + 100 lets the plain copy of 5000 bytes through
  // and runs out 100 bytes into the encoding. The first budget of 100 already stops the plain
  // copy.
  const std::string big(5000, 'x');
  struct Case {
    const char* name;
    std::function<void(MemoryFileSystem&)> stage;
  } cases[] = {
      {"disk full while writing the plain copy", [](MemoryFileSystem& f) { f.SetWriteBudget(100); }},
      {"disk full while encoding", [&](MemoryFileSystem& f) { f.SetWriteBudget(big.size() + 100); }},
      {"read-only folder", [](MemoryFileSystem& f) { f.SetReadOnly("/game/save_game", true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.stage(fs);
    EXPECT_FALSE(Save(big));
    // Lifts the limits again, as the cases share one file system and the next one must meet only
    // its own obstacle.
    fs.SetWriteBudget(-1);
    fs.SetReadOnly("/game/save_game", false);
    EXPECT_EQ(Plain("/game/save_game/game1.sav"), "previous game");
    EXPECT_EQ(fs.FilesIn("/game/save_game"), std::vector<std::string>{"game1.sav"});
    EXPECT_EQ(Cwd(), "/game");
  }
}

TEST_F(DataFileSaves, AnAbandonedSaveLeavesNoPlainCopy) {
  {
    // The inner block ends without Commit, so the destructor alone has to close and delete the
    // plain copy, leave the stored file as it was and return to the root.
    DataFileSave save("save_game", "game1.sav", "game1.dec");
    ASSERT_NE(save.File(), nullptr);
    std::fputs("half", save.File());
  }
  EXPECT_EQ(Plain("/game/save_game/game1.sav"), "previous game");
  EXPECT_EQ(fs.FilesIn("/game/save_game"), std::vector<std::string>{"game1.sav"});
  EXPECT_EQ(Cwd(), "/game");
}

}  // namespace
