// The player profile file: written and read back with its completed missions, kept when
// it exists and may not be overwritten, kept whole when a write fails, and hostile files
// (long names, bad indices and levels, names that leave the folder) bounded on reading.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "colony/missions.h"
#include "colony/player_profile.h"
#include "common/data_file_codec.h"
#include "gamedata/data_tables.h"
#include "save/profile_file.h"
#include "tests/support/memory_game_folder.h"

namespace {

class ProfileFileTest : public MemoryGameFolder {
 protected:
  void SetUp() override {
    MemoryGameFolder::SetUp();
    fs.AddFolder("/game/save_game");
    ReadCharacterTypes(
        "[CHARACTER_TITLE] Captain [CHARACTER_ID] 1 [SKILL_POINTS] 10 "
        "[CHARACTER_TITLE] Doctor [CHARACTER_ID] 2 [SKILL_POINTS] 12 [END]");
    ASSERT_EQ(CharacterTypeCount, 2);
    CampaignMissions.Read("[MISSION] ID_mis1 [MISSION] ID_mis2 [MISSION] ID_mis3");
    MakeDefaultProfile();
  }
  void TearDown() override {
    FreeCurrentProfile();
    CampaignMissions.Clear();
    FreeCharacterTypes();
    MemoryGameFolder::TearDown();
  }
  std::string Plain(const std::string& path) {
    std::string bytes;
    if (!fs.Contents(path, bytes)) return "<missing>";
    TransformDataBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    return bytes;
  }
  void Fill(const char* name) {
    std::strcpy(CurrentProfile->name, name);
    CurrentProfile->characterIndex = 1;
    CurrentProfile->skillPoints = 44;
    for (int i = 0; i < kSkillCount; ++i) CurrentProfile->levels[i] = i + 1;  // charm 1 .. leadership 5
  }
  bool Completed(int i) { return CampaignMissions.At(i)->completed != 0; }
};

TEST_F(ProfileFileTest, AProfileIsWrittenInItsOrderAndReadBack) {
  Fill("Ada");
  CampaignMissions.At(0)->completed = 1;
  CampaignMissions.At(2)->completed = 1;
  ASSERT_TRUE(SavePlayerProfile(0));
  EXPECT_EQ(Plain("/game/save_game/Ada.apf"),
            "[PLAYER_NAME] (Ada)\n[CHARACTER_INDEX] 1\n[SKILL_POINTS] 44\n[CHARM_LEVEL] 1\n"
            "[COMPASSION_LEVEL] 3\n[LEADERSHIP_LEVEL] 5\n[SMARTS_LEVEL] 2\n[STRENGTH_LEVEL] 4\n"
            "\n[COMPLETED_MISSIONS] ID_mis1 ID_mis3 [END_COMPLETED_MISSIONS]\n[END]");
  EXPECT_EQ(fs.FilesIn("/game/save_game"), (std::vector<std::string>{"Ada.apf"}));  // no plain copy left
  EXPECT_EQ(Cwd(), "/game");

  MakeDefaultProfile();
  CampaignMissions.ClearCompleted();
  CampaignMissions.At(1)->completed = 1;
  ASSERT_TRUE(LoadPlayerProfile("Ada.apf"));
  const PlayerProfile& p = *CurrentProfile;
  EXPECT_STREQ(p.name, "Ada");
  EXPECT_EQ(p.characterIndex, 1);
  EXPECT_EQ(p.skillPoints, 44);
  for (int i = 0; i < kSkillCount; ++i) EXPECT_EQ(p.levels[i], i + 1) << i;
  EXPECT_TRUE(Completed(0));
  EXPECT_FALSE(Completed(1));  // cleared before the section's names were set
  EXPECT_TRUE(Completed(2));
  EXPECT_EQ(fs.FilesIn("/game/save_game"), (std::vector<std::string>{"Ada.apf"}));
  EXPECT_EQ(Cwd(), "/game");
}

TEST_F(ProfileFileTest, AnExistingFileIsKeptUnlessOverwriteIsAsked) {
  Fill("Ada");
  ASSERT_TRUE(SavePlayerProfile(0));
  const std::string first = Plain("/game/save_game/Ada.apf");
  CurrentProfile->skillPoints = 7;
  EXPECT_FALSE(SavePlayerProfile(0));
  EXPECT_EQ(Plain("/game/save_game/Ada.apf"), first);
  EXPECT_TRUE(SavePlayerProfile(1));
  EXPECT_NE(Plain("/game/save_game/Ada.apf").find("[SKILL_POINTS] 7\n"), std::string::npos);

  // A write that fails (a full disk) keeps the previous profile whole.
  CurrentProfile->skillPoints = 99;
  fs.SetWriteBudget(10);
  EXPECT_FALSE(SavePlayerProfile(1));
  fs.SetWriteBudget(-1);
  EXPECT_NE(Plain("/game/save_game/Ada.apf").find("[SKILL_POINTS] 7\n"), std::string::npos);
  EXPECT_EQ(fs.FilesIn("/game/save_game"), (std::vector<std::string>{"Ada.apf"}));

  // Nothing without a name, or with a name that would leave the folder.
  for (const char* name : {"", "../Ada", "a\\b"}) {
    std::strcpy(CurrentProfile->name, name);
    EXPECT_FALSE(SavePlayerProfile(1)) << name;
  }
  EXPECT_EQ(fs.FilesIn("/game/save_game"), (std::vector<std::string>{"Ada.apf"}));
  EXPECT_EQ(fs.FilesIn("/game"), (std::vector<std::string>{}));
}

TEST_F(ProfileFileTest, ReadingSetsOnlyTheFieldsPresentAndBoundsTheRest) {
  struct Case {
    const char* text;
    const char* name;
    std::int32_t index, points, charm, smarts;
    bool keepsCompleted;
  };
  const std::string longName(200, 'n');
  const std::string longText = "[PLAYER_NAME] (" + longName + ") [SKILL_POINTS] 3";
  const Case cases[] = {
      // A blank in a hand-written name, keys in another order, some missing.
      {"[SMARTS_LEVEL] 4 [PLAYER_NAME] (my player) [CHARACTER_INDEX] 1", "my player", 1, 5, 2, 4, true},
      // A name cut to 127 characters, read past up to its ')'.
      {longText.c_str(), nullptr, 0, 3, 2, 0, true},
      // Out of range: an index past the table, levels past 9 and below 0, negative points.
      {"[CHARACTER_INDEX] 7 [CHARM_LEVEL] 99 [SMARTS_LEVEL] -4 [SKILL_POINTS] -10", "Ada", 0, 0, 9, 0, true},
      {"[CHARACTER_INDEX] -1 [CHARM_LEVEL] 2147483647", "Ada", 0, 5, 9, 0, true},
      // An empty name keeps the old one; separators in a name become '_'.
      {"[PLAYER_NAME] () [SKILL_POINTS] 8", "Ada", 0, 8, 2, 0, true},
      {"[PLAYER_NAME] (../../etc) [END] [SKILL_POINTS] 8", ".._.._etc", 0, 5, 2, 0, true},
      // The section clears the flags before it sets them; words after "[END]" are not read.
      {"[COMPLETED_MISSIONS] ghost [END_COMPLETED_MISSIONS] [END] [CHARM_LEVEL] 1", "Ada", 0, 5, 2, 0, false},
      // Numbers that are no numbers leave the fields; a name without '(' eats the rest.
      {"[SKILL_POINTS] many [PLAYER_NAME] no parenthesis [CHARM_LEVEL] 1", "Ada", 0, 5, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::strcpy(CurrentProfile->name, "Ada");
    CurrentProfile->characterIndex = 0;
    CurrentProfile->skillPoints = 5;
    CurrentProfile->levels[0] = 2;
    CurrentProfile->levels[1] = 0;
    CampaignMissions.At(0)->completed = 1;
    ReadProfileText(c.text);
    if (c.name != nullptr) {
      EXPECT_STREQ(CurrentProfile->name, c.name);
    } else {
      EXPECT_EQ(std::string(CurrentProfile->name), longName.substr(0, 127));
    }
    EXPECT_EQ(CurrentProfile->characterIndex, c.index);
    EXPECT_EQ(CurrentProfile->skillPoints, c.points);
    EXPECT_EQ(CurrentProfile->levels[0], c.charm);
    EXPECT_EQ(CurrentProfile->levels[1], c.smarts);
    EXPECT_EQ(Completed(0), c.keepsCompleted);
  }
}

TEST_F(ProfileFileTest, AFileThatCannotBeReadChangesNothing) {
  Fill("Ada");
  CampaignMissions.At(1)->completed = 1;
  const std::string big(ProfileFileLimits::kFileBytes + 1, ' ');
  AddStored("/game/save_game/big.apf", "[SKILL_POINTS] 1" + big);
  for (const char* file : std::initializer_list<const char*>{"missing.apf", "big.apf", "../big.apf", "x", nullptr}) {
    EXPECT_FALSE(LoadPlayerProfile(file)) << (file ? file : "null");
    EXPECT_STREQ(CurrentProfile->name, "Ada");
    EXPECT_EQ(CurrentProfile->skillPoints, 44);
    EXPECT_TRUE(Completed(1));
  }
  EXPECT_EQ(Cwd(), "/game");
  // Without a current profile "Player" is made first, then filled from the file.
  FreeCurrentProfile();
  AddStored("/game/save_game/Bo.apf", "[SKILL_POINTS] 12 [END]");
  ASSERT_TRUE(LoadPlayerProfile("Bo.apf"));
  ASSERT_NE(CurrentProfile, nullptr);
  EXPECT_STREQ(CurrentProfile->name, "Player");
  EXPECT_EQ(CurrentProfile->skillPoints, 12);
  EXPECT_EQ(CurrentProfile->characterIndex, 0);
  EXPECT_EQ(fs.FilesIn("/game/save_game"), (std::vector<std::string>{"Bo.apf", "big.apf"}));
}

// The demo's sample profile reads whole: a leader of the table, levels in range, and the
// first mission completed.
TEST_F(ProfileFileTest, TheSampleProfileOfTheDemoReads) {
  std::ifstream in(std::string(BRINEMOOR_CONTENT_DATA) + "/save_game/Sample_Diver.apf", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ReadProfileText(text.str());
  EXPECT_STREQ(CurrentProfile->name, "Sample_Diver");
  EXPECT_EQ(CurrentProfile->characterIndex, 1);
  EXPECT_EQ(CurrentProfile->skillPoints, 20);
  EXPECT_EQ(CurrentProfile->levels[1], 3);  // smarts
  EXPECT_TRUE(Completed(0));
  EXPECT_FALSE(Completed(1));
}

}  // namespace
