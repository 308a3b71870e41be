/*
 * Implements reference-counted sound objects on top of a backend that plays numbered voices. A
 * secondary buffer has its own voice but shares its samples with its duplicates, while the primary
 * buffer has neither and serves for the output format and the listener. A caller sets a
 * cooperative level, creates a buffer, writes samples between Lock and Unlock, then plays it;
 * Unlock is the step that hands the written samples to the voices. The objects of one device share
 * its state, and 3-D settings can wait in that state and in the buffers until the listener commits
 * them.
 */
#include "platform/audio/dsound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Samples and loss state common to a buffer and its duplicates. The byte vector gets its size at
// creation and keeps it, so pointers handed out by Lock stay valid as long as one buffer holds the
// store.
struct SampleStore {
  WAVEFORMATEX format{};
  std::vector<std::uint8_t> bytes;
  // Raw pointers without ownership; a buffer's destructor takes its own entry out.
  std::vector<IDirectSoundBuffer8*> users;
  bool lost = false;
  int failingRestores = 0;
};

// Held by shared pointer from the device object, its buffers and the listener, so the backend is
// closed only when the last of them is gone, whatever order the caller releases them in.
struct AudioDevice {
  explicit AudioDevice(AudioBackend& b) : backend(b) {}
  ~AudioDevice() { backend.Close(); }
  AudioBackend& backend;
  // Zero until SetCooperativeLevel succeeds; CreateSoundBuffer refuses to work before that.
  DWORD level = 0;
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 22050 * 4, 4, 16, 0};
  D3DVECTOR position{0, 0, 0}, front{0, 0, 1}, top{0, 1, 0};
  // Listener values waiting for a commit. They count only while pendingListener is true and may be
  // stale otherwise.
  D3DVECTOR pendingPosition{0, 0, 0}, pendingFront{0, 0, 1}, pendingTop{0, 1, 0};
  bool pendingListener = false;
  std::vector<IDirectSoundBuffer8*> buffers;  // live secondary buffers
  IDirectSound3DListener8* listener = nullptr;

  void ApplyListener() { backend.SetListener(position, front, top); }
};

