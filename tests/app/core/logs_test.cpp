/*
 * Tests the launch and exit logs, the root path and debug switch read at start, and the error
 * message boxes. The logs are written into an in-memory game folder and compared as whole texts,
 * so a missing or extra newline shows. Message boxes go to a recording backend that stands in for
 * the screen and keeps text, caption, type and owner for inspection.
 */
#include "app/core/logs.h"

#include <gtest/gtest.h>

#include <string>

#include "app/core/error_message.h"
#include "platform/msgbox/recorded_message_boxes.h"
#include "tests/support/memory_game_folder.h"

namespace {

using Logs = MemoryGameFolder;

// StartLogs must come first, because it cuts both files back to their header line. The append
// calls then add to what is there.
TEST_F(Logs, StartTruncatesBothLogsWithTheirHeadersAndLinesAppendFromAnyFolder) {
  fs.AddFile("/game/launch.log", "LAUNCH LOG:\nold run\n");
  fs.AddFile("/game/exit.log", "EXIT LOG:\nold run\n");
  fs.AddFolder("/game/music_tracks");
  StartLogs();
  EXPECT_EQ(Text("/game/exit.log"), "EXIT LOG:\n");
  EXPECT_EQ(Text("/game/launch.log"), "LAUNCH LOG:\n");

  // Appending from a subfolder shows that the logs are found through the root path. The calls
  // leave the root as current folder, which the last check relies on.
  SetCurrentDirectoryA("/game/music_tracks");
  // The second argument picks the file: 1 for the launch log, 0 for the exit log. A newline is
  // added even when the text ends in one, so the next line produces an empty line after it.
  AppendLogLine("Register the windows class - OK", 1);
  AppendLogLine("Entering creation of Direct3D Object ...\n", 1);
  AppendLogLine("WM_CLOSE \n", 0);
  // The raw form writes the text as given, so "PostQuitMessage" ends the file without a newline.
  AppendExitLogRaw("Clean up 3D Env \n");
  AppendExitLogRaw("PostQuitMessage");
  EXPECT_EQ(Text("/game/launch.log"),
            "LAUNCH LOG:\nRegister the windows class - OK\nEntering creation of Direct3D Object ...\n\n");
  EXPECT_EQ(Text("/game/exit.log"), "EXIT LOG:\nWM_CLOSE \n\nClean up 3D Env \nPostQuitMessage");
  EXPECT_EQ(Cwd(), "/game");
}

TEST_F(Logs, AnUnopenableLogIsSkippedSilently) {
  // A read-only root makes opening fail. Logging has to go on without an error, since nothing in
  // the program depends on it having worked.
  fs.SetReadOnly("/game", true);
  StartLogs();
  AppendLogLine("line", 1);
  AppendExitLogRaw("line");
  EXPECT_FALSE(fs.HasFile("/game/launch.log"));
  EXPECT_FALSE(fs.HasFile("/game/exit.log"));
}

TEST_F(Logs, RootPathAndDebugSwitch) {
  fs.AddFolder("/home/player/brinemoor");
  SetCurrentDirectoryA("/home/player/brinemoor");
  // Takes the current folder as the root, so it has to run before anything changes folder.
  CaptureRootPath();
  EXPECT_STREQ(RootPath, "/home/player/brinemoor");

  struct Case {
    const char* contents;  // null: no file
    int debug;
  } cases[] = {{nullptr, 0}, {"3", 3}, {"0\n", 0}, {"  12\r\n", 12}, {"abc", 0}, {"-1", -1}, {"", 0}};
  // Leading blanks and trailing line ends are accepted, as in "  12\r\n" giving 12. Text that is
  // no number, an empty file and a missing file all give 0.
  for (const Case& c : cases) {
    if (c.contents)
      fs.AddFile("debug.txt", c.contents);
    else
      fs.Remove("debug.txt");
    // A value that no case expects, so a result of 0 proves that the switch was set and not just
    // left alone.
    DebugMode = 99;
    ReadDebugSwitch();
    EXPECT_EQ(DebugMode, c.debug) << (c.contents ? c.contents : "(no file)");
  }
  // A file longer than the switch reads is not read in part.
  const std::string padded = "7" + std::string(kMaxDebugFileBytes - 1, ' ');
  // The padded text is exactly kMaxDebugFileBytes long and still counts. One more blank makes it
  // too long, and the result is 0 although the text begins with 7.
  fs.AddFile("debug.txt", padded);
  ReadDebugSwitch();
  EXPECT_EQ(DebugMode, 7);
  fs.AddFile("debug.txt", padded + " ");
  ReadDebugSwitch();
  EXPECT_EQ(DebugMode, 0);
}

// Kind 1 adds the exit notice and the stop icon, and kind 2 adds the notice about the reference
// device. Kinds 0 and 7 add nothing and keep the exclamation icon, so an unlisted kind acts like
// 0.
TEST(ErrorMessages, EachCodeHasItsTextAndEachKindItsSuffixAndIcon) {
  RecordedMessageBoxes boxes;
  SetMessageBoxBackend(&boxes);
  struct Case {
    std::uint32_t code;
    int kind;
    const char* start;
    const char* end;
    UINT icon;
  } cases[] = {
      {0x82000001u, 1, "Could not initialize Direct3D. You may\n",
       "installed DirectX DLLs.\n\nThis sample will now exit.", MB_ICONHAND},
      {0x82000002u, 1, "Generic application error.", "\n\nThis sample will now exit.", MB_ICONHAND},
      {0x82000003u, 0, "Could not find any compatible Direct3D\ndevices.", "devices.", MB_ICONEXCLAMATION},
      {0x82000004u, 1, "This sample cannot run in a desktop\n", "re-run this\nsample.\n\nThis sample will now exit.",
       MB_ICONHAND},
      {0x82000005u, 2, "No hardware-accelerated Direct3D devices\nwere found.\n\nSwitching to the reference",
       "feature set, but runs very slowly.", MB_ICONEXCLAMATION},
      {0x82000006u, 0, "This sample requires functionality that is\n", "accelerator.", MB_ICONEXCLAMATION},
      {0x82000007u, 0, "Your Direct3D hardware accelerator cannot\nrender into a window.\n",
       "available devices and modes.", MB_ICONEXCLAMATION},
      {0x82000008u, 0, "Your Direct3D hardware accelerator cannot\nrender into a window with the current\n",
       "available devices and modes.", MB_ICONEXCLAMATION},
      {0x82000009u, 0,
       "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
       "accelerator with the current desktop display\n",
       "available devices and modes.", MB_ICONEXCLAMATION},
      {0x8200000Au, 0, "A D3D object has a non-zero reference\n", "cleaned up).", MB_ICONEXCLAMATION},
      {0x8200000Bu, 7, "Could not load required media.", "media.", MB_ICONEXCLAMATION},
      {0x8200000Cu, 1, "Could not reset the Direct3D device.\n\nThis sample will now exit.", "exit.", MB_ICONHAND},
      {0x8007000Eu, 0, "Not enough memory.", "memory.", MB_ICONEXCLAMATION},
      {0x8876017Cu, 0, "Not enough video memory.", "memory.", MB_ICONEXCLAMATION},
      {0x80004005u, 0, "Generic application error. Enable\ndebug output for detailed information.", "information.",
       MB_ICONEXCLAMATION},
  };
  for (const Case& c : cases) {
    const HRESULT code = MakeStatus(c.code);
    // The code comes back unchanged, which lets a caller show the message and return the error in
    // one statement.
    EXPECT_EQ(ShowErrorMessage(code, c.kind), code);
    // Calling back() on an empty list is undefined, so the test stops here if no box was recorded.
    ASSERT_FALSE(boxes.shown.empty());
    const auto& box = boxes.shown.back();
    SCOPED_TRACE(box.text);
    EXPECT_TRUE(box.text.starts_with(c.start));
    // Checking the end as well as the start catches a suffix added for the wrong kind: with kind 0
    // the text must stop at its own last word.
    EXPECT_TRUE(box.text.ends_with(c.end));
    // With its terminator the text then fits in 512 bytes.
    EXPECT_LE(box.text.size(), 511u);
    EXPECT_EQ(box.caption, "Game");
    EXPECT_EQ(box.type, c.icon | MB_OK);
    EXPECT_EQ(box.owner, nullptr);
  }
  // The recorder is a local object, so it is unhooked before it goes out of scope and leaves a
  // dangling pointer behind.
  SetMessageBoxBackend(nullptr);
}

}  // namespace
