// brinemoor-voices SCRIPT SOUND_DIR SPEAKER: speaks every message of the plain message
// script SCRIPT into SOUND_DIR/<message>.wav with the speech synthesiser SPEAKER
// (espeak-ng), in the advisor's own voice. The text goes to the synthesiser through a
// file, never as an argument; a line that cannot be spoken gets no file, and the game then
// shows that message without a voice.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/voice_lines.h"

extern char** environ;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program with the arguments (no shell); true when it ends with status 0.
bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SCRIPT SOUND_DIR SPEAKER\n", argv[0]);
    return 2;
  }
  const std::string script = argv[1], sounds = argv[2], speaker = argv[3];
  const std::vector<VoiceLine> lines = ReadVoiceLines(ReadText(script));
  const std::string textFile = sounds + "/voice-line.txt";
  int spoken = 0;
  for (const VoiceLine& line : lines) {
    {
      std::ofstream out(textFile, std::ios::binary);
      out << line.text << "\n";
    }
    const std::string wave = sounds + "/" + line.name + ".wav";
    // Maren: a British English voice, a little slower and higher than the default.
    if (Run({speaker, "-v", "en-gb+f4", "-s", "150", "-p", "45", "-f", textFile, "-w", wave})) {
      ++spoken;
    } else {
      std::remove(wave.c_str());
      std::fprintf(stderr, "brinemoor-voices: could not speak %s\n", line.name.c_str());
    }
  }
  std::remove(textFile.c_str());
  std::printf("brinemoor-voices: %d of %zu lines spoken\n", spoken, lines.size());
  return 0;
}
