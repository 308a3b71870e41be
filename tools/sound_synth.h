// Our own synthesised sounds: plain RIFF wave files written from sample values, and the
// short tones, sweeps and noise bursts that the sound effects are made of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WaveShape {
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
};

// A whole PCM wave file: "RIFF"/"WAVE", a 16-byte "fmt " chunk and "data". Samples are
// interleaved, -1..1; 8-bit samples are stored unsigned (128 is silence).
std::string WaveFileBytes(const WaveShape& shape, const std::vector<float>& samples);

// One line of the sound list: "name bits channels seconds kind f0 f1", kind one of
// "tone", "sweep", "noise", "chirp".
struct SoundRecipe {
  std::string name;
  WaveShape shape;
  float seconds = 0.5f;
  std::string kind = "tone";
  float f0 = 440.0f;
  float f1 = 440.0f;
};

// Reads the recipes of a sound list; '#' starts a comment line. Bad lines are reported.
std::vector<SoundRecipe> ParseSoundList(const std::string& text, std::vector<std::string>& errors);
// Interleaved samples of a recipe, with a short fade in and out. The same recipe always
// gives the same samples.
std::vector<float> SynthesiseSound(const SoundRecipe& recipe);

// The intro's pictures, raw RGB, one after another: a sea that darkens with depth, light
// rays that sway and bubbles that rise, with a bar that grows across the middle.
std::string IntroFrames(int width, int height, int fps, double seconds);
// The intro's sound: a low swell with bubbling above it.
std::vector<float> IntroSound(const WaveShape& shape, double seconds);
// The music: a slow chord progression with an arpeggio over it, at `tempo` beats a minute.
std::vector<float> MusicTrack(const WaveShape& shape, double seconds, double tempo);
