// The advisor's spoken lines read from a message script: the words as a voice reads them,
// and no line for a message whose name would not stay one file of the sounds' folder.
#include <gtest/gtest.h>

#include "tools/voice_lines.h"

namespace {

TEST(VoiceLines, EachMessageWithWordsGetsItsLineUnderItsName) {
  const std::vector<VoiceLine> lines = ReadVoiceLines(
      "Words before any message [TXT] not said [TXT_END] "
      "[MESSAGE] greeting [PERSON] Maren [TXT] Welcome, [PLAYER] [NL] I am Maren. [NL] Build [NL] a dome [TXT_END] "
      "[MESSAGE] silent [TXT] [PLAYER] [NL] [TXT_END] "
      "[MESSAGE] ../escape [TXT] out [TXT_END] [MESSAGE] a\\\\b [TXT] out [TXT_END] [MESSAGE] -v [TXT] out [TXT_END] "
      "[MESSAGE] last [TXT] done [TXT_END] [END] [MESSAGE] after [TXT] never [TXT_END]");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "greeting");
  EXPECT_EQ(lines[0].text, "Welcome, I am Maren. Build, a dome");
  EXPECT_EQ(lines[1].name, "last");
  EXPECT_EQ(lines[1].text, "done");
}

}  // namespace
