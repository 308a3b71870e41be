/*
 * Computes sound samples and raw RGB frames by arithmetic alone and packs samples into the bytes
 * of a wave file. A list line becomes a recipe in ParseSoundList, floats in SynthesiseSound and
 * stored bytes in WaveFileBytes. Samples carry no rate or channel count, so the shape used to make
 * them must also be the one used to pack them. Nothing is kept between calls, so equal arguments
 * give equal results.
 */
#include "tools/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Wave files store numbers low byte first. Shifting gives that order on any machine: 22050
// (0x5622) in four bytes is 22 56 00 00.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

}  // namespace

std::string WaveFileBytes(const WaveShape& shape, const std::vector<float>& samples) {
  std::string data;
  for (float s : samples) {
    const float v = std::clamp(s, -1.0f, 1.0f);
    if (shape.bits == 8) {
      // Maps -1, 0 and 1 to 1, 128 and 255.
      data.push_back(static_cast<char>(static_cast<std::uint8_t>(std::lround(128.0f + v * 127.0f))));
    } else {
      // Going through the signed type keeps the two's complement bits: -1 becomes -32767, stored
      // as 01 80.
      PutLe(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))), 2);
    }
  }
  const std::uint16_t align = static_cast<std::uint16_t>(shape.channels * shape.bits / 8);
  std::string out = "RIFF";
  // Counts everything after this field, including the pad byte that keeps chunks even: 3 data
  // bytes give 36 + 3 + 1 = 40, while the data chunk's own size stays 3.
  PutLe(out, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size() + (data.size() & 1)), 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, shape.channels, 2);
  PutLe(out, shape.rate, 4);
  PutLe(out, shape.rate * align, 4);
  PutLe(out, align, 2);
  PutLe(out, shape.bits, 2);
  out += "data";
  PutLe(out, static_cast<std::uint32_t>(data.size()), 4);
  out += data;
  if (data.size() & 1) out.push_back('\0');
  return out;
}

std::vector<SoundRecipe> ParseSoundList(const std::string& text, std::vector<std::string>& errors) {
  std::vector<SoundRecipe> recipes;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream fields(line);
    SoundRecipe r;
    unsigned bits = 0, channels = 0;
    // All seven fields must be present, even f0 and f1 for noise, which uses neither. The rate is
    // not in the list and keeps its default.
    if (!(fields >> r.name >> bits >> channels >> r.seconds >> r.kind >> r.f0 >> r.f1) || (bits != 8 && bits != 16) ||
        (channels != 1 && channels != 2) || !(r.seconds > 0.0f && r.seconds < 60.0f) ||
        (r.kind != "tone" && r.kind != "sweep" && r.kind != "noise" && r.kind != "chirp")) {
      errors.push_back("sound list line " + std::to_string(number) + ": " + line);
      continue;
    }
    r.shape.bits = static_cast<std::uint16_t>(bits);
    r.shape.channels = static_cast<std::uint16_t>(channels);
    recipes.push_back(r);
  }
  return recipes;
}

std::vector<float> SynthesiseSound(const SoundRecipe& recipe) {
  const auto frames = static_cast<size_t>(recipe.seconds * static_cast<float>(recipe.shape.rate));
  std::vector<float> out;
  out.reserve(frames * recipe.shape.channels);
  const double rate = recipe.shape.rate;
  // Fades last 10 ms, 220.5 frames at 22050, but at most a quarter of the sound, so in a very
  // short one they cannot overlap.
  const double fade = std::min(0.01 * rate, frames / 4.0);
  double phase = 0.0;
  std::uint32_t noise = 0x1234567u;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(frames);
    double value = 0.0;
    if (recipe.kind == "noise") {
      // Unsigned overflow wraps, which the generator relies on. The fixed start makes noise
      // repeatable, and the low 8 bits are dropped because they vary least.
      noise = noise * 1664525u + 1013904223u;
      const double white = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
      value = white * (1.0 - t);  // a burst that dies away
    } else {
      const double f = recipe.kind == "tone" ? recipe.f0 : recipe.f0 + (recipe.f1 - recipe.f0) * t;
      // Phase is summed frame by frame because the frequency moves. Multiplying f by the elapsed
      // time instead would make a 440 to 880 sweep end at 1320.
      phase += 2.0 * 3.14159265358979 * f / rate;
      value = std::sin(phase);
      // t is a fraction of the sound, so multiplying by the seconds keeps 8 pulses a second at any
      // length.
      if (recipe.kind == "chirp") value *= 0.5 + 0.5 * std::sin(2.0 * 3.14159265358979 * 8.0 * t * recipe.seconds);
    }
    double envelope = 0.6;
    if (i < fade) envelope *= i / fade;
    if (frames - i < fade) envelope *= (frames - i) / fade;
    for (unsigned c = 0; c < recipe.shape.channels; ++c) {
      // The second channel runs a little behind, so stereo sounds are not plain mono.
      const double pan = recipe.shape.channels == 2 ? (c == 0 ? 1.0 : 0.8) : 1.0;
      out.push_back(static_cast<float>(value * envelope * pan));
    }
  }
  return out;
}

