// The DirectSound objects over OpenAL Soft's loopback renderer (what is really heard) and
// over the silent backend (timing and bookkeeping).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/dsound.h"
#include "platform/clock/manual_clock.h"

namespace {

constexpr int kRate = 44100;

// The block size follows the sample width, since there is one channel: 16 bits give 2 bytes per
// block and 44100 bytes per second, 8 bits give 1 byte and 22050.
WAVEFORMATEX MonoFormat(WORD bits = 16) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 1;
  f.nSamplesPerSec = 22050;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(bits / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}

// A loud 441 Hz sine, one second of 16-bit mono.
std::vector<std::int16_t> Sine() {
  // At 22050 samples per second a 441 Hz cycle takes exactly 50 samples, so the second holds 441
  // whole cycles and a looping buffer joins its end to its start without a jump. The peak of 20000
  // fits in 16 bits.
  std::vector<std::int16_t> s(22050);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(20000.0 * std::sin(i * 2.0 * 3.14159265 * 441.0 / 22050.0));
  return s;
}

// Sets up a DirectSound object whose output can be read back as samples. Tests get buffers from
// Make, start them, and measure what is heard with Loudness or Sides; each measurement renders
// further, so playback moves on between two readings.
class LoopbackAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    loopback = MakeOpenAlLoopback(kRate);
    ASSERT_EQ(DirectSoundCreateOn(*loopback, &ds), DS_OK);
    // This has to come before any CreateSoundBuffer call, which otherwise answers
    // DSERR_INVALIDCALL.
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    // The primary buffer carries no size and no format. It is made here only to reach the listener
    // through QueryInterface.
    DSBUFFERDESC primary{36, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, GUID_NULL};
    IDirectSoundBuffer8* p = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&primary, &p, nullptr), DS_OK);
    void* out = nullptr;
    ASSERT_EQ(p->QueryInterface(IID_IDirectSound3DListener, &out), DS_OK);
    listener = static_cast<IDirectSound3DListener8*>(out);
    // QueryInterface gave the listener a reference of its own, so the primary buffer can be let go
    // here while the listener stays usable until TearDown.
    p->Release();
  }
  // Runs even when an assertion in SetUp failed, hence the null checks. The loopback backend is a
  // member and is destroyed after this, so it outlives the objects that were created on it.
  void TearDown() override {
    for (IDirectSoundBuffer8* b : made) b->Release();
    if (listener) listener->Release();
    if (ds) ds->Release();
  }
  // Makes a buffer filled with the sine, always with volume control on top of the given flags. The
  // fixture keeps the reference and releases it in TearDown, so a test must not release the result
  // itself.
  IDirectSoundBuffer8* Make(DWORD flags) {
    WAVEFORMATEX format = MonoFormat();
    const std::vector<std::int16_t> samples = Sine();
    DSBUFFERDESC desc{36, flags | DSBCAPS_CTRLVOLUME, static_cast<DWORD>(samples.size() * 2), 0, &format, GUID_NULL};
    IDirectSoundBuffer8* b = nullptr;
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a pointer.
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    void* part = nullptr;
    DWORD bytes = 0;
    // With DSBLOCK_ENTIREBUFFER the offset and size of 0 are ignored. The whole buffer comes back
    // as one piece, so no second pointer is needed for a wrapped part.
    EXPECT_EQ(b->Lock(0, 0, &part, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::memcpy(part, samples.data(), bytes);
    b->Unlock(part, bytes, nullptr, 0);
    made.push_back(b);
    return b;
  }
  // Root of the summed power of both channels over a stretch, after the gain has settled.
  double Loudness() {
    loopback->Render(2048);
    const std::vector<std::int16_t> out = loopback->Render(8820);
    double sum = 0;
    for (std::int16_t v : out) sum += static_cast<double>(v) * v;
    // The samples alternate left and right, so half their number is the count of frames. A steady
    // 3 on the left and 4 on the right would give the root of 9 + 16, which is 5.
    return std::sqrt(sum / (out.size() / 2));
  }
  // Left and right loudness separately.
  std::pair<double, double> Sides() {
    // As in Loudness, the first stretch is rendered and dropped, so that a change made just before
    // does not blur the reading.
    loopback->Render(2048);
    const std::vector<std::int16_t> out = loopback->Render(8820);
    double l = 0, r = 0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
      l += static_cast<double>(out[i]) * out[i];
      r += static_cast<double>(out[i + 1]) * out[i + 1];
    }
    // These sums are not divided by the frame count, so the two sides can be compared with each
    // other but not with a value from Loudness.
    return {std::sqrt(l), std::sqrt(r)};
  }
  std::unique_ptr<OpenAlLoopbackBackend> loopback;
  IDirectSound8* ds = nullptr;
  IDirectSound3DListener8* listener = nullptr;
  std::vector<IDirectSoundBuffer8*> made;
};

