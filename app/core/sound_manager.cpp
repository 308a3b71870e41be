/*
 * Plays wave files through DirectSound buffers and keeps loaded sounds in a doubly linked list for
 * reuse by name. A play request takes an idle sound from the list or loads a new one at its head,
 * gives it volume, id, loop flag and start time, and starts a one-shot at once. A looping sound
 * waits for the next Update, which also commits deferred 3-D settings, follows SoundEffectsOn and
 * deletes idle sounds, so Update has to run regularly. InitDevice comes before CreateListener and
 * before loading, since both need directSound.
 */
#include "app/core/sound_manager.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "app/core/camera_view.h"
#include "app/core/game_clock.h"
#include "app/core/logs.h"
#include "app/core/options.h"
#include "app/core/root_path.h"
#include "platform/random/random.h"

namespace {
// NewSoundId raises the counter before reading it, so the first id drawn from here is 1.
std::int32_t g_ownIdCounter = 0;
}  // namespace

std::int32_t* SoundIdGenerator = &g_ownIdCounter;
std::int32_t Sound3DPlayCounter = 0;
SoundManager* GameSoundManager = nullptr;

namespace {

// A play request for this name is refused with -1 before the list or the disk is searched.
constexpr const char* kPlaceholderName = "sound.wav";
// The 32-bit layout of DSBUFFERDESC: four DWORDs, a 4-byte format pointer and the 16-byte
// algorithm GUID, 16 + 4 + 16 = 36.
constexpr DWORD kBufferDescSize = 36;
constexpr DWORD k2DFlags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME;  // 0x88
// DSBCAPS_LOCDEFER leaves the choice of mixing voice to the moment of playing; the priority and
// the terminate flags in k3DPlayFlags depend on it. The mute flag silences a sound beyond its
// maximum distance instead of leaving it faintly audible.
constexpr DWORD k3DFlags = DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME | DSBCAPS_MUTE3DATMAXDISTANCE | DSBCAPS_LOCDEFER;
constexpr DWORD k3DPlayFlags = DSBPLAY_TERMINATEBY_DISTANCE | DSBPLAY_TERMINATEBY_PRIORITY;  // 0x30

// Enters "music_tracks" for the sound's file and goes back to the root folder on leaving.
class InSoundFolder {
 public:
  InSoundFolder() { EnterGameFolder("music_tracks"); }
  // Runs on the early returns of the loading branches too, so a failed load does not leave the
  // process in the sound folder.
  ~InSoundFolder() { EnterRootFolder(); }
};

void LogFailure(const char* what, const char* name) {
  AppendLogLine(what, 1);
  AppendLogLine(name, 1);
}

// The format must hold exactly one %d; the line is cut at 63 characters.
void LogCount(const char* format, int count) {
  if (!LogEnabled) return;
  char line[64];
  std::snprintf(line, sizeof line, format, count);
  AppendLogLine(line, 0);
}

// Whole seconds of samples. A format that claims no bytes per second falls back to its
// rate and alignment, and to 0 when those say nothing either.
float WholeSeconds(DWORD dataSize, const WAVEFORMATEX& format) {
  // Integer division drops the fraction: at 44100 bytes per second, 150000 bytes give 3.0 and
  // 131000 bytes give 2.0. The 3-second limits in Update and StopById therefore compare whole
  // seconds.
  DWORD perSecond = format.nAvgBytesPerSec;
  if (perSecond == 0) perSecond = format.nSamplesPerSec * format.nBlockAlign;
  return perSecond ? static_cast<float>(dataSize / perSecond) : 0.0f;
}

// Ids of 0 and above are used as given and are not checked for duplicates, so several sounds may
// share one; only negative ids draw a new number.
std::int32_t NewSoundId(int soundId) {
  if (soundId >= 0) return soundId;
  *SoundIdGenerator += 1;
  return *SoundIdGenerator;
}

// v rotated by `angle` about the unit axis k, with the rotation sense of the row-vector
// left-handed axis rotation matrix.
D3DVECTOR RotateAboutAxis(const D3DVECTOR& v, const D3DVECTOR& k, float angle) {
  // Rodrigues' formula: v cos + (k x v) sin + k (k . v)(1 - cos). It holds only for an axis of
  // length 1.
  const float c = std::cos(angle), s = std::sin(angle);
  const D3DVECTOR cross{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
  const float dot = k.x * v.x + k.y * v.y + k.z * v.z;
  return {v.x * c + cross.x * s + k.x * dot * (1 - c), v.y * c + cross.y * s + k.y * dot * (1 - c),
          v.z * c + cross.z * s + k.z * dot * (1 - c)};
}

}  // namespace

// ---- Sound ----

Sound::Sound(IDirectSoundBuffer8** soundBuffers, DWORD size, DWORD bufferCount, WaveFile* waveFile)
    : buffers(soundBuffers), bufferSize(size), wave(waveFile), count(bufferCount) {
  // Filling buffer 0 is enough, because LoadSound makes the others with DuplicateSoundBuffer and
  // duplicates share its sample memory. The object now owns the array, the buffers and the wave,
  // and frees them in its destructor.
  if (count > 0 && buffers[0]) FillBuffer(buffers[0], 0);
  for (DWORD i = 0; i < count; ++i)
    if (buffers[i]) buffers[i]->SetCurrentPosition(0);
}

Sound::~Sound() {
  Stop();
  if (buffer3d) buffer3d->Release();
  for (DWORD i = 0; i < count; ++i)
    if (buffers[i]) buffers[i]->Release();
  delete[] buffers;
  // The wave is kept open for the sound's whole life because FillBuffer reads it again after
  // buffer memory was lost.
  delete wave;
  if (previous) previous->next = next;
  if (next) next->previous = previous;
}

IDirectSoundBuffer8* Sound::GetFreeBuffer() {
  if (!buffers || count == 0) return nullptr;
  for (DWORD i = 0; i < count; ++i) {
    DWORD status = 0;
    if (buffers[i] && SUCCEEDED(buffers[i]->GetStatus(&status)) && !(status & DSBSTATUS_PLAYING)) return buffers[i];
  }
  // With no idle buffer a random one is returned although it may still be playing. The unsigned
  // cast keeps the index within 0 to count - 1.
  return buffers[static_cast<DWORD>(platform::rand()) % count];
}

// Sets restored to 1 only when the memory was lost and has been regained. Its samples are gone
// then, and the caller has to fill the buffer again. The pointer may be null when the caller does
// not care.
HRESULT Sound::RestoreBuffer(IDirectSoundBuffer8* buffer, BOOL* restored) {
  if (!buffer) return E_INVALIDARG;
  if (restored) *restored = 0;
  DWORD status = 0;
  const HRESULT got = buffer->GetStatus(&status);
  if (FAILED(got)) return got;
  if (!(status & DSBSTATUS_BUFFERLOST)) return S_OK;
  // Fifty tries with pauses of 10 ms can hold the calling thread for about half a second.
  for (int attempt = 0; attempt < kMaxRestoreTries; ++attempt) {
    const HRESULT result = buffer->Restore();
    if (SUCCEEDED(result)) {
      if (restored) *restored = 1;
      return S_OK;
    }
    // Only a buffer that is still lost is worth another try; other errors go straight back to the
    // caller.
    if (result != DSERR_BUFFERLOST) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return DSERR_BUFFERLOST;
}

// Copies the wave from its start into the buffer and deals with a wave shorter than the buffer.
// With 1000 bytes to fill and 400 in the wave, repeat reads 400, 400 and 200 bytes; without repeat
// the last 600 bytes become silence.
HRESULT Sound::FillBuffer(IDirectSoundBuffer8* buffer, BOOL repeat) {
  if (!buffer || !wave || !wave->format) return E_INVALIDARG;
  HRESULT status = RestoreBuffer(buffer, nullptr);
  if (FAILED(status)) return status;
  void* locked = nullptr;
  DWORD lockedBytes = 0;
  status = buffer->Lock(0, bufferSize, &locked, &lockedBytes, nullptr, nullptr, 0);
  if (FAILED(status)) return status;
  BYTE* bytes = static_cast<BYTE*>(locked);
  // 8-bit PCM samples are unsigned with their midpoint at 128; wider ones are signed around 0.
  const BYTE silence = wave->format->wBitsPerSample == 8 ? 128 : 0;
  wave->ResetFile();
  DWORD read = 0;
  if (FAILED(wave->Read(bytes, lockedBytes, &read))) read = 0;
  // A wave that gives no data, by failure or because it is empty, becomes silence, and the call
  // still returns S_OK.
  if (read == 0) {
    std::memset(bytes, silence, lockedBytes);
  } else if (read < lockedBytes) {
    DWORD filled = read;
    if (repeat) {
      while (filled < lockedBytes) {
        wave->ResetFile();
        DWORD more = 0;
        // A pass that yields nothing ends the loop, which would otherwise never finish; the
        // remainder is silenced below.
        if (FAILED(wave->Read(bytes + filled, lockedBytes - filled, &more)) || more == 0) break;
        filled += more;
      }
    }
    if (filled < lockedBytes) std::memset(bytes + filled, silence, lockedBytes - filled);
  }
  buffer->Unlock(locked, lockedBytes, nullptr, 0);
  return S_OK;
}

// Starts one buffer from its current position. Nothing is rewound unless memory had to be
// restored, so a caller that wants the beginning calls Rewind first.
HRESULT Sound::Play(DWORD priority, DWORD flags) {
  IDirectSoundBuffer8* buffer = GetFreeBuffer();
  if (!buffer) return E_FAIL;
  BOOL restored = 0;
  HRESULT status = RestoreBuffer(buffer, &restored);
  if (FAILED(status)) return status;
  if (restored) {
    status = FillBuffer(buffer, 0);
    if (FAILED(status)) return status;
    Rewind();
  }
  return buffer->Play(0, priority, flags);
}

HRESULT Sound::Stop() {
  for (DWORD i = 0; i < count; ++i)
    if (buffers[i]) buffers[i]->Stop();
  return S_OK;
}

HRESULT Sound::Rewind() {
  for (DWORD i = 0; i < count; ++i)
    if (buffers[i]) buffers[i]->SetCurrentPosition(0);
  return S_OK;
}

// One playing buffer makes the whole sound count as busy, which keeps FindReusableSound from
// taking it. A buffer whose status cannot be read counts as idle.
BOOL Sound::IsPlaying() {
  for (DWORD i = 0; i < count; ++i) {
    DWORD status = 0;
    if (buffers[i] && SUCCEEDED(buffers[i]->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) return 1;
  }
  return 0;
}

// A failing buffer does not stop the others from being set; the last failure is returned.
HRESULT Sound::SetVolume(LONG volume) {
  HRESULT result = S_OK;
  for (DWORD i = 0; i < count; ++i) {
    if (!buffers[i]) continue;
    const HRESULT one = buffers[i]->SetVolume(volume);
    if (FAILED(one)) result = one;
  }
  return result;
}

// Deferred: the new place is heard only after Update commits the settings. Sounds without a 3-D
// buffer return E_FAIL.
HRESULT Sound::SetPosition(float x, float y, float z) {
  if (!buffer3d) return E_FAIL;
  return buffer3d->SetPosition(x, y, z, DS3D_DEFERRED);
}

HRESULT Sound::SetDistancePreset(int preset) {
  if (!buffer3d) return E_FAIL;
  // These two values stand for kDistanceOther and unknown presets. Up to the minimum distance a
  // sound keeps full loudness; with DirectSound's default rolloff it then halves with each
  // doubling, so kDistanceMedium is at half at 12 units and, with the mute flag, silent past 75.
  buffer3d->SetMaxDistance(120.0f, DS3D_DEFERRED);
  buffer3d->SetMinDistance(10.0f, DS3D_DEFERRED);
  switch (preset) {
    case kDistanceNear:
      buffer3d->SetMaxDistance(120.0f, DS3D_DEFERRED);
      buffer3d->SetMinDistance(11.0f, DS3D_DEFERRED);
      break;
    case kDistanceMedium:
      buffer3d->SetMaxDistance(75.0f, DS3D_DEFERRED);
      buffer3d->SetMinDistance(6.0f, DS3D_DEFERRED);
      break;
    case kDistanceShort:
      buffer3d->SetMaxDistance(20.0f, DS3D_DEFERRED);
      buffer3d->SetMinDistance(2.5f, DS3D_DEFERRED);
      break;
    default:
      break;
  }
  return S_OK;
}

// The 3-D interface is taken from buffer 0 alone, which fits Play3D loading its sounds with a
// single buffer. A second call keeps the interface already held.
HRESULT Sound::Attach3DBuffer() {
  if (!buffers || count == 0 || !buffers[0]) return E_FAIL;
  if (buffer3d) return S_OK;
  void* out = nullptr;
  const HRESULT status = buffers[0]->QueryInterface(IID_IDirectSound3DBuffer, &out);
  if (SUCCEEDED(status)) buffer3d = static_cast<IDirectSound3DBuffer8*>(out);
  return status;
}

// ---- SoundManager ----

SoundManager::~SoundManager() {
  // The sounds go first, so their buffers are released while the device that made them still
  // exists.
  const int deleted = DeleteEverySound();
  LogCount("Del. snd: %d", deleted);
  if (listener) listener->Release();
  listener = nullptr;
  if (directSound) directSound->Release();
  directSound = nullptr;
}

// May be called again: the old listener and device are released first, and the listener stays null
// until CreateListener is called. Sounds already in the list are not touched.
HRESULT SoundManager::InitDevice(HWND window, DWORD cooperativeLevel, DWORD channels, DWORD rate, DWORD bits) {
  if (listener) listener->Release();
  listener = nullptr;
  if (directSound) directSound->Release();
  directSound = nullptr;
  silent = false;
  HRESULT status = DirectSoundCreate8(nullptr, &directSound, nullptr);
  if (FAILED(status)) {
    // No device: the game goes on without sound rather than not starting at all.
    if (LogEnabled) AppendLogLine("No sound device: sound effects are silent", 1);
    status = DirectSoundCreateOn(SilentAudio(), &directSound);
    if (FAILED(status)) return status;
    silent = true;
  }
  status = directSound->SetCooperativeLevel(window, cooperativeLevel);
  if (FAILED(status)) return status;
  // The result is not passed on, so a refused output format does not make InitDevice fail.
  SetOutputFormat(channels, rate, bits);
  return S_OK;
}

namespace {

// The primary buffer with 3-D control: where the output format is set and the listener lives.
HRESULT CreatePrimaryBuffer(IDirectSound8& device, IDirectSoundBuffer8** primary) {
  // Zeroed because DirectSound requires a primary buffer to be described with no size and no
  // format.
  DSBUFFERDESC desc{};
  desc.dwSize = kBufferDescSize;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  return device.CreateSoundBuffer(&desc, primary, nullptr);
}

}  // namespace

HRESULT SoundManager::SetOutputFormat(DWORD channels, DWORD rate, DWORD bits) {
  if (!directSound) return E_FAIL;
  IDirectSoundBuffer8* primary = nullptr;
  HRESULT status = CreatePrimaryBuffer(*directSound, &primary);
  if (FAILED(status)) return status;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = static_cast<WORD>(bits);
  // For 16-bit stereo at 22050 Hz this gives 16 / 8 * 2 = 4 bytes per sample frame, and 88200
  // bytes per second below.
  format.nBlockAlign = static_cast<WORD>(format.wBitsPerSample / 8 * format.nChannels);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  status = primary->SetFormat(&format);
  primary->Release();
  return status;
}

HRESULT SoundManager::CreateListener() {
  if (!directSound) return E_FAIL;
  IDirectSoundBuffer8* primary = nullptr;
  HRESULT status = CreatePrimaryBuffer(*directSound, &primary);
  if (FAILED(status)) return status;
  void* out = nullptr;
  status = primary->QueryInterface(IID_IDirectSound3DListener, &out);
  // The listener interface holds its own reference to the primary buffer, so the local one can go,
  // whether or not the query succeeded.
  primary->Release();
  if (FAILED(status)) return status;
  if (listener) listener->Release();
  listener = static_cast<IDirectSound3DListener8*>(out);
  // DirectSound needs the size filled in before it will write the structure.
  listenerParams.dwSize = sizeof(DS3DLISTENER);
  return listener->GetAllParameters(&listenerParams);
}

// Names are compared case by case. The loop test matters for a looping sound that Update has not
// started yet: it is idle but already taken.
Sound* SoundManager::FindReusableSound(const char* soundName, BYTE positional) {
  if (!soundName) return nullptr;
  for (Sound* s = head; s; s = s->next)
    if (!s->IsPlaying() && s->is3d == positional && !s->loop && std::strcmp(s->name, soundName) == 0) return s;
  return nullptr;
}

void SoundManager::Insert(Sound* sound) {
  sound->next = head;
  sound->previous = nullptr;
  if (head) head->previous = sound;
  head = sound;
}

void SoundManager::Delete(Sound* sound) {
  // The destructor mends only the neighbours' links and does not know the list, so head has to
  // move on before the sound is gone.
  if (head == sound) head = sound->next;
  delete sound;  // unlinks itself from its neighbours
}

int SoundManager::DeleteEverySound() {
  int deleted = 0;
  while (head) {
    Delete(head);
    ++deleted;
  }
  return deleted;
}

// The caller checks directSound, enters the sound folder and passes a bufferCount of at least 1,
// since slot 0 is written unconditionally. Until the Sound is built, the fail lambda frees what
// was gathered; afterwards the Sound owns it.
Sound* SoundManager::LoadSound(const char* soundName, DWORD bufferCount, const DSBUFFERDESC& shape,
                               const LoadFailureTexts& texts) {
  // The trailing parentheses zero the array, so the fail lambda can tell created buffers from
  // empty slots.
  auto** soundBuffers = new (std::nothrow) IDirectSoundBuffer8*[bufferCount]();
  if (!soundBuffers) {
    LogFailure(texts.noMemory, soundName);
    return nullptr;
  }
  auto* wave = new (std::nothrow) WaveFile;
  if (!wave) {
    delete[] soundBuffers;
    LogFailure(texts.noWaveMemory, soundName);
    return nullptr;
  }
  auto fail = [&](const char* text) -> Sound* {
    for (DWORD j = 0; j < bufferCount; ++j)
      if (soundBuffers[j]) soundBuffers[j]->Release();
    delete wave;
    delete[] soundBuffers;
    if (text) LogFailure(text, soundName);
    return nullptr;
  };
  // A file that cannot be opened or holds no samples gives null without a log line.
  if (FAILED(wave->OpenFile(soundName, nullptr, WAVEFILE_READ)) || wave->GetSize() == 0) return fail(nullptr);
  DSBUFFERDESC desc = shape;
  desc.dwSize = kBufferDescSize;
  desc.dwBufferBytes = wave->GetSize();
  desc.lpwfxFormat = wave->format;
  if (FAILED(directSound->CreateSoundBuffer(&desc, &soundBuffers[0], nullptr))) return fail(texts.noBuffer);
  for (DWORD i = 1; i < bufferCount; ++i)
    if (FAILED(directSound->DuplicateSoundBuffer(soundBuffers[0], &soundBuffers[i]))) return fail(nullptr);
  auto* sound = new Sound(soundBuffers, wave->GetSize(), bufferCount, wave);
  sound->length = WholeSeconds(wave->GetSize(), *wave->format);
  // Cut at 127 characters; a longer name would not match in FindReusableSound and would be loaded
  // anew each time.
  std::snprintf(sound->name, sizeof sound->name, "%s", soundName);
  Insert(sound);
  return sound;
}

void SoundManager::Restart(Sound* sound, int soundId, int looping) {
  sound->SetVolume(EffectsVolume);
  sound->id = soundId;
  sound->loop = looping;
  // Update measures the age of idle sounds from this moment.
  sound->startTime = GameClock;
}

// Returns the length in whole seconds, or -1 when the request is refused or loading fails. The
// flags, algorithm and bufferCount count only for a new load; a reused sound keeps the buffers it
// has.
float SoundManager::Play2D(const char* soundName, int looping, int soundId, DWORD creationFlags, const GUID& algorithm,
                           DWORD bufferCount) {
  if (!SoundEffectsOn || (soundName && std::strcmp(soundName, kPlaceholderName) == 0)) return -1.0f;
  soundId = NewSoundId(soundId);
  Sound* sound = FindReusableSound(soundName, 0);
  if (sound) {
    sound->is3d = 0;
    sound->Rewind();
  } else {
    InSoundFolder folder;
    if (!directSound || !soundName || bufferCount == 0) return -1.0f;
    DSBUFFERDESC shape{};
    shape.dwFlags = creationFlags | k2DFlags;
    shape.guid3DAlgorithm = algorithm;
    sound = LoadSound(soundName, bufferCount, shape, {"DSB_OUTOFMEMORY", "DSW_OUTOFMEMORY", "DS_BUFFERTOOSMALL"});
    if (!sound) return -1.0f;
  }
  Restart(sound, soundId, looping);
  // Priority has to be 0 here, as these buffers are made without DSBCAPS_LOCDEFER.
  if (!looping) sound->Play(0, 0);
  return sound->length;
}

float SoundManager::Play3D(const char* soundName, float x, float y, float z, int preset, int soundId, int looping,
                           DWORD creationFlags) {
  // Unlike Play2D, a looping sound is accepted while effects are off: it is loaded and listed, and
  // Update starts it once they are on.
  if ((!SoundEffectsOn && !looping) || (soundName && std::strcmp(soundName, kPlaceholderName) == 0)) return -1.0f;
  soundId = NewSoundId(soundId);
  Sound* sound = FindReusableSound(soundName, 1);
  const bool reused = sound != nullptr;
  if (reused) {
    sound->Rewind();
  } else {
    InSoundFolder folder;
    if (!directSound || !soundName) return -1.0f;
    DSBUFFERDESC shape{};
    shape.dwFlags = creationFlags | k3DFlags;
    shape.guid3DAlgorithm = DS3DALG_NO_VIRTUALIZATION;
    sound = LoadSound(soundName, 1, shape, {"DS3D_BUFFERTOOSMALL", "DS3DW_OUTOFMEMORY", "DS3D_BUFFERTOOSMALL"});
    if (!sound) return -1.0f;
    sound->Attach3DBuffer();
  }
  sound->is3d = 1;
  sound->SetDistancePreset(preset);
  sound->SetPosition(x, y, z);
  Restart(sound, soundId, looping);
  if (looping) return sound->length;  // started by the next Update
  if (reused) {
    sound->Play(0, 0);
  } else {
    // Each new sound gets a higher priority than the one before, until 29999 is followed by 0. A
    // reused sound plays at 0 and draws no number.
    Sound3DPlayCounter += 1;
    sound->Play(static_cast<DWORD>(Sound3DPlayCounter % 30000), k3DPlayFlags);
  }
  return sound->length;
}

void SoundManager::Update() {
  if (listener) {
    const D3DVECTOR front{CameraTarget.x - CameraEye.x, CameraTarget.y - CameraEye.y, CameraTarget.z - CameraEye.z};
    const D3DVECTOR axis{std::cos(CameraHeading), 0.0f, std::sin(CameraHeading)};
    // Tilting the view direction by -90 degrees about the horizontal axis gives the listener's up
    // vector. With heading 0 the axis is (1, 0, 0), and a front of (0, 0, 1) becomes (0, 1, 0).
    const D3DVECTOR top = RotateAboutAxis(front, axis, -3.14159265f / 2.0f);
    listener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, DS3D_DEFERRED);
    listener->SetPosition(CameraEye.x, CameraEye.y, CameraEye.z, DS3D_DEFERRED);
    // Also puts into force the positions and distances that Play3D and SetPositionById deferred
    // since the last call.
    listener->CommitDeferredSettings();
  }
  // The counts describe the list as this pass finds it, including sounds the pass then deletes.
  oneShotCount = loopingCount = soundCount = 0;
  // The next sound is taken before the current one may be deleted.
  for (Sound *s = head, *following = nullptr; s; s = following) {
    following = s->next;
    ++soundCount;
    if (s->loop)
      ++loopingCount;
    else
      ++oneShotCount;
    const bool playing = s->IsPlaying() != 0;
    if (!playing && !s->loop) {
      // An idle 2-D sound of 3 seconds or more is dropped at once. Shorter and positional ones
      // stay for reuse until GameClock is 20000 away from their start, in either direction, so a
      // clock set back does not keep them for good.
      if ((!s->is3d && s->length >= 3.0f) || std::fabs(GameClock - s->startTime) >= 20000.0f) Delete(s);
    } else if (!playing && s->loop) {
      if (!SoundEffectsOn) continue;
      if (s->is3d) {
        Sound3DPlayCounter += 1;
        s->Play(static_cast<DWORD>(Sound3DPlayCounter % 30000), DSBPLAY_LOOPING | k3DPlayFlags);
      } else {
        s->Play(0, DSBPLAY_LOOPING);
      }
    } else if (playing && s->loop && !SoundEffectsOn) {
      // Stopping does not rewind, and the sound stays listed, so the loop goes on from the same
      // place when effects return.
      s->Stop();
    }
  }
}

// Reaches only sounds already in the list; later plays take EffectsVolume in Restart.
void SoundManager::SetVolumeAll(LONG volume) {
  for (Sound* s = head; s; s = s->next) s->SetVolume(volume);
}

void SoundManager::SetPositionById(int soundId, float x, float y, float z) {
  for (Sound* s = head; s; s = s->next)
    if (s->is3d && s->id == soundId) s->SetPosition(x, y, z);
}

// Acts on every sound with this id. Long 2-D sounds are deleted, by the same 3-second limit as in
// Update; the rest stay for reuse.
void SoundManager::StopById(int soundId) {
  for (Sound *s = head, *following = nullptr; s; s = following) {
    following = s->next;
    if (s->id != soundId) continue;
    if (!s->is3d && s->length >= 3.0f) {
      s->Stop();
      Delete(s);
    } else {
      s->Stop();
      s->Rewind();
      // Without this Update would start the sound again, and FindReusableSound would keep passing
      // it over.
      s->loop = 0;
    }
  }
}

// The device and the listener stay, so new sounds can be loaded right afterwards.
void SoundManager::DeleteAll() {
  const int deleted = DeleteEverySound();
  LogCount("Del.al. snd: %d", deleted);
}
