// The sound manager over the silent backend with a manual clock (reuse, caching, deletion,
// ids, logs) and over the loopback renderer (the listener follows the camera).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "app/camera.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/sound_manager.h"
#include "platform/clock/manual_clock.h"
#include "tests/support/memory_game_folder.h"
#include "tools/sound_synth.h"

namespace {

// Makes a constant signal at half of full scale. The sample count covers all channels: half a
// second of mono at 22050 Hz is 11025 samples, and stereo needs twice as many.
std::string Wave(WaveShape shape, float seconds) {
  return WaveFileBytes(shape, std::vector<float>(static_cast<size_t>(seconds * shape.rate) * shape.channels, 0.5f));
}

// A backend whose Open fails, as on a machine without a sound device. Creating a voice gives -1,
// and the remaining calls do nothing.
class NoDevice final : public AudioBackend {
 public:
  bool Open() override { return false; }
  void Close() override {}
  int CreateVoice(const WAVEFORMATEX&) override { return -1; }
  void DestroyVoice(int) override {}
  void SetVoiceData(int, const std::uint8_t*, DWORD) override {}
  void Play(int, DWORD, bool) override {}
  void Stop(int) override {}
  bool IsPlaying(int) override { return false; }
  DWORD Position(int) override { return 0; }
  void SetGain(int, float) override {}
  void SetSpatial(int, const VoiceSpatial&) override {}
  void SetListener(const D3DVECTOR&, const D3DVECTOR&, const D3DVECTOR&) override {}
};

class Sounds : public MemoryGameFolder {
 protected:
  void SetUp() override {
    MemoryGameFolder::SetUp();
    // Clock and backend are set before the manager is made, because its device and buffers work
    // through them from the start.
    SetClockSource(&clock);
    SetAudioBackend(&SilentAudio());
    // The lengths are chosen around the manager's rules: half a second for quick reuse, 2.9 and
    // 3.2 seconds on either side of the line between short and long sounds, and a stereo file that
    // cannot be positional.
    fs.AddFile("/game/music_tracks/rotate.wav", Wave({1, 22050, 16}, 0.5f));
    fs.AddFile("/game/music_tracks/short.wav", Wave({2, 22050, 16}, 2.9f));
    fs.AddFile("/game/music_tracks/long.wav", Wave({1, 22050, 8}, 3.2f));
    fs.AddFile("/game/music_tracks/stereo.wav", Wave({2, 22050, 8}, 1.0f));
    fs.AddFile("/game/launch.log", "LAUNCH LOG:\n");
    fs.AddFile("/game/exit.log", "EXIT LOG:\n");
    SoundEffectsOn = 1;
    EffectsVolume = -300;
    GameClock = 0;
    *SoundIdGenerator = 100;
    manager = std::make_unique<SoundManager>();
    ASSERT_EQ(manager->InitDevice(nullptr, DSSCL_PRIORITY, 2, 22050, 16), S_OK);
    ASSERT_EQ(manager->CreateListener(), S_OK);
  }
  void TearDown() override {
    // The manager goes first, while the backend that its buffers use and the game folder that it
    // logs to are still there.
    manager.reset();
    SetAudioBackend(nullptr);
    SetClockSource(nullptr);
    MemoryGameFolder::TearDown();
  }
  // Moves both the system clock (what the buffers play by) and the game clock.
  void Wait(DWORD ms) {
    // The two clocks have to move together: otherwise a buffer could have finished playing while
    // the manager still thought it young, or the other way round.
    clock.Advance(ms);
    GameClock += static_cast<float>(ms);
  }
  int Count() {
    int n = 0;
    for (Sound* s = manager->head; s; s = s->next) ++n;
    return n;
  }
  // Returns the first match from the head of the list, or null. Several sounds can share a name,
  // so this need not be the one a test started last.
  Sound* Find(const char* name) {
    for (Sound* s = manager->head; s; s = s->next)
      if (std::strcmp(s->name, name) == 0) return s;
    return nullptr;
  }
  ManualClock clock{5000};
  std::unique_ptr<SoundManager> manager;
};

TEST_F(Sounds, OverlappingPlaysMakeNewSoundsAndFinishedOnesAreReused) {
  // The result is the length in whole seconds, cut down: 0.5 becomes 0. It is still distinct from
  // -1, which means that nothing was played.
  EXPECT_EQ(manager->Play2D("rotate.wav", 0, -1, 0, GUID_NULL, 1), 0.0f);
  EXPECT_EQ(manager->Play2D("rotate.wav", 0, -1, 0, GUID_NULL, 1), 0.0f);
  // The first sound is still playing when the second starts, so it cannot be reused.
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(*SoundIdGenerator, 102);  // each play with id -1 draws a new id
  // New sounds are put at the head of the list.
  EXPECT_EQ(manager->head->id, 102);
  // 600 ms is past the 500 ms of the file, so both sounds have finished and can be reused.
  Wait(600);
  manager->Play2D("rotate.wav", 0, 7, 0, GUID_NULL, 1);
  EXPECT_EQ(Count(), 2);
  // An id given by the caller, 7 here, is taken as it is and does not advance the generator.
  EXPECT_EQ(*SoundIdGenerator, 102);
  EXPECT_EQ(Cwd(), "/game");
  // A positional play of the same name is a sound of its own.
  manager->Play3D("rotate.wav", 1, 2, 3, 0, -1, 0, DSBCAPS_CTRL3D);
  EXPECT_EQ(Count(), 3);
}

TEST_F(Sounds, UpdateKeepsShortSoundsForTwentySecondsAndDropsLongOnes) {
  // Cut to whole seconds, 2.9 gives 2 and 3.2 gives 3, and the two files fall on different sides
  // of the rule for keeping finished sounds.
  EXPECT_EQ(manager->Play2D("short.wav", 0, -1, 0, GUID_NULL, 1), 2.0f);
  EXPECT_EQ(manager->Play2D("long.wav", 0, -1, 0, GUID_NULL, 1), 3.0f);
  // The counts are read after Update, which brings them up to date.
  manager->Update();
  EXPECT_EQ(manager->soundCount, 2);
  EXPECT_EQ(manager->oneShotCount, 2);
  Wait(3000);  // the 2.9-second one has ended, the 3.2-second one not yet
  manager->Update();
  EXPECT_EQ(Count(), 2);
  // 3.3 seconds after the start the long sound has ended as well. It is deleted at once, while the
  // short one stays in memory for another play.
  Wait(300);
  manager->Update();
  EXPECT_EQ(Count(), 1);
  EXPECT_NE(Find("short.wav"), nullptr);
  // Now 19.3 seconds after the start, still inside the twenty.
  Wait(16000);
  manager->Update();
  EXPECT_EQ(Count(), 1);
  Wait(1000);  // 20.3 s after its start
  manager->Update();
  EXPECT_EQ(Count(), 0);
}

TEST_F(Sounds, StopByIdKeepsShortAndPositionalSoundsAndDeletesLongOnes) {
  // Three sounds share id 5 and one has id 6, which shows that stopping by id leaves the others
  // alone.
  manager->Play2D("short.wav", 1, 5, 0, GUID_NULL, 1);
  manager->Play2D("long.wav", 1, 5, 0, GUID_NULL, 1);
  manager->Play3D("rotate.wav", 0, 0, 0, 2, 5, 1, DSBCAPS_CTRL3D);
  manager->Play2D("rotate.wav", 1, 6, 0, GUID_NULL, 1);
  manager->Update();  // starts the looping sounds
  EXPECT_EQ(manager->loopingCount, 4);
  EXPECT_TRUE(Find("long.wav")->IsPlaying());
  // Of the three with id 5 the long one is deleted. The short and the positional one stay in the
  // list, stopped and with looping off, so that they can be reused.
  manager->StopById(5);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Find("long.wav"), nullptr);
  for (Sound* s = manager->head; s; s = s->next) {
    if (s->id != 5) continue;
    EXPECT_EQ(s->loop, 0);
    EXPECT_FALSE(s->IsPlaying());
  }
  Sound* positional = manager->head;
  while (positional && !positional->is3d) positional = positional->next;
  ASSERT_NE(positional, nullptr);
  // The next play of the name reuses the stopped positional sound.
  manager->Play3D("rotate.wav", 4, 0, 0, 3, -1, 0, DSBCAPS_CTRL3D);
  // Still three sounds: the play took over the stopped positional one and did not create a fourth.
  EXPECT_EQ(Count(), 3);
  EXPECT_TRUE(positional->IsPlaying());
  float maxDistance = 0;
  positional->buffer3d->GetMaxDistance(&maxDistance);
  EXPECT_EQ(maxDistance, 75.0f);  // preset 2 until the listener commits
  // Distance settings are deferred, so the new maximum of 20 from preset 3 takes effect when
  // Update commits them.
  manager->Update();
  positional->buffer3d->GetMaxDistance(&maxDistance);
  EXPECT_EQ(maxDistance, 20.0f);
  EXPECT_TRUE(Find("rotate.wav")->IsPlaying() || Find("rotate.wav")->loop);
}

