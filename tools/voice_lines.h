// The spoken lines of a message script: each message with a text, under its name, with the
// words as a voice should read them ("[NL]" a pause, "[PLAYER]" left out, since the
// player's name is known only when the game runs).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VoiceLine {
  std::string name;  // the message: its voice is "<name>.wav"
  std::string text;
};

// The lines of the script's plain text, in file order. A message whose name would not
// make a plain file name, or that has no words to say, has no line.
std::vector<VoiceLine> ReadVoiceLines(std::string_view script);
