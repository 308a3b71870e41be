// Wave files over a table of fixtures, good and broken.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/wave_file.h"
#include "tests/support/memory_game_folder.h"
#include "tools/sound_synth.h"

namespace {

// Overwrites `bytes` bytes already in the string, lowest byte first, so `s` must reach at least
// `at + bytes`. For 22050 (0x5622) in 4 bytes it stores 22 56 00 00.
void PutLe(std::string& s, size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One float is passed per channel of each frame, so 100 frames of 16-bit mono give 200 data bytes
// and 50 frames of 16-bit stereo also give 200.
std::string Good(WaveShape shape, size_t frames) {
  return WaveFileBytes(shape, std::vector<float>(frames * shape.channels, 0.25f));
}

// A "fmt " chunk of a compressed format: tag 2 with `extra` bytes after the 18.
std::string Compressed(WORD extra, WORD claimed) {
  // The chunk's real length follows `extra`, while `claimed` goes only into the field at offset
  // 16. The two can disagree, as in the row with 2 real bytes and 60000 claimed.
  std::string fmt(18 + extra, '\0');
  PutLe(fmt, 0, 2, 2);
  PutLe(fmt, 2, 1, 2);
  PutLe(fmt, 4, 22050, 4);
  PutLe(fmt, 8, 11155, 4);
  PutLe(fmt, 12, 512, 2);
  PutLe(fmt, 14, 4, 2);
  PutLe(fmt, 16, claimed, 2);
  // The extra bytes count up from 1, so the last one equals `extra`; the table test uses that to
  // see that the whole tail was loaded.
  for (WORD i = 0; i < extra; ++i) fmt[18 + i] = static_cast<char>(i + 1);
  std::string body = "WAVEfmt ";
  body += std::string(4, '\0');
  // "WAVEfmt " takes 8 characters, which puts the chunk length at offset 8 of the body.
  PutLe(body, 8, static_cast<std::uint32_t>(fmt.size()), 4);
  body += fmt;
  body += "data";
  body += std::string(4, '\0');
  PutLe(body, body.size() - 4, 100, 4);
  body += std::string(100, 'x');
  std::string riff = "RIFF" + std::string(4, '\0') + body;
  // A RIFF size counts from "WAVE" onward and leaves out the 8 bytes of the tag and the size
  // itself.
  PutLe(riff, 4, static_cast<std::uint32_t>(body.size()), 4);
  return riff;
}

struct Fixture {
  const char* label;
  std::string bytes;
  // When this is a failure code the fields after it are not looked at, so those rows hold zeros.
  HRESULT open;
  DWORD size;  // data size when the open succeeds
  WORD channels;
  WORD bits;
  WORD extra;
};

class WaveFiles : public MemoryGameFolder {};

TEST_F(WaveFiles, OpenAndReadAFixtureTable) {
  const std::string good16 = Good({1, 22050, 16}, 100);
  std::string notRiff = good16;
  notRiff.replace(0, 4, "RIFX");
  std::string notWave = good16;
  notWave.replace(8, 4, "AVI ");
  std::string shortFmt = good16;
  // In the fixture's PCM layout the "fmt " length is at 16, its contents start at 20, the "data"
  // tag is at 36 and the samples begin at 44. The edits here depend on these offsets.
  PutLe(shortFmt, 16, 14, 4);  // "fmt " of 14 bytes
  std::string noData = good16;
  noData.replace(36, 4, "junk");
  std::string truncated = good16.substr(0, good16.size() - 60);  // claims 200, holds 140
  std::string zeroRate = good16;
  PutLe(zeroRate, 28, 0, 4);  // 0 average bytes per second
  const std::vector<Fixture> fixtures = {
      {"8-bit mono", Good({1, 22050, 8}, 300), S_OK, 300, 1, 8, 0},
      {"16-bit mono", good16, S_OK, 200, 1, 16, 0},
      {"8-bit stereo", Good({2, 11025, 8}, 50), S_OK, 100, 2, 8, 0},
      {"16-bit stereo", Good({2, 44100, 16}, 50), S_OK, 200, 2, 16, 0},
      {"not RIFF", notRiff, E_FAIL, 0, 0, 0, 0},
      {"not WAVE", notWave, E_FAIL, 0, 0, 0, 0},
      {"short fmt", shortFmt, E_FAIL, 0, 0, 0, 0},
      {"no data", noData, E_FAIL, 0, 0, 0, 0},
      {"truncated data", truncated, S_OK, 140, 1, 16, 0},
      {"zero bytes per second", zeroRate, S_OK, 200, 1, 16, 0},
      {"compressed with extra bytes", Compressed(32, 32), S_OK, 100, 1, 4, 32},
      {"extra bytes beyond the chunk", Compressed(2, 60000), E_FAIL, 0, 0, 0, 0},
      {"empty file", "", E_FAIL, 0, 0, 0, 0},
      {"header only", good16.substr(0, 10), E_FAIL, 0, 0, 0, 0},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.label);
    fs.AddFile("/game/fixture.wav", f.bytes);
    WaveFile wave;
    ASSERT_EQ(wave.OpenFile("fixture.wav", nullptr, WAVEFILE_READ), f.open);
    if (FAILED(f.open)) {
      // A failed open must leave no format behind; the checks below would dereference it, hence
      // the `continue`.
      EXPECT_EQ(wave.format, nullptr);
      continue;
    }
    ASSERT_NE(wave.format, nullptr);
    EXPECT_EQ(wave.GetSize(), f.size);
    EXPECT_EQ(wave.format->nChannels, f.channels);
    EXPECT_EQ(wave.format->wBitsPerSample, f.bits);
    EXPECT_EQ(wave.format->cbSize, f.extra);
    if (f.extra) {
      // The extra bytes lie in memory directly behind the format structure, so `format + 1` points
      // at the first. With 32 of them, index 31 must hold 32.
      EXPECT_EQ(reinterpret_cast<const char*>(wave.format + 1)[f.extra - 1], static_cast<char>(f.extra));
    }
    // Reading gives exactly the data chunk, in two parts, then nothing.
    std::vector<BYTE> data(f.size + 16, 0xEE);
    // `third` starts at 7 so that the later 0 can only come from Read writing the count at the end
    // of the data.
    DWORD first = 0, second = 0, third = 7;
    ASSERT_EQ(wave.Read(data.data(), 10, &first), S_OK);
    // More is asked for than is left, so Read has to cut the request: in a chunk of 100 bytes the
    // first call takes 10 and this one 90.
    ASSERT_EQ(wave.Read(data.data() + first, f.size + 16, &second), S_OK);
    ASSERT_EQ(wave.Read(data.data(), 4, &third), S_OK);
    EXPECT_EQ(first + second, f.size);
    EXPECT_EQ(third, 0u);
    // The first byte behind the data still has its fill value, so nothing past the chunk was
    // copied.
    EXPECT_EQ(data[f.size], 0xEE);
    // Reset goes back to the first sample.
    ASSERT_EQ(wave.ResetFile(), S_OK);
    ASSERT_EQ(wave.Read(data.data(), f.size, &first), S_OK);
    EXPECT_EQ(first, f.size);
  }
}

TEST_F(WaveFiles, MissingFilesAndBadArgumentsFail) {
  WaveFile wave;
  EXPECT_EQ(wave.OpenFile("absent.wav", nullptr, WAVEFILE_READ), E_FAIL);
  // The file is absent here too, yet the code differs from the line above: write mode is refused
  // as an argument and not reported as a missing file.
  EXPECT_EQ(wave.OpenFile("absent.wav", nullptr, WAVEFILE_WRITE), E_INVALIDARG);
  fs.AddFile("/game/a.wav", Good({1, 22050, 16}, 10));
  // The same object is used after two failed opens, which must not keep it from opening a good
  // file. It also makes the errors below come from the null pointers.
  ASSERT_EQ(wave.OpenFile("a.wav", nullptr, WAVEFILE_READ), S_OK);
  DWORD read = 0;
  EXPECT_EQ(wave.Read(nullptr, 4, &read), E_INVALIDARG);
  BYTE byte = 0;
  EXPECT_EQ(wave.Read(&byte, 1, nullptr), E_INVALIDARG);
}

}  // namespace
