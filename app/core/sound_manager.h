// Sound effects: the one SoundManager owns DirectSound, the primary buffer format, the 3-D
// listener and a doubly linked list of Sounds, each read from a wave file of
// "music_tracks". Finished sounds are kept for reuse by name; Update moves the listener
// with the camera, restarts looping sounds and deletes sounds no longer worth keeping.
#pragma once

#include <cstdint>

#include "app/core/wave_file.h"
#include "platform/audio/dsound.h"

// Source of new ids for sounds played with id -1; the colony's id counter, shared with
// placed objects and disasters. Points at a counter of its own until the colony installs
// its own (ColonyState.idGenerator).
extern std::int32_t* SoundIdGenerator;
// Play priority of positional sounds: its value mod 30000.
extern std::int32_t Sound3DPlayCounter;

class SoundManager;
// The one sound manager, created by start-up and deleted when the window is destroyed.
extern SoundManager* GameSoundManager;

enum DistancePreset : int {
  kDistanceOther = 0,
  kDistanceNear = 1,
  kDistanceMedium = 2,
  kDistanceShort = 3,
};

class Sound {
 public:
  Sound(IDirectSoundBuffer8** soundBuffers, DWORD size, DWORD bufferCount, WaveFile* waveFile);
  virtual ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  HRESULT Play(DWORD priority, DWORD flags);
  IDirectSoundBuffer8* GetFreeBuffer();
  // Restores a lost buffer. Gives up (DSERR_BUFFERLOST) after kMaxRestoreTries attempts
  // so that a device that never gives the memory back cannot hang the game.
  HRESULT RestoreBuffer(IDirectSoundBuffer8* buffer, BOOL* restored);
  HRESULT FillBuffer(IDirectSoundBuffer8* buffer, BOOL repeat);
  HRESULT Stop();
  HRESULT Rewind();
  BOOL IsPlaying();
  // Every buffer gets the volume, so that overlapping plays sound alike.
  HRESULT SetVolume(LONG volume);
  HRESULT SetPosition(float x, float y, float z);
  HRESULT SetDistancePreset(int preset);
  HRESULT Attach3DBuffer();

  static constexpr int kMaxRestoreTries = 50;

  IDirectSoundBuffer8** buffers = nullptr;
  IDirectSound3DBuffer8* buffer3d = nullptr;
  DWORD bufferSize = 0;
  WaveFile* wave = nullptr;
  DWORD count = 0;
  std::int32_t id = -1;
  std::int32_t loop = 0;
  char name[128] = {};
  float length = 0.0f;
  BYTE is3d = 0;
  float startTime = 0.0f;
  Sound* next = nullptr;
  Sound* previous = nullptr;
};

class SoundManager {
 public:
  SoundManager() = default;
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Without a sound device the manager goes on over the silent backend (logged in
  // "launch.log"): the game runs without sound instead of not starting.
  HRESULT InitDevice(HWND window, DWORD cooperativeLevel, DWORD channels, DWORD rate, DWORD bits);
  HRESULT SetOutputFormat(DWORD channels, DWORD rate, DWORD bits);
  HRESULT CreateListener();
  float Play2D(const char* soundName, int looping, int soundId, DWORD creationFlags, const GUID& algorithm,
               DWORD bufferCount);
  float Play3D(const char* soundName, float x, float y, float z, int preset, int soundId, int looping,
               DWORD creationFlags);
  Sound* FindReusableSound(const char* soundName, BYTE positional);
  void Update();
  void SetVolumeAll(LONG volume);
  void SetPositionById(int soundId, float x, float y, float z);
  void StopById(int soundId);
  void DeleteAll();

  IDirectSound8* directSound = nullptr;
  Sound* head = nullptr;
  std::int32_t oneShotCount = 0;
  std::int32_t loopingCount = 0;
  std::int32_t soundCount = 0;
  IDirectSound3DListener8* listener = nullptr;
  DS3DLISTENER listenerParams{};
  bool silent = false;  // running over the silent backend for want of a device

 private:
  struct LoadFailureTexts {
    const char* noMemory;
    const char* noWaveMemory;
    const char* noBuffer;
  };
  // Reads the wave file into a new sound at the head of the list; null (logged where
  // the texts say) when it cannot.
  Sound* LoadSound(const char* soundName, DWORD bufferCount, const DSBUFFERDESC& shape, const LoadFailureTexts& texts);
  // Volume, id, loop flag and start time of a sound about to play.
  void Restart(Sound* sound, int soundId, int looping);
  void Insert(Sound* sound);
  void Delete(Sound* sound);
  int DeleteEverySound();
};