namespace {

// Not owned, and null selects the OpenAL device. A device keeps a reference to the backend it was
// created on, so a change here affects later DirectSoundCreate8 calls only.
AudioBackend* g_backend = nullptr;

bool ValidPcm(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels < 1 || f.nChannels > 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nSamplesPerSec < 100 || f.nSamplesPerSec > 200000) return false;
  // One frame in bytes: 2 channels of 16 bits give 2 * 16 / 8 = 4. A format that passes has at
  // least 1 here, which SetCurrentPosition relies on when it divides by it.
  return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

float Distance(const D3DVECTOR& a, const D3DVECTOR& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Volume -2000 gives 10^-1 = 0.1 and -600 gives about 0.5. The lowest volume is cut to true
// silence, where the formula alone would still leave 0.00001.
float GainOfVolume(LONG volume) {
  if (volume <= DSBVOLUME_MIN) return 0.0f;
  if (volume >= DSBVOLUME_MAX) return 1.0f;
  return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

// With a minimum of 1, a distance of 4 gives 0.25; with a maximum of 2 and no muting it stays at 1
// / 2 = 0.5. Muting starts strictly beyond the maximum, not at it.
float DistanceGain(float distance, float minDistance, float maxDistance, bool muteAtMax) {
  if (muteAtMax && distance > maxDistance) return 0.0f;
  const float d = std::min(distance, maxDistance);
  if (d <= minDistance || minDistance <= 0.0f) return 1.0f;
  return minDistance / d;
}

void SetAudioBackend(AudioBackend* backend) { g_backend = backend; }
AudioBackend& CurrentAudioBackend() { return g_backend ? *g_backend : OpenAlDeviceBackend(); }

HRESULT DirectSoundCreateOn(AudioBackend& backend, IDirectSound8** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // The AudioDevice is made only after Open succeeds, because its destructor calls Close; a failed
  // open therefore causes no Close.
  if (!backend.Open()) return DSERR_NODRIVER;
  *out = new IDirectSound8(std::make_shared<AudioDevice>(backend));
  return DS_OK;
}

HRESULT DirectSoundCreate8(const GUID*, IDirectSound8** out, void*) {
  return DirectSoundCreateOn(CurrentAudioBackend(), out);
}

// ---- IDirectSound8 ----

ULONG IDirectSound8::AddRef() { return ++refs_; }
// Buffers and the listener hold the shared device state themselves, so they go on working after
// this object is deleted.
ULONG IDirectSound8::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT IDirectSound8::SetCooperativeLevel(HWND, DWORD level) {
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  device_->level = level;
  return DS_OK;
}

WAVEFORMATEX IDirectSound8::OutputFormat() const { return device_->format; }
DWORD IDirectSound8::CooperativeLevel() const { return device_->level; }

// Arguments are checked before anything is allocated, and a failure after the first check leaves
// the output pointer null.
HRESULT IDirectSound8::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer8** out, void*) {
  if (!desc || !out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (device_->level == 0) return DSERR_INVALIDCALL;
  // A primary buffer gets no store and no voice and is not listed in the device. Its size and
  // format must be left empty, since the format is set later through SetFormat.
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    *out = new IDirectSoundBuffer8(device_, desc->dwFlags);
    return DS_OK;
  }
  if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  const WAVEFORMATEX& format = *desc->lpwfxFormat;
  if (!ValidPcm(format)) return DSERR_BADFORMAT;
  // A 3-D source has to be mono, as it is placed in space as a single point.
  if ((desc->dwFlags & DSBCAPS_CTRL3D) && format.nChannels != 1) return DSERR_INVALIDPARAM;

  auto store = std::make_shared<SampleStore>();
  store->format = format;
  store->format.cbSize = 0;
  // Start with silence: 8-bit PCM is unsigned with its midpoint at 128, while 16-bit PCM is signed
  // around 0.
  store->bytes.assign(desc->dwBufferBytes, format.wBitsPerSample == 8 ? 128 : 0);
  auto* buffer = new IDirectSoundBuffer8(device_, desc->dwFlags);
  buffer->store_ = store;
  store->users.push_back(buffer);
  // The voice must exist before the calls below: ApplySpatial and ApplyGain return without effect
  // while voice_ is negative.
  buffer->voice_ = device_->backend.CreateVoice(store->format);
  device_->backend.SetVoiceData(buffer->voice_, store->bytes.data(), desc->dwBufferBytes);
  device_->buffers.push_back(buffer);
  buffer->ApplySpatial();
  buffer->ApplyGain();
  *out = buffer;
  return DS_OK;
}

// Gives the copy its own voice and cursor over the same store. A primary buffer has no store and
// is refused.
HRESULT IDirectSound8::DuplicateSoundBuffer(IDirectSoundBuffer8* original, IDirectSoundBuffer8** out) {
  if (!original || !out || !original->store_) return DSERR_INVALIDPARAM;
  *out = nullptr;
  auto* copy = new IDirectSoundBuffer8(device_, original->flags_);
  copy->store_ = original->store_;
  copy->store_->users.push_back(copy);
  copy->volume_ = original->volume_;
  // Only settings in force are copied, not deferred ones. The pending fields are set to match
  // because a commit copies all three of them, so a later deferred change of position alone must
  // not bring back default distances.
  copy->position3d_ = copy->pendingPosition_ = original->position3d_;
  copy->minDistance_ = copy->pendingMin_ = original->minDistance_;
  copy->maxDistance_ = copy->pendingMax_ = original->maxDistance_;
  copy->voice_ = device_->backend.CreateVoice(copy->store_->format);
  device_->backend.SetVoiceData(copy->voice_, copy->store_->bytes.data(),
                                static_cast<DWORD>(copy->store_->bytes.size()));
  device_->buffers.push_back(copy);
  copy->ApplySpatial();
  copy->ApplyGain();
  *out = copy;
  return DS_OK;
}

// ---- IDirectSoundBuffer8 ----

ULONG IDirectSoundBuffer8::AddRef() { return ++refs_; }
ULONG IDirectSoundBuffer8::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Removes the raw pointers to this buffer from the store and the device, which Unlock, Restore and
// the listener's commit walk through. device_ is still held here, so the backend is open while the
// voice is destroyed.
IDirectSoundBuffer8::~IDirectSoundBuffer8() {
  if (voice_ >= 0) {
    device_->backend.Stop(voice_);
    device_->backend.DestroyVoice(voice_);
  }
  if (store_) std::erase(store_->users, this);
  std::erase(device_->buffers, this);
  delete buffer3d_;
}

HRESULT IDirectSoundBuffer8::QueryInterface(REFIID iid, void** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // The 3-D interface is made on first request and kept until the buffer dies. Each reference to
  // it also counts on the buffer: after one query on a new buffer the buffer has 2 references, so
  // the caller may release the buffer first and keep using the interface.
  if (iid == IID_IDirectSound3DBuffer && (flags_ & DSBCAPS_CTRL3D) && store_) {
    if (!buffer3d_)
      buffer3d_ = new IDirectSound3DBuffer8(this);
    else
      buffer3d_->refs_++;
    if (buffer3d_->refs_ == 0) buffer3d_->refs_ = 1;
    AddRef();
    *out = buffer3d_;
    return DS_OK;
  }
  // One listener serves the whole device, so asking again returns the same object with one more
  // reference.
  if (iid == IID_IDirectSound3DListener && (flags_ & DSBCAPS_PRIMARYBUFFER) && (flags_ & DSBCAPS_CTRL3D)) {
    if (device_->listener)
      device_->listener->AddRef();
    else
      device_->listener = new IDirectSound3DListener8(device_);
    *out = device_->listener;
    return DS_OK;
  }
  return E_NOINTERFACE;
}

// Stores the format for OutputFormat to report; the backend is not told and existing voices keep
// their own formats.
HRESULT IDirectSoundBuffer8::SetFormat(const WAVEFORMATEX* format) {
  if (!(flags_ & DSBCAPS_PRIMARYBUFFER)) return DSERR_INVALIDCALL;
  if (!format || !ValidPcm(*format)) return DSERR_BADFORMAT;
  if (device_->level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  // ValidPcm does not look at the byte rate, so it is checked here: 22050 Hz with 4-byte frames
  // needs 88200.
  if (format->nAvgBytesPerSec != format->nSamplesPerSec * format->nBlockAlign) return DSERR_BADFORMAT;
  device_->format = *format;
  device_->format.cbSize = 0;
  return DS_OK;
}

// Gives direct pointers into the shared samples, treating the buffer as a ring. With 1000 bytes, a
// lock of 300 at offset 900 yields 100 bytes at 900 and 200 at the start. Nothing reaches the
// voices until Unlock.
HRESULT IDirectSoundBuffer8::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                                  DWORD flags) {
  if (!store_ || !part1 || !bytes1) return DSERR_INVALIDPARAM;
  if (store_->lost) return DSERR_BUFFERLOST;
  const DWORD size = static_cast<DWORD>(store_->bytes.size());
  // Replaces the caller's offset; only the local parameter changes.
  if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (offset >= size || bytes > size) return DSERR_INVALIDPARAM;
  const DWORD first = std::min(bytes, size - offset);
  *part1 = store_->bytes.data() + offset;
  *bytes1 = first;
  if (part2) *part2 = first < bytes ? store_->bytes.data() : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  // A range that wraps needs somewhere to report its second part.
  if (!part2 && first < bytes) return DSERR_INVALIDPARAM;
  return DS_OK;
}

// Ignores its arguments and sends the whole store again, since each voice plays a copy of the
// samples it was last given.
HRESULT IDirectSoundBuffer8::Unlock(void*, DWORD, void*, DWORD) {
  if (!store_) return DSERR_INVALIDCALL;
  // Every buffer sharing the samples hears the new ones; playing ones go on where they were.
  for (IDirectSoundBuffer8* user : store_->users) {
    AudioBackend& backend = user->device_->backend;
    const bool wasPlaying = backend.IsPlaying(user->voice_);
    // The position has to be read before the new data is set, so that playback can be resumed from
    // it.
    const DWORD at = wasPlaying ? backend.Position(user->voice_) : 0;
    backend.SetVoiceData(user->voice_, store_->bytes.data(), static_cast<DWORD>(store_->bytes.size()));
    if (wasPlaying) backend.Play(user->voice_, at, user->looping_);
  }
  return DS_OK;
}

HRESULT IDirectSoundBuffer8::Play(DWORD, DWORD, DWORD flags) {
  if (!store_) return DSERR_INVALIDCALL;
  if (store_->lost) return DSERR_BUFFERLOST;
  DWORD status = 0;
  // Called for its side effect: if an earlier one-shot play has ended, this puts the cursor back
  // to 0.
  GetStatus(&status);
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  if (position_ >= store_->bytes.size()) position_ = 0;
  device_->backend.Play(voice_, position_, looping_);
  playing_ = true;
  return DS_OK;
}

// Keeps the cursor where playback was, so a later Play resumes there. Stopping a buffer without
// samples succeeds and does nothing.
HRESULT IDirectSoundBuffer8::Stop() {
  if (!store_) return DS_OK;
  if (playing_ && device_->backend.IsPlaying(voice_))
    position_ = device_->backend.Position(voice_);
  else if (playing_)
    position_ = 0;  // it ran to its end
  device_->backend.Stop(voice_);
  playing_ = false;
  return DS_OK;
}

HRESULT IDirectSoundBuffer8::SetCurrentPosition(DWORD position) {
  if (!store_) return DSERR_INVALIDCALL;
  if (position >= store_->bytes.size()) return DSERR_INVALIDPARAM;
  // Round down to a whole frame: with 4-byte frames, position 10 becomes 8. Starting inside a
  // frame would mix up the bytes of samples and channels.
  position -= position % store_->format.nBlockAlign;
  position_ = position;
  if (playing_ && device_->backend.IsPlaying(voice_)) device_->backend.Play(voice_, position_, looping_);
  return DS_OK;
}

// Asks the backend while the voice plays and uses the stored cursor otherwise. Play and write
// cursors are reported as the same position.
HRESULT IDirectSoundBuffer8::GetCurrentPosition(DWORD* play, DWORD* write) {
  if (!store_) return DSERR_INVALIDCALL;
  DWORD status = 0;
  GetStatus(&status);
  const DWORD at = (status & DSBSTATUS_PLAYING) ? device_->backend.Position(voice_) : position_;
  if (play) *play = at;
  if (write) *write = at;
  return DS_OK;
}

// Also brings playing_ and position_ up to date, as the backend does not announce the end of a
// sound; other methods call it for that reason. A lost buffer reports only the lost bit.
HRESULT IDirectSoundBuffer8::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  *status = 0;
  if (!store_) return DS_OK;
  if (store_->lost) {
    *status = DSBSTATUS_BUFFERLOST;
    return DS_OK;
  }
  if (playing_ && !device_->backend.IsPlaying(voice_)) {
    playing_ = false;  // a one-shot play ran to its end: the cursor is back at the start
    position_ = 0;
  }
  if (playing_) *status = DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

// Brings back the memory but not its contents: the samples are silence afterwards, and the caller
// has to write them again through Lock and Unlock. A buffer that is not lost is left alone.
HRESULT IDirectSoundBuffer8::Restore() {
  if (!store_ || !store_->lost) return DS_OK;
  // The count is shared by the duplicates. After SimulateLoss(2), two calls fail through whichever
  // of them they come, and the third succeeds.
  if (store_->failingRestores > 0) {
    --store_->failingRestores;
    return DSERR_BUFFERLOST;
  }
  store_->lost = false;
  std::fill(store_->bytes.begin(), store_->bytes.end(), store_->format.wBitsPerSample == 8 ? 128 : 0);
  for (IDirectSoundBuffer8* user : store_->users)
    user->device_->backend.SetVoiceData(user->voice_, store_->bytes.data(), static_cast<DWORD>(store_->bytes.size()));
  return DS_OK;
}

void IDirectSoundBuffer8::SimulateLoss(int failingRestores) {
  if (!store_) return;
  store_->lost = true;
  store_->failingRestores = failingRestores;
  // The store is shared, so every duplicate stops and rewinds, not just this buffer.
  for (IDirectSoundBuffer8* user : store_->users) {
    user->device_->backend.Stop(user->voice_);
    user->playing_ = false;
    user->position_ = 0;
  }
}

HRESULT IDirectSoundBuffer8::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_INVALIDCALL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  volume_ = volume;
  ApplyGain();
  return DS_OK;
}

HRESULT IDirectSoundBuffer8::GetVolume(LONG* volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  *volume = volume_;
  return DS_OK;
}

// Combines the volume with distance attenuation. The result depends on the listener's position
// too, so it must be computed again when the listener moves, which CommitDeferredSettings does.
void IDirectSoundBuffer8::ApplyGain() {
  if (voice_ < 0) return;
  float gain = GainOfVolume(volume_);
  if (flags_ & DSBCAPS_CTRL3D)
    gain *= DistanceGain(Distance(position3d_, device_->position), minDistance_, maxDistance_,
                         (flags_ & DSBCAPS_MUTE3DATMAXDISTANCE) != 0);
  device_->backend.SetGain(voice_, gain);
}

void IDirectSoundBuffer8::ApplySpatial() {
  if (voice_ < 0) return;
  // The defaults describe a voice that is not positional, which is what a buffer without 3-D
  // control sends.
  VoiceSpatial spatial;
  if (flags_ & DSBCAPS_CTRL3D) {
    spatial.positional = true;
    spatial.position = position3d_;
    spatial.minDistance = minDistance_;
    spatial.maxDistance = maxDistance_;
  }
  device_->backend.SetSpatial(voice_, spatial);
}

// ---- IDirectSound3DBuffer8 ----

ULONG IDirectSound3DBuffer8::AddRef() {
  // Counts on the buffer as well, matching Release, so the owner outlives its interface.
  owner_->AddRef();
  return ++refs_;
}
ULONG IDirectSound3DBuffer8::Release() {
  // The count is taken into a local first, because this object may no longer exist after the
  // owner's release.
  const ULONG left = refs_ > 0 ? --refs_ : 0;
  owner_->Release();  // may delete the owner and with it this object
  return left;
}

HRESULT IDirectSound3DBuffer8::SetPosition(float x, float y, float z, DWORD apply) {
  // The pending copy is written even for an immediate change. Otherwise a later commit of some
  // other deferred setting would put an old position back.
  owner_->pendingPosition_ = {x, y, z};
  if (apply == DS3D_DEFERRED) {
    owner_->pending_ = true;
    return DS_OK;
  }
  owner_->position3d_ = owner_->pendingPosition_;
  owner_->ApplySpatial();
  owner_->ApplyGain();
  return DS_OK;
}

// Shared by the minimum and maximum setters, which pass references to the owner's matching pair of
// fields.
HRESULT IDirectSound3DBuffer8::SetDistance(float distance, float& pending, float& current, DWORD apply) {
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(distance > 0.0f)) return DSERR_INVALIDPARAM;
  pending = distance;
  if (apply == DS3D_DEFERRED) {
    owner_->pending_ = true;
    return DS_OK;
  }
  current = distance;
  owner_->ApplySpatial();
  owner_->ApplyGain();
  return DS_OK;
}