TEST_F(LoopbackAudio, TwoDimensionalSoundIsHeardAtItsVolume) {
  IDirectSoundBuffer8* b = Make(0);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const double full = Loudness();
  ASSERT_GT(full, 1000.0);
  for (LONG volume : {-600, -2000, -4800}) {
    ASSERT_EQ(b->SetVolume(volume), DS_OK);
    // Volume is in hundredths of a decibel, so the expected ratio is 10 to the power volume /
    // 2000: -600 gives about 0.501 and -2000 gives 0.1. Dividing by the full loudness takes the
    // level of the sine out of the comparison.
    EXPECT_NEAR(Loudness() / full, std::pow(10.0, volume / 2000.0), 0.02) << volume;
  }
  ASSERT_EQ(b->SetVolume(DSBVOLUME_MIN), DS_OK);
  EXPECT_LT(Loudness(), 1.0);
  // The volume goes back to full after the stop, so the silence that follows can only come from
  // stopping and not from the earlier minimum volume.
  b->Stop();
  b->SetVolume(0);
  EXPECT_LT(Loudness(), 1.0);  // stopped: nothing
}

TEST_F(LoopbackAudio, PositionalSoundFollowsTheInverseDistanceRuleAndIsMutedBeyondItsMaximum) {
  IDirectSoundBuffer8* b = Make(DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE);
  void* out = nullptr;
  ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, &out), DS_OK);
  auto* b3 = static_cast<IDirectSound3DBuffer8*>(out);
  b3->SetMinDistance(10.0f, DS3D_IMMEDIATE);
  b3->SetMaxDistance(120.0f, DS3D_IMMEDIATE);
  listener->SetPosition(5, 0, 5, DS3D_IMMEDIATE);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  struct Case {
    float distance;
    double gain;
  };
  // Straight ahead (+z) of the listener, so every case has the same direction.
  b3->SetPosition(5, 0, 15, DS3D_IMMEDIATE);
  // The source is 10 units away, exactly the minimum distance, where the gain is still 1. This
  // makes it the reference for the ratios below.
  const double atMin = Loudness();
  ASSERT_GT(atMin, 1000.0);
  // Inside the minimum the gain stays 1; after that it is 10 / distance, so 65 gives about 0.154
  // and 119 about 0.084. At 121 the source is past the maximum of 120 and the mute flag silences
  // it.
  for (Case c : {Case{5.0f, 1.0}, Case{65.0f, 10.0 / 65.0}, Case{119.0f, 10.0 / 119.0}, Case{121.0f, 0.0}}) {
    b3->SetPosition(5, 0, 5 + c.distance, DS3D_IMMEDIATE);
    EXPECT_NEAR(Loudness() / atMin, c.gain, 0.01) << c.distance;
  }
  b3->Release();
}

TEST_F(LoopbackAudio, DeferredSettingsWaitForTheCommitAndTheListenerTurnsTheSides) {
  IDirectSoundBuffer8* b = Make(DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE);
  void* out = nullptr;
  ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, &out), DS_OK);
  auto* b3 = static_cast<IDirectSound3DBuffer8*>(out);
  b3->SetMinDistance(1.0f, DS3D_IMMEDIATE);
  b3->SetMaxDistance(100.0f, DS3D_IMMEDIATE);
  b3->SetPosition(0, 0, 10, DS3D_IMMEDIATE);
  b->Play(0, 0, DSBPLAY_LOOPING);
  const double before = Loudness();
  b3->SetPosition(0, 0, 500, DS3D_DEFERRED);  // far beyond the maximum, but not yet
  // The second reading must match the first within 2 percent, which shows that the deferred
  // position has not reached the output.
  EXPECT_NEAR(Loudness(), before, before * 0.02);
  listener->CommitDeferredSettings();
  EXPECT_LT(Loudness(), 1.0);

  // Left-handed: facing +z with y up, +x is on the right.
  b3->SetPosition(10, 0, 0, DS3D_DEFERRED);
  // The first three numbers are the front vector and the next three the top vector.
  listener->SetOrientation(0, 0, 1, 0, 1, 0, DS3D_DEFERRED);
  listener->CommitDeferredSettings();
  auto [l, r] = Sides();
  EXPECT_GT(r, 2 * l);
  listener->SetOrientation(0, 0, -1, 0, 1, 0, DS3D_IMMEDIATE);  // turned round
  // Facing -z puts the unmoved source at +x on the left, so the comparison is reversed.
  std::tie(l, r) = Sides();
  EXPECT_GT(l, 2 * r);
  b3->Release();
}

