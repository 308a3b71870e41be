// DirectSound 8 style sound objects: the device with its cooperative level and primary
// buffer format, secondary buffers (2-D and 3-D, duplicates sharing one sample buffer),
// the 3-D buffer and listener interfaces with deferred settings. The object model and its
// rules (volume in hundredths of a decibel, inverse-distance rolloff clamped at the minimum
// distance, muting beyond the maximum, left-handed coordinates) live here once; an
// AudioBackend only turns voices into sound: OpenAL Soft on a device or its loopback
// renderer, or the silent backend that keeps time but outputs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/d3d_math_types.h"
#include "platform/base/win_types.h"

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// The 3-D algorithm without virtualisation (plain panning).
// Identifiers of this layer's own making: they only need to differ from each other.
inline constexpr GUID DS3DALG_NO_VIRTUALIZATION{
    0xB81E0001u, 0x0001, 0x0001, {0x42, 0x52, 0x4D, 0x53, 0x4F, 0x55, 0x4E, 0x44}};
// Interface identifiers for QueryInterface.
inline constexpr GUID IID_IDirectSound3DBuffer{
    0xB81E0002u, 0x0001, 0x0001, {0x42, 0x52, 0x4D, 0x53, 0x4F, 0x55, 0x4E, 0x44}};
inline constexpr GUID IID_IDirectSound3DListener{
    0xB81E0003u, 0x0001, 0x0001, {0x42, 0x52, 0x4D, 0x53, 0x4F, 0x55, 0x4E, 0x44}};

constexpr WORD WAVE_FORMAT_PCM = 1;

#pragma pack(push, 2)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;  // extra format bytes that follow the record
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;
  GUID guid3DAlgorithm;
};

struct DS3DLISTENER {
  DWORD dwSize;  // 64
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  D3DVECTOR vOrientFront;
  D3DVECTOR vOrientTop;
  float flDistanceFactor;
  float flRolloffFactor;
  float flDopplerFactor;
};
static_assert(sizeof(DS3DLISTENER) == 64);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x4;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x20000;
constexpr DWORD DSBCAPS_LOCDEFER = 0x40000;

// Play flags.
constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBPLAY_TERMINATEBY_TIME = 0x8;
constexpr DWORD DSBPLAY_TERMINATEBY_DISTANCE = 0x10;
constexpr DWORD DSBPLAY_TERMINATEBY_PRIORITY = 0x20;

// Status bits.
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_NODRIVER = MakeStatus(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = MakeStatus(0x88780096u);
constexpr HRESULT DSERR_INVALIDCALL = MakeStatus(0x88780032u);
constexpr HRESULT DSERR_BADFORMAT = MakeStatus(0x88780064u);
constexpr HRESULT DSERR_UNSUPPORTED = MakeStatus(0x80004001u);

// The gain a volume in hundredths of a decibel gives: 10^(volume / 2000), 0 at -10000.
float GainOfVolume(LONG volume);
// Distance attenuation with rolloff 1: 1 up to `minDistance`, minDistance / d beyond it,
// and 0 past `maxDistance` when the buffer mutes there (else it stays at the value there).
float DistanceGain(float distance, float minDistance, float maxDistance, bool muteAtMax);

// ---- Backends -------------------------------------------------------------------------

// One playing source of the backend. Positions are in bytes of the voice's samples.
struct VoiceSpatial {
  bool positional = false;      // false: heard as it is, centred
  D3DVECTOR position{0, 0, 0};  // left-handed world coordinates
  float minDistance = 1.0f;
  float maxDistance = 1e9f;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Opens the output; false when there is no device.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // A voice plays a copy of the samples it was last given.
  virtual int CreateVoice(const WAVEFORMATEX& format) = 0;
  virtual void DestroyVoice(int voice) = 0;
  virtual void SetVoiceData(int voice, const std::uint8_t* data, DWORD bytes) = 0;
  virtual void Play(int voice, DWORD fromByte, bool looping) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) = 0;
  virtual DWORD Position(int voice) = 0;
  virtual void SetGain(int voice, float gain) = 0;
  virtual void SetSpatial(int voice, const VoiceSpatial& spatial) = 0;
  // Listener in left-handed world coordinates.
  virtual void SetListener(const D3DVECTOR& position, const D3DVECTOR& front, const D3DVECTOR& top) = 0;
};