HRESULT IDirectSound3DBuffer8::SetMinDistance(float distance, DWORD apply) {
  return SetDistance(distance, owner_->pendingMin_, owner_->minDistance_, apply);
}

HRESULT IDirectSound3DBuffer8::SetMaxDistance(float distance, DWORD apply) {
  return SetDistance(distance, owner_->pendingMax_, owner_->maxDistance_, apply);
}

HRESULT IDirectSound3DBuffer8::GetPosition(D3DVECTOR* out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = owner_->position3d_;
  return DS_OK;
}
HRESULT IDirectSound3DBuffer8::GetMinDistance(float* out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = owner_->minDistance_;
  return DS_OK;
}
HRESULT IDirectSound3DBuffer8::GetMaxDistance(float* out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = owner_->maxDistance_;
  return DS_OK;
}

// ---- IDirectSound3DListener8 ----

ULONG IDirectSound3DListener8::AddRef() { return ++refs_; }
// Clears the device's pointer before deletion, so the next query on a primary buffer makes a new
// listener.
ULONG IDirectSound3DListener8::Release() {
  const ULONG left = --refs_;
  if (left == 0) {
    device_->listener = nullptr;
    delete this;
  }
  return left;
}

// The caller must fill in dwSize first. Values in force are reported, not deferred ones; velocity
// and the three factors are not stored, so they are fixed.
HRESULT IDirectSound3DListener8::GetAllParameters(DS3DLISTENER* out) {
  if (!out || out->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
  out->vPosition = device_->position;
  out->vVelocity = {0, 0, 0};
  out->vOrientFront = device_->front;
  out->vOrientTop = device_->top;
  out->flDistanceFactor = 1.0f;
  out->flRolloffFactor = 1.0f;
  out->flDopplerFactor = 1.0f;
  return DS_OK;
}

HRESULT IDirectSound3DListener8::SetPosition(float x, float y, float z, DWORD apply) {
  device_->pendingPosition = {x, y, z};
  // A commit replaces position and orientation together. If nothing is pending, the orientation in
  // force is copied in so that the commit leaves it unchanged; if something is, the deferred
  // orientation is kept.
  device_->pendingFront = device_->pendingListener ? device_->pendingFront : device_->front;
  device_->pendingTop = device_->pendingListener ? device_->pendingTop : device_->top;
  device_->pendingListener = true;
  // An immediate change goes through the same commit, so it also applies whatever was deferred
  // earlier, including buffer settings.
  return apply == DS3D_DEFERRED ? DS_OK : CommitDeferredSettings();
}

HRESULT IDirectSound3DListener8::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz,
                                                DWORD apply) {
  // The counterpart of the step in SetPosition: keeps the current position unless a deferred one
  // is already waiting.
  if (!device_->pendingListener) device_->pendingPosition = device_->position;
  device_->pendingFront = {fx, fy, fz};
  device_->pendingTop = {tx, ty, tz};
  device_->pendingListener = true;
  return apply == DS3D_DEFERRED ? DS_OK : CommitDeferredSettings();
}

HRESULT IDirectSound3DListener8::CommitDeferredSettings() {
  AudioDevice& d = *device_;
  // The listener goes first, because the gains computed in the loop below use its new position.
  if (d.pendingListener) {
    d.position = d.pendingPosition;
    d.front = d.pendingFront;
    d.top = d.pendingTop;
    d.pendingListener = false;
    d.ApplyListener();
  }
  // 3-D buffers with nothing pending are refreshed too, since a moved listener changes their
  // distance and so their gain.
  for (IDirectSoundBuffer8* b : d.buffers) {
    if (!(b->flags_ & DSBCAPS_CTRL3D)) continue;
    if (b->pending_) {
      b->position3d_ = b->pendingPosition_;
      b->minDistance_ = b->pendingMin_;
      b->maxDistance_ = b->pendingMax_;
      b->pending_ = false;
    }
    b->ApplySpatial();
    b->ApplyGain();
  }
  return DS_OK;
}
