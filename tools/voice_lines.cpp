#include "tools/voice_lines.h"

#include "common/tokens.h"

namespace {

// A name that stays one file of the sounds' folder.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name[0] == '.' || name[0] == '-') return false;
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

}  // namespace

std::vector<VoiceLine> ReadVoiceLines(std::string_view script) {
  std::vector<VoiceLine> lines;
  TokenReader reader(script);
  std::string token, name;
  bool inMessage = false;
  while (reader.Next(token) && token != "[END]") {
    if (token == "[MESSAGE]") {
      reader.Next(name);
      inMessage = true;
      continue;
    }
    if (token != "[TXT]" || !inMessage) continue;
    std::string text;
    while (reader.Next(token) && token != "[TXT_END]") {
      if (token == "[PLAYER]") continue;
      // A line break is a pause: a comma, unless the line already ends in a mark.
      if (token == "[NL]") {
        if (!text.empty() && std::string_view(".,;:!?").find(text.back()) == std::string_view::npos) text += ',';
        continue;
      }
      if (!text.empty()) text += ' ';
      text += token;
    }
    if (!PlainName(name) || text.find_first_not_of(" ,.") == std::string::npos) continue;
    lines.push_back({name, text});
  }
  return lines;
}