TEST_F(LoopbackAudio, DuplicatesShareSamplesAndPlayOnTheirOwn) {
  IDirectSoundBuffer8* a = Make(0);
  IDirectSoundBuffer8* copy = nullptr;
  ASSERT_EQ(ds->DuplicateSoundBuffer(a, &copy), DS_OK);
  // The duplicate has its own reference, so it joins the list that TearDown releases.
  made.push_back(copy);
  copy->Play(0, 0, DSBPLAY_LOOPING);
  const double one = Loudness();
  EXPECT_GT(one, 1000.0);
  DWORD status = 0;
  a->GetStatus(&status);
  // The original was never started, so the sound measured above came from the duplicate alone.
  EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
  copy->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // New samples written through the original reach the duplicate: silence.
  void* part = nullptr;
  DWORD bytes = 0;
  ASSERT_EQ(a->Lock(0, 0, &part, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  std::memset(part, 0, bytes);
  a->Unlock(part, bytes, nullptr, 0);
  EXPECT_LT(Loudness(), 1.0);
}

TEST(AudioFormats, BufferDescriptionsAreChecked) {
  IDirectSound8* ds = nullptr;
  ASSERT_EQ(DirectSoundCreateOn(SilentAudio(), &ds), DS_OK);
  WAVEFORMATEX mono = MonoFormat(8);
  WAVEFORMATEX stereo = mono;
  stereo.nChannels = 2;
  stereo.nBlockAlign = 2;
  // Copied from the valid mono format with just the tag changed, so the tag alone must cause
  // DSERR_BADFORMAT.
  WAVEFORMATEX adpcm = mono;
  adpcm.wFormatTag = 2;
  DSBUFFERDESC desc{36, DSBCAPS_CTRLVOLUME, 1000, 0, &mono, GUID_NULL};
  IDirectSoundBuffer8* b = nullptr;
  EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDCALL);  // no cooperative level yet
  ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
  struct Case {
    DWORD flags;
    DWORD bytes;
    WAVEFORMATEX* format;
    HRESULT expected;
  };
  for (const Case& c : {Case{DSBCAPS_CTRLVOLUME, 1000, &mono, DS_OK},
                        Case{DSBCAPS_CTRL3D, 1000, &stereo, DSERR_INVALIDPARAM}, Case{0, 1000, &adpcm, DSERR_BADFORMAT},
                        Case{0, 0, &mono, DSERR_INVALIDPARAM}, Case{0, 1000, nullptr, DSERR_INVALIDPARAM}}) {
    desc.dwFlags = c.flags;
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = c.format;
    // Cleared on each round so that the check below sees only a buffer made by this case.
    b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), c.expected);
    if (b) {
      // Starts at 1 so that the 0 read back must have been written by GetVolume. The refused
      // -10001 lies one step below the minimum and leaves the volume as it was.
      LONG v = 1;
      EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
      EXPECT_EQ(b->GetVolume(&v), DS_OK);
      EXPECT_EQ(v, 0);
      b->Release();
    }
  }
  ds->Release();
}

TEST(SilentAudio, BuffersPlayInTimeWithTheClockAndCanBeLost) {
  ManualClock clock(1000);
  // Playback position is worked out from this clock, so the test moves time by hand instead of
  // waiting.
  SetClockSource(&clock);
  IDirectSound8* ds = nullptr;
  ASSERT_EQ(DirectSoundCreateOn(SilentAudio(), &ds), DS_OK);
  ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
  WAVEFORMATEX f = MonoFormat();
  DSBUFFERDESC desc{36, DSBCAPS_CTRLVOLUME, 44100, 0, &f, GUID_NULL};  // one second
  IDirectSoundBuffer8* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  b->Play(0, 0, 0);
  clock.Advance(500);
  DWORD at = 0, status = 0;
  b->GetCurrentPosition(&at, nullptr);
  // Half a second is 11025 samples of 2 bytes, and positions are counted in bytes.
  EXPECT_EQ(at, 22050u);
  // The total is now 1100 ms, past the end of the one-second buffer, which was started without
  // looping.
  clock.Advance(600);
  b->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  b->GetCurrentPosition(&at, nullptr);
  EXPECT_EQ(at, 0u);  // a finished one-shot is back at the start

  // The argument is the number of Restore calls that fail before one succeeds. Until then Play is
  // refused as well.
  b->SimulateLoss(2);
  b->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), DS_OK);
  EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
  b->Release();
  ds->Release();
  // The clock is a local object, so it must be taken out of use before it goes out of scope.
  SetClockSource(nullptr);
}

TEST(AudioRules, VolumeAndDistanceGains) {
  EXPECT_FLOAT_EQ(GainOfVolume(0), 1.0f);
  EXPECT_NEAR(GainOfVolume(-2000), 0.1f, 1e-6);
  EXPECT_EQ(GainOfVolume(-10000), 0.0f);
  EXPECT_FLOAT_EQ(DistanceGain(3, 10, 120, true), 1.0f);
  // Between the two limits the gain is minimum / distance, here 10 / 40. Below the minimum, as
  // with 3 above, it is held at 1.
  EXPECT_FLOAT_EQ(DistanceGain(40, 10, 120, true), 0.25f);
  EXPECT_FLOAT_EQ(DistanceGain(200, 10, 120, true), 0.0f);
  EXPECT_FLOAT_EQ(DistanceGain(200, 10, 100, false), 0.1f);  // held at the maximum's value
}

}  // namespace