TEST_F(Sounds, SwitchedOffEffectsPlayNothingAndHoldLoopingSounds) {
  SoundEffectsOn = 0;
  // One-shot sounds are dropped outright while effects are off, since playing them later would
  // make no sense.
  EXPECT_EQ(manager->Play2D("rotate.wav", 0, -1, 0, GUID_NULL, 1), -1.0f);
  EXPECT_EQ(manager->Play3D("rotate.wav", 0, 0, 0, 0, -1, 0, DSBCAPS_CTRL3D), -1.0f);
  // A looping sound is accepted and kept silent in the list. Update starts it once effects are on
  // and stops it again when they go off.
  EXPECT_EQ(manager->Play3D("rotate.wav", 0, 0, 0, 0, -1, 1, DSBCAPS_CTRL3D), 0.0f);
  EXPECT_EQ(Count(), 1);
  manager->Update();
  EXPECT_FALSE(manager->head->IsPlaying());
  SoundEffectsOn = 1;
  manager->Update();
  EXPECT_TRUE(manager->head->IsPlaying());
  SoundEffectsOn = 0;
  manager->Update();
  EXPECT_FALSE(manager->head->IsPlaying());
  // The placeholder name of data files without a sound never plays.
  SoundEffectsOn = 1;
  EXPECT_EQ(manager->Play2D("sound.wav", 0, -1, 0, GUID_NULL, 1), -1.0f);
  EXPECT_EQ(manager->Play2D("absent.wav", 0, -1, 0, GUID_NULL, 1), -1.0f);
  // Neither failed play left an entry behind; the one sound is the looping one from before.
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Text("/game/launch.log"), "LAUNCH LOG:\n");  // a missing file logs nothing
  EXPECT_EQ(Cwd(), "/game");
}

