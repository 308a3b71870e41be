/*
 * Plays no sound but answers as a device would: play positions are worked out from timeGetTime on
 * demand, so an installed ManualClock drives them too. Nothing runs in the background; IsPlaying
 * and Position call Advance first, which is where a one-shot voice that has run out is marked
 * stopped. Out-of-range voice numbers are ignored or answered with zero or false.
 */
#include "platform/audio/dsound.h"
#include "platform/clock/clock.h"

SilentAudioBackend& SilentAudio() {
  static SilentAudioBackend backend;
  return backend;
}

int SilentAudioBackend::CreateVoice(const WAVEFORMATEX& format) {
  Voice v;
  v.used = true;
  // With a rate of 0 the position would stand still and a one-shot voice would not run out.
  v.bytesPerSecond = format.nAvgBytesPerSec ? format.nAvgBytesPerSec : 1;
  return PlaceVoice(voices_, v);
}

void SilentAudioBackend::DestroyVoice(int voice) {
  if (voice >= 0 && static_cast<size_t>(voice) < voices_.size()) voices_[voice] = Voice{};
}

void SilentAudioBackend::SetVoiceData(int voice, const std::uint8_t*, DWORD bytes) {
  if (voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return;
  voices_[voice].bytes = bytes;
  voices_[voice].playing = false;
}

void SilentAudioBackend::Advance(Voice& v) {
  if (!v.playing || v.bytes == 0) return;
  // The 32-bit difference survives a wrap of the clock: start 0xFFFFFFF0 and now 0x10 give 32 ms.
  // Holding it in 64 bits keeps the product below from overflowing.
  const std::uint64_t elapsed = static_cast<DWORD>(timeGetTime() - v.startMs);
  const std::uint64_t at = v.startByte + elapsed * v.bytesPerSecond / 1000;
  if (!v.looping && at >= v.bytes) v.playing = false;
}

void SilentAudioBackend::Play(int voice, DWORD fromByte, bool looping) {
  if (voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return;
  Voice& v = voices_[voice];
  v.playing = v.bytes > 0;
  v.looping = looping;
  v.startByte = fromByte;
  v.startMs = timeGetTime();
}

void SilentAudioBackend::Stop(int voice) {
  if (voice >= 0 && static_cast<size_t>(voice) < voices_.size()) voices_[voice].playing = false;
}

bool SilentAudioBackend::IsPlaying(int voice) {
  if (voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return false;
  Advance(voices_[voice]);
  return voices_[voice].playing;
}

DWORD SilentAudioBackend::Position(int voice) {
  if (voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return 0;
  Voice& v = voices_[voice];
  Advance(v);
  if (!v.playing || v.bytes == 0) return 0;
  const std::uint64_t elapsed = static_cast<DWORD>(timeGetTime() - v.startMs);
  // A looping voice wraps here: 22050 bytes at 44100 bytes per second, 750 ms after starting at 0,
  // give 33075 % 22050 = 11025.
  return static_cast<DWORD>((v.startByte + elapsed * v.bytesPerSecond / 1000) % v.bytes);
}

void SilentAudioBackend::SetGain(int voice, float gain) {
  if (voice >= 0 && static_cast<size_t>(voice) < voices_.size()) voices_[voice].gain = gain;
}

void SilentAudioBackend::SetSpatial(int, const VoiceSpatial&) {}

float SilentAudioBackend::GainOf(int voice) const {
  if (voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return 0.0f;
  return voices_[voice].gain;
}
