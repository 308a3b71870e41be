// brinemoor-synth MEDIA_DIR WORK_DIR SOUND_DIR: writes the synthesised sound effects of
// MEDIA_DIR/sounds.txt into SOUND_DIR, and the raw material of the intro video and of the
// music track into WORK_DIR ("intro.rgb" frames, "intro.wav", "music.wav") for the
// encoder: intro_size.txt holds "WIDTHxHEIGHT FPS" for its command line.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tools/sound_synth.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteText(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// "key value" lines; '#' comments.
std::map<std::string, double> ReadSettings(const std::string& path) {
  std::map<std::string, double> settings;
  std::istringstream lines(ReadText(path));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string key;
    double value = 0;
    if (fields >> key >> value) settings[key] = value;
  }
  return settings;
}

bool Within(double value, double low, double high) { return value >= low && value <= high; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s MEDIA_DIR WORK_DIR SOUND_DIR\n", argv[0]);
    return 2;
  }
  const std::string media = argv[1], work = argv[2], sounds = argv[3];
  int failures = 0;

  std::vector<std::string> errors;
  const std::vector<SoundRecipe> recipes = ParseSoundList(ReadText(media + "/sounds.txt"), errors);
  for (const std::string& e : errors) std::fprintf(stderr, "brinemoor-synth: %s\n", e.c_str());
  for (const SoundRecipe& r : recipes)
    if (!WriteText(sounds + "/" + r.name, WaveFileBytes(r.shape, SynthesiseSound(r)))) ++failures;

  // The settings are checked as read, before any becomes a count: the picture size and
  // rate of a short intro, and lengths and a tempo the synthesis can fill.
  auto intro = ReadSettings(media + "/intro.txt");
  if (!Within(intro["width"], 16, 1920) || !Within(intro["height"], 16, 1080) || !Within(intro["fps"], 1, 60) ||
      !Within(intro["seconds"], 0.1, 600)) {
    std::fprintf(stderr, "brinemoor-synth: bad intro settings\n");
    return 1;
  }
  const int width = static_cast<int>(intro["width"]), height = static_cast<int>(intro["height"]);
  const int fps = static_cast<int>(intro["fps"]);
  const double seconds = intro["seconds"];
  std::string frames = IntroFrames(width, height, fps, seconds);
  failures += !WriteText(work + "/intro.rgb", frames);
  failures += !WriteText(work + "/intro_size.txt",
                         std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(fps) + "\n");
  WaveShape stereo{2, 22050, 16};
  failures += !WriteText(work + "/intro.wav", WaveFileBytes(stereo, IntroSound(stereo, seconds)));

  auto music = ReadSettings(media + "/music.txt");
  if (!Within(music["seconds"], 1, 600) || !Within(music["tempo"], 20, 300)) {
    std::fprintf(stderr, "brinemoor-synth: bad music settings\n");
    return 1;
  }
  failures +=
      !WriteText(work + "/music.wav", WaveFileBytes(stereo, MusicTrack(stereo, music["seconds"], music["tempo"])));

  std::printf("brinemoor-synth: %zu sounds, intro %dx%d at %d fps, music\n", recipes.size(), width, height, fps);
  return failures ? 1 : errors.empty() ? 0 : 1;
}