TEST_F(Sounds, EveryBufferOfASoundFollowsTheVolume) {
  // The last argument asks for three buffers, which share the sound but play separately.
  manager->Play2D("rotate.wav", 0, -1, 0, GUID_NULL, 3);
  manager->SetVolumeAll(-1200);
  Sound* s = manager->head;
  ASSERT_EQ(s->count, 3u);
  for (DWORD i = 0; i < s->count; ++i) {
    LONG volume = 0;
    s->buffers[i]->GetVolume(&volume);
    EXPECT_EQ(volume, -1200) << i;
  }
  // The three buffers let the sound overlap itself.
  s->Play(0, 0);
  // The first play took one buffer, and these two calls take the remaining ones, so all three are
  // playing below.
  s->Play(0, 0);
  int playing = 0;
  for (DWORD i = 0; i < s->count; ++i) {
    DWORD status = 0;
    s->buffers[i]->GetStatus(&status);
    playing += (status & DSBSTATUS_PLAYING) ? 1 : 0;
  }
  EXPECT_EQ(playing, 3);
}

TEST_F(Sounds, FailuresAreLoggedWithTheFileName) {
  // Positional buffers must be mono.
  EXPECT_EQ(manager->Play3D("stereo.wav", 0, 0, 0, 0, -1, 0, DSBCAPS_CTRL3D), -1.0f);
  // The error name comes first and the file on a line of its own, appended to the header that the
  // fixture wrote.
  EXPECT_EQ(Text("/game/launch.log"), "LAUNCH LOG:\nDS3D_BUFFERTOOSMALL\nstereo.wav\n");
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Cwd(), "/game");
  manager->Play2D("rotate.wav", 0, -1, 0, GUID_NULL, 1);
  manager->Play2D("short.wav", 0, -1, 0, GUID_NULL, 1);
  // Deleting all logs how many sounds went, here 2. The manager's destructor writes its own line
  // for what is left, here the 1 sound played since.
  manager->DeleteAll();
  manager->Play2D("rotate.wav", 0, -1, 0, GUID_NULL, 1);
  manager.reset();
  EXPECT_EQ(Text("/game/exit.log"), "EXIT LOG:\nDel.al. snd: 2\nDel. snd: 1\n");
}