// Puts a voice record into the first unused slot (or a new one) and returns its index.
template <typename Voice>
int PlaceVoice(std::vector<Voice>& voices, const Voice& voice) {
  for (size_t i = 0; i < voices.size(); ++i)
    if (!voices[i].used) {
      voices[i] = voice;
      return static_cast<int>(i);
    }
  voices.push_back(voice);
  return static_cast<int>(voices.size() - 1);
}

// OpenAL Soft on the default output device.
AudioBackend& OpenAlDeviceBackend();

// OpenAL Soft rendering into memory (stereo, 16-bit, at the given rate): what tests hear.
class OpenAlLoopbackBackend;
std::unique_ptr<OpenAlLoopbackBackend> MakeOpenAlLoopback(int rate);
class OpenAlLoopbackBackend : public AudioBackend {
 public:
  // Renders `frames` stereo frames (interleaved left, right).
  virtual std::vector<std::int16_t> Render(int frames) = 0;
};

// No output; voices play in time with timeGetTime, so sounds still end.
class SilentAudioBackend final : public AudioBackend {
 public:
  bool Open() override { return true; }
  void Close() override {}
  int CreateVoice(const WAVEFORMATEX& format) override;
  void DestroyVoice(int voice) override;
  void SetVoiceData(int voice, const std::uint8_t* data, DWORD bytes) override;
  void Play(int voice, DWORD fromByte, bool looping) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) override;
  DWORD Position(int voice) override;
  void SetGain(int voice, float gain) override;
  void SetSpatial(int voice, const VoiceSpatial& spatial) override;
  void SetListener(const D3DVECTOR&, const D3DVECTOR&, const D3DVECTOR&) override {}
  // What the game last asked of a voice, for tests.
  float GainOf(int voice) const;

 private:
  struct Voice {
    bool used = false;
    DWORD bytesPerSecond = 1;
    DWORD bytes = 0;
    bool playing = false;
    bool looping = false;
    DWORD startByte = 0;
    DWORD startMs = 0;
    float gain = 1.0f;
  };
  void Advance(Voice& v);
  std::vector<Voice> voices_;
};
SilentAudioBackend& SilentAudio();

// Installs the backend that DirectSoundCreate8 uses; nullptr goes back to the OpenAL device.
void SetAudioBackend(AudioBackend* backend);
AudioBackend& CurrentAudioBackend();

// ---- DirectSound objects ------------------------------------------------------------

struct AudioDevice;  // the state one DirectSound object and its buffers share
struct SampleStore;  // samples shared by a buffer and its duplicates
class IDirectSoundBuffer8;

// Reference counted like the COM objects they stand for: Release frees at zero.
class IDirectSound3DListener8 {
 public:
  ULONG AddRef();
  ULONG Release();
  HRESULT GetAllParameters(DS3DLISTENER* out);
  HRESULT SetPosition(float x, float y, float z, DWORD apply);
  HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply);
  // Applies every deferred listener and 3-D buffer setting at once.
  HRESULT CommitDeferredSettings();

 private:
  friend class IDirectSoundBuffer8;
  explicit IDirectSound3DListener8(std::shared_ptr<AudioDevice> device) : device_(std::move(device)) {}
  std::shared_ptr<AudioDevice> device_;
  ULONG refs_ = 1;
};