namespace {
constexpr double kPi = 3.14159265358979;
std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }
}  // namespace

std::string IntroFrames(int width, int height, int fps, double seconds) {
  const int count = static_cast<int>(seconds * fps);
  std::string out;
  out.reserve(static_cast<size_t>(count) * width * height * 3);
  for (int f = 0; f < count; ++f) {
    const double t = static_cast<double>(f) / fps;
    // Reaches exactly 1 on the last frame, filling the bar; the max avoids dividing by zero when
    // there is one frame.
    const double progress = static_cast<double>(f) / std::max(1, count - 1);
    for (int y = 0; y < height; ++y) {
      const double depth = static_cast<double>(y) / height;
      for (int x = 0; x < width; ++x) {
        const double u = static_cast<double>(x) / width;
        const double ray = 0.5 + 0.5 * std::sin(u * 18.0 + t * 1.7 + depth * 4.0);
        double r = 10 + 20 * (1 - depth), g = 60 + 90 * (1 - depth) + 30 * ray * (1 - depth),
               b = 90 + 120 * (1 - depth);
        // Bubbles: a few circles rising at their own speeds.
        for (int k = 0; k < 6; ++k) {
          const double bx = (0.15 + 0.14 * k) * width + 6 * std::sin(t * 2 + k);
          // The wrap is 20 pixels longer than the height, so a bubble, at most 6 in radius, leaves
          // the top completely before it restarts at the bottom.
          const double by = height - std::fmod(t * (30 + 9 * k) + k * 37, height + 20);
          const double d = std::hypot(x - bx, y - by);
          if (d < 4 + k % 3) r = g = b = 220;
        }
        // The bar across the middle grows with the video.
        if (std::abs(y - height / 2) < height / 24 && u < progress) {
          r = 240;
          g = 200;
          b = 80;
        }
        out.push_back(static_cast<char>(Byte(r)));
        out.push_back(static_cast<char>(Byte(g)));
        out.push_back(static_cast<char>(Byte(b)));
      }
    }
  }
  return out;
}

std::vector<float> IntroSound(const WaveShape& shape, double seconds) {
  const auto frames = static_cast<size_t>(seconds * shape.rate);
  std::vector<float> out;
  out.reserve(frames * shape.channels);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / shape.rate;
    // Half a sine wave: 0 at the start, 1 midway and back to 0, so the low tones need no separate
    // fade.
    const double swell = std::sin(kPi * t / seconds);
    double v = 0.35 * swell * std::sin(2 * kPi * 55 * t) + 0.15 * swell * std::sin(2 * kPi * 82.5 * t);
    const double bubble = std::fmod(t * 3.0, 1.0);
    // Three bubbles a second, each down to about 8% after a tenth of its cycle. They are not
    // scaled by swell, and the peaks add up to at most 0.7.
    v += 0.2 * std::exp(-bubble * 25) * std::sin(2 * kPi * (600 + 900 * bubble) * t);
    for (unsigned c = 0; c < shape.channels; ++c) out.push_back(static_cast<float>(v));
  }
  return out;
}

std::vector<float> MusicTrack(const WaveShape& shape, double seconds, double tempo) {
  static const double chords[4][3] = {
      {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}, {164.8, 207.7, 246.9}};
  const auto frames = static_cast<size_t>(seconds * shape.rate);
  // A tempo of 10 or less falls back to 96, a beat of 0.625 s.
  const double beat = 60.0 / (tempo > 10 ? tempo : 96);
  std::vector<float> out;
  out.reserve(frames * shape.channels);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / shape.rate;
    // Four beats a chord: at 96 a bar is 2.5 s, so t = 8 is in bar 3 and the cycle repeats every
    // 10 s.
    const int bar = static_cast<int>(t / (4 * beat)) % 4;
    const double* chord = chords[bar];
    double pad = 0;
    for (int n = 0; n < 3; ++n) pad += std::sin(2 * kPi * chord[n] * t) * 0.08;
    const double step = t / (beat / 2);
    // Half-beat steps run on across bars: the second bar starts at step 8, on note 2 rather than
    // 0.
    const int note = static_cast<int>(step) % 3;
    const double inNote = step - std::floor(step);
    const double arp = 0.18 * std::exp(-inNote * 4) * std::sin(2 * kPi * chord[note] * 2 * t);
    // Half a second in and out. A track under one second never reaches full level: 0.6 s peaks at
    // 0.6.
    const double fade = std::min({1.0, t / 0.5, (seconds - t) / 0.5});
    for (unsigned c = 0; c < shape.channels; ++c)
      out.push_back(static_cast<float>(fade * (pad + arp * (c == 0 ? 1.0 : 0.7))));
  }
  return out;
}