TEST_F(Sounds, ShortFilesArePaddedWithTheSilenceOfTheirSampleSize) {
  fs.AddFile("/game/music_tracks/eight.wav", WaveFileBytes({1, 22050, 8}, std::vector<float>(10, 1.0f)));
  fs.AddFile("/game/music_tracks/sixteen.wav", WaveFileBytes({1, 22050, 16}, std::vector<float>(10, 1.0f)));
  // The files are opened by bare name below, so the folder has to be current.
  EnterGameFolder("music_tracks");
  struct Case {
    const char* name;
    BYTE silence;
    BYTE loud;
  };
  // Samples of 8 bits are unsigned with their middle at 128, so zero bytes would be a loud offset
  // and not silence. Samples of 16 bits are signed and rest at 0. Full scale is 255 in the first
  // form and 0x7FFF in the second, whose low byte 0xFF comes first.
  for (Case c : {Case{"eight.wav", 128, 255}, Case{"sixteen.wav", 0, 0xFF}}) {
    auto* wave = new WaveFile;
    ASSERT_EQ(wave->OpenFile(c.name, nullptr, WAVEFILE_READ), S_OK);
    const DWORD dataBytes = wave->GetSize();
    // The buffer is three times as long as the data, so two thirds of it must be filled with
    // silence.
    DSBUFFERDESC desc{36, DSBCAPS_CTRLVOLUME, dataBytes * 3, 0, wave->format, GUID_NULL};
    auto** buffers = new IDirectSoundBuffer8*[1];
    ASSERT_EQ(manager->directSound->CreateSoundBuffer(&desc, &buffers[0], nullptr), DS_OK);
    Sound sound(buffers, dataBytes * 3, 1, wave);
    void* part = nullptr;
    DWORD bytes = 0;
    // The flag locks the entire buffer whatever the byte count says, so 0 can be passed for it.
    ASSERT_EQ(buffers[0]->Lock(0, 0, &part, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    const BYTE* b = static_cast<const BYTE*>(part);
    EXPECT_EQ(b[0], c.loud) << c.name;
    // Stops at the first wrong byte, as a failure could otherwise be reported for each byte of the
    // padding.
    for (DWORD i = dataBytes; i < bytes; ++i) ASSERT_EQ(b[i], c.silence) << c.name << " at " << i;
    buffers[0]->Unlock(part, bytes, nullptr, 0);
  }
}

TEST_F(Sounds, LostBuffersAreRestoredAndAHopelessOneIsGivenUp) {
  manager->Play2D("rotate.wav", 0, -1, 0, GUID_NULL, 1);
  Sound* s = manager->head;
  // Lets the half second run out, so that the next play starts from a finished sound.
  Wait(1000);
  s->buffers[0]->SimulateLoss(3);
  EXPECT_EQ(s->Play(0, 0), DS_OK);
  EXPECT_TRUE(s->IsPlaying());
  Wait(1000);
  // Far more than the retries can outlast, so Play has to give up and return the error.
  s->buffers[0]->SimulateLoss(1000000);
  // Uses real time and not the manual clock, which stands still here: the point is that the retry
  // loop ends and does not hang the game.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(s->Play(0, 0), DSERR_BUFFERLOST);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(s->IsPlaying());
}

TEST_F(Sounds, WithoutADeviceTheGameRunsSilent) {
  // Declared before the manager so that it is destroyed after it.
  NoDevice none;
  SetAudioBackend(&none);
  SoundManager silentManager;
  // A missing device is not an error. The manager marks itself silent, logs one line and succeeds,
  // so callers need no special path.
  EXPECT_EQ(silentManager.InitDevice(nullptr, DSSCL_PRIORITY, 2, 22050, 16), S_OK);
  EXPECT_TRUE(silentManager.silent);
  EXPECT_EQ(silentManager.CreateListener(), S_OK);
  EXPECT_EQ(silentManager.Play2D("rotate.wav", 0, -1, 0, GUID_NULL, 1), 0.0f);
  silentManager.Update();
  // The sound is still created and tracked, just as with a device.
  EXPECT_EQ(silentManager.soundCount, 1);
  EXPECT_EQ(Text("/game/launch.log"), "LAUNCH LOG:\nNo sound device: sound effects are silent\n");
}

TEST_F(Sounds, LyingHeadersGiveTheLengthOfWhatIsThere) {
  // 4 seconds of samples that claim 0 bytes per second, and a "data" chunk that claims
  // far more than the file holds.
  std::string noRate = Wave({1, 22050, 16}, 4.0f);
  // Bytes 28 to 31 of the header hold the bytes per second. Dividing by the zero would fail, so
  // the length has to come from the sample format: 176400 bytes at 44100 per second are 4 seconds.
  for (int i = 0; i < 4; ++i) noRate[28 + i] = 0;
  std::string overlong = Wave({1, 22050, 16}, 1.0f);
  // The size of the data chunk is in bytes 40 to 43, lowest byte first. Setting the last one to
  // 0x7F claims about two billion bytes.
  overlong[40 + 3] = 0x7F;
  fs.AddFile("/game/music_tracks/norate.wav", noRate);
  fs.AddFile("/game/music_tracks/overlong.wav", overlong);
  EXPECT_EQ(manager->Play2D("norate.wav", 0, -1, 0, GUID_NULL, 1), 4.0f);
  EXPECT_EQ(manager->Play2D("overlong.wav", 0, -1, 0, GUID_NULL, 1), 1.0f);
  // The buffer is sized by the samples present, 22050 of 2 bytes each, and not by the claim.
  EXPECT_EQ(manager->head->bufferSize, 44100u);
}

TEST_F(Sounds, OutputFormatAndListenerRecord) {
  const WAVEFORMATEX f = manager->directSound->OutputFormat();
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nSamplesPerSec, 22050u);
  EXPECT_EQ(f.wBitsPerSample, 16);
  // Two channels of 16 bits make 4 bytes per frame, and 22050 frames of 4 bytes make the 88200
  // bytes per second below.
  EXPECT_EQ(f.nBlockAlign, 4);
  EXPECT_EQ(f.nAvgBytesPerSec, 88200u);
  EXPECT_EQ(manager->directSound->CooperativeLevel(), DSSCL_PRIORITY);
  EXPECT_EQ(manager->listenerParams.dwSize, 64u);
  EXPECT_EQ(manager->listenerParams.flRolloffFactor, 1.0f);
}

// The listener follows the camera: heard through the loopback renderer.
TEST_F(Sounds, TheListenerFollowsTheCameraAfterUpdate) {
  // Renders the mix into memory on request, so the test can measure what would be heard on each
  // side.
  auto loopback = MakeOpenAlLoopback(44100);
  SetAudioBackend(loopback.get());
  // A new manager is needed because the fixture's one was set up on the silent backend.
  manager = std::make_unique<SoundManager>();
  ASSERT_EQ(manager->InitDevice(nullptr, DSSCL_PRIORITY, 2, 22050, 16), S_OK);
  ASSERT_FALSE(manager->silent);
  ASSERT_EQ(manager->CreateListener(), S_OK);
  std::vector<float> tone(22050);
  // One period is 22050 / 441 = 50 samples, so the second of sound holds 441 whole periods and
  // loops without a click.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.6f * std::sin(i * 2.0f * 3.14159265f * 441.0f / 22050.0f);
  fs.AddFile("/game/music_tracks/tone.wav", WaveFileBytes({1, 22050, 16}, tone));
  EffectsVolume = 0;
  // Heading 0 faces +z; the sound is at +x, on the camera's right.
  CameraEye = D3DXVECTOR3(0, 10, 0);
  CameraTarget = D3DXVECTOR3(0, 10, 10);
  CameraHeading = 0;
  manager->Play3D("tone.wav", 8, 10, 0, 0, 1, 1, DSBCAPS_CTRL3D);
  manager->Update();
  // Gives the loudness of the left and right channel as the root of the summed squares. The
  // samples are interleaved, so even positions are left and odd ones right.
  auto sides = [&] {
    loopback->Render(4096);  // let the gain settle
    const std::vector<std::int16_t> out = loopback->Render(4410);
    double l = 0, r = 0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
      l += static_cast<double>(out[i]) * out[i];
      r += static_cast<double>(out[i + 1]) * out[i + 1];
    }
    return std::pair<double, double>(std::sqrt(l), std::sqrt(r));
  };
  auto [l, r] = sides();
  // A clear factor of two keeps small differences between renderers from deciding the test.
  EXPECT_GT(r, 2 * l);
  // Turned round (heading pi faces -z): the sound is on the left now.
  CameraTarget = D3DXVECTOR3(0, 10, -10);
  CameraHeading = 3.14159265f;
  // Moving the camera has no effect on the sound by itself; Update passes its position and
  // direction to the listener.
  manager->Update();
  std::tie(l, r) = sides();
  EXPECT_GT(l, 2 * r);
  // Taken nearby as the yardstick for the far case, so that no absolute loudness has to be
  // assumed.
  const double heard = l + r;
  // Far away: beyond the maximum distance of 120 nothing is heard.
  CameraEye = D3DXVECTOR3(0, 10, 200);
  // The eye is now at z = 200 and the sound at x = 8, z = 0, about 200 apart and well beyond the
  // 120.
  CameraTarget = D3DXVECTOR3(0, 10, 210);
  CameraHeading = 0;
  manager->Update();
  std::tie(l, r) = sides();
  EXPECT_LT(l + r, 0.001 * heard);  // only the output's dither is left
  // The manager must be gone before the loopback backend, which ends with this test. The silent
  // backend is then put back so that no pointer to the loopback remains.
  manager.reset();
  SetAudioBackend(&SilentAudio());
}

}  // namespace