class IDirectSound3DBuffer8 {
 public:
  ULONG AddRef();
  ULONG Release();
  HRESULT SetPosition(float x, float y, float z, DWORD apply);
  HRESULT SetMinDistance(float distance, DWORD apply);
  HRESULT SetMaxDistance(float distance, DWORD apply);
  HRESULT GetPosition(D3DVECTOR* out);
  HRESULT GetMinDistance(float* out);
  HRESULT GetMaxDistance(float* out);

 private:
  friend class IDirectSoundBuffer8;
  explicit IDirectSound3DBuffer8(IDirectSoundBuffer8* owner) : owner_(owner) {}
  HRESULT SetDistance(float distance, float& pending, float& current, DWORD apply);
  IDirectSoundBuffer8* owner_;
  ULONG refs_ = 1;
};

class IDirectSoundBuffer8 {
 public:
  ULONG AddRef();
  ULONG Release();
  // IID_IDirectSound3DBuffer on a 3-D buffer, IID_IDirectSound3DListener on the primary buffer.
  HRESULT QueryInterface(REFIID iid, void** out);
  HRESULT SetFormat(const WAVEFORMATEX* format);  // primary buffer only
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2, DWORD flags);
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2);
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
  HRESULT Stop();
  HRESULT SetCurrentPosition(DWORD position);
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
  HRESULT GetStatus(DWORD* status);
  HRESULT Restore();
  HRESULT SetVolume(LONG volume);
  HRESULT GetVolume(LONG* volume);
  ~IDirectSoundBuffer8();

  // Test hook standing for a device that took the buffer's memory away: the buffer (and
  // its duplicates) report lost, and the next `failingRestores` restores fail as lost.
  void SimulateLoss(int failingRestores);

 private:
  friend class IDirectSound8;
  friend class IDirectSound3DBuffer8;
  friend class IDirectSound3DListener8;
  friend struct AudioDevice;
  IDirectSoundBuffer8(std::shared_ptr<AudioDevice> device, DWORD flags) : device_(std::move(device)), flags_(flags) {}
  void ApplyGain();
  void ApplySpatial();
  std::shared_ptr<AudioDevice> device_;
  std::shared_ptr<SampleStore> store_;
  DWORD flags_;
  int voice_ = -1;
  ULONG refs_ = 1;
  LONG volume_ = 0;
  DWORD position_ = 0;
  bool looping_ = false;
  bool playing_ = false;
  IDirectSound3DBuffer8* buffer3d_ = nullptr;
  // 3-D settings in force and the ones waiting for the listener's commit.
  D3DVECTOR position3d_{0, 0, 0};
  float minDistance_ = 1.0f;
  float maxDistance_ = 1e9f;
  D3DVECTOR pendingPosition_{0, 0, 0};
  float pendingMin_ = 1.0f;
  float pendingMax_ = 1e9f;
  bool pending_ = false;
};

class IDirectSound8 {
 public:
  ULONG AddRef();
  ULONG Release();
  HRESULT SetCooperativeLevel(HWND window, DWORD level);
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer8** out, void* outer);
  // The copy shares the original's samples and starts stopped at position 0.
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer8* original, IDirectSoundBuffer8** out);
  // The primary buffer's format as last set (PCM, 22050 Hz, 16 bits, 2 channels at first).
  WAVEFORMATEX OutputFormat() const;
  DWORD CooperativeLevel() const;

 private:
  friend HRESULT DirectSoundCreateOn(AudioBackend&, IDirectSound8**);
  explicit IDirectSound8(std::shared_ptr<AudioDevice> device) : device_(std::move(device)) {}
  std::shared_ptr<AudioDevice> device_;
  ULONG refs_ = 1;
};

// Opens the given backend; DSERR_NODRIVER when it has no device.
HRESULT DirectSoundCreateOn(AudioBackend& backend, IDirectSound8** out);
// Opens the installed backend; DSERR_NODRIVER when it has no device.
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, void* outer);

constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeStatus(0x88780046u);
