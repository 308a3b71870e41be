// OpenAL Soft voices: one source and one buffer each. Distances are already folded into
// the gain by the DirectSound layer, so sources are panned by direction only (no distance
// model). Direct3D's left-handed coordinates become OpenAL's right-handed ones by
// negating z.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <alsa/asoundlib.h>

#include <cstdlib>
#include <vector>

#include "platform/audio/dsound.h"

namespace {

struct AlVoice {
  bool used = false;
  ALuint source = 0;
  ALuint buffer = 0;
  ALenum format = AL_FORMAT_MONO16;
  ALsizei rate = 22050;
  DWORD blockAlign = 2;
};

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card, ALSA (through OpenAL Soft's ALSA backend) and OpenAL
// Soft itself print their errors each time a device is opened: at start-up and at every
// loop of the music. The game reports the missing device once in its own log, so both stay
// quiet, unless ALSOFT_LOGLEVEL asks for the libraries' diagnostics. OpenAL Soft reads the
// variable when it is first called.
void QuietSoundLibraries() {
  static const bool quiet = [] {
    if (std::getenv("ALSOFT_LOGLEVEL") != nullptr) return false;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    snd_lib_error_set_handler(&IgnoreAlsaError);
    return true;
  }();
  (void)quiet;
}

class OpenAlBackend : public OpenAlLoopbackBackend {
 public:
  explicit OpenAlBackend(int loopbackRate) : loopbackRate_(loopbackRate) {}
  ~OpenAlBackend() override {
    opens_ = 1;
    Close();
  }

  // Several devices may share the backend (the sound effects and a media window): the
  // output stays open until the last of them closes it.
  bool Open() override {
    if (context_) {
      ++opens_;
      return true;
    }
    QuietSoundLibraries();
    if (loopbackRate_ > 0) {
      auto openLoopback =
          reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
      if (!openLoopback || !render_) return false;
      device_ = openLoopback(nullptr);
      if (!device_) return false;
      const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                              ALC_STEREO_SOFT,
                              ALC_FORMAT_TYPE_SOFT,
                              ALC_SHORT_SOFT,
                              ALC_FREQUENCY,
                              loopbackRate_,
                              ALC_HRTF_SOFT,
                              ALC_FALSE,
                              0};
      context_ = alcCreateContext(device_, attrs);
    } else {
      device_ = alcOpenDevice(nullptr);
      if (!device_) return false;
      context_ = alcCreateContext(device_, nullptr);
    }
    if (!context_) {
      alcCloseDevice(device_);
      device_ = nullptr;
      return false;
    }
    Use();
    alDistanceModel(AL_NONE);
    opens_ = 1;
    return true;
  }

  void Close() override {
    if (!context_ || --opens_ > 0) return;
    Use();
    for (AlVoice& v : voices_)
      if (v.used) Release(v);
    voices_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
    context_ = nullptr;
    device_ = nullptr;
  }

  int CreateVoice(const WAVEFORMATEX& format) override {
    if (!context_) return -1;
    Use();
    AlVoice v;
    v.used = true;
    alGenSources(1, &v.source);
    alGenBuffers(1, &v.buffer);
    const bool stereo = format.nChannels == 2;
    v.format = format.wBitsPerSample == 8 ? (stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8)
                                          : (stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
    v.rate = static_cast<ALsizei>(format.nSamplesPerSec);
    v.blockAlign = format.nBlockAlign ? format.nBlockAlign : 1;
    return PlaceVoice(voices_, v);
  }

  void DestroyVoice(int voice) override {
    if (AlVoice* v = Find(voice)) {
      Release(*v);
      *v = AlVoice{};
    }
  }

  void SetVoiceData(int voice, const std::uint8_t* data, DWORD bytes) override {
    AlVoice* v = Find(voice);
    if (!v) return;
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    const DWORD whole = bytes - bytes % v->blockAlign;
    alBufferData(v->buffer, v->format, data, static_cast<ALsizei>(whole), v->rate);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(v->buffer));
  }

  void Play(int voice, DWORD fromByte, bool looping) override {
    AlVoice* v = Find(voice);
    if (!v) return;
    alSourceStop(v->source);
    alSourceRewind(v->source);
    alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSourcePlay(v->source);
    if (fromByte > 0) alSourcei(v->source, AL_BYTE_OFFSET, static_cast<ALint>(fromByte));
  }

  void Stop(int voice) override {
    if (AlVoice* v = Find(voice)) alSourceStop(v->source);
  }

  bool IsPlaying(int voice) override {
    AlVoice* v = Find(voice);
    if (!v) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  DWORD Position(int voice) override {
    AlVoice* v = Find(voice);
    if (!v) return 0;
    ALint offset = 0;
    alGetSourcei(v->source, AL_BYTE_OFFSET, &offset);
    return offset > 0 ? static_cast<DWORD>(offset) : 0;
  }

  void SetGain(int voice, float gain) override {
    if (AlVoice* v = Find(voice)) alSourcef(v->source, AL_GAIN, gain);
  }

  void SetSpatial(int voice, const VoiceSpatial& spatial) override {
    AlVoice* v = Find(voice);
    if (!v) return;
    if (spatial.positional) {
      alSourcei(v->source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(v->source, AL_POSITION, spatial.position.x, spatial.position.y, -spatial.position.z);
    } else {
      alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(v->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
  }

  void SetListener(const D3DVECTOR& position, const D3DVECTOR& front, const D3DVECTOR& top) override {
    if (!context_) return;
    Use();
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    const ALfloat orientation[6] = {front.x, front.y, -front.z, top.x, top.y, -top.z};
    alListenerfv(AL_ORIENTATION, orientation);
  }

  std::vector<std::int16_t> Render(int frames) override {
    std::vector<std::int16_t> out(static_cast<size_t>(frames > 0 ? frames : 0) * 2, 0);
    if (!context_ || !render_ || frames <= 0) return out;
    Use();
    render_(device_, out.data(), frames);
    return out;
  }

 private:
  void Use() {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }
  AlVoice* Find(int voice) {
    if (!context_ || voice < 0 || static_cast<size_t>(voice) >= voices_.size() || !voices_[voice].used) return nullptr;
    Use();
    return &voices_[voice];
  }
  void Release(AlVoice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
    alDeleteBuffers(1, &v.buffer);
  }

  int loopbackRate_;
  int opens_ = 0;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  std::vector<AlVoice> voices_;
};

}  // namespace

AudioBackend& OpenAlDeviceBackend() {
  static OpenAlBackend backend(0);
  return backend;
}

std::unique_ptr<OpenAlLoopbackBackend> MakeOpenAlLoopback(int rate) { return std::make_unique<OpenAlBackend>(rate); }
