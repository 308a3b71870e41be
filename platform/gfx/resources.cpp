// Resources of the device: reference counting, texture levels, surfaces and buffers kept
// in memory, texel formats.
#include <algorithm>
#include <cstring>

#include "platform/gfx/device_core.h"

namespace gfx {

// Takes a device reference of its own, which ReleasePublic gives back when the last outside
// reference goes.
ResourceBase::ResourceBase(DeviceCore& device, ObjectKind kind) : device_(device), kind_(kind) {
  device_.ObjectCreated(kind_);
  device_.AddRef();
}

ResourceBase::~ResourceBase() = default;

// Takes again what ReleasePublic gave up when the outside count reached zero: the device reference
// and, for a default-pool object, its place in defaultPoolObjects. The two must stay mirror images
// or the counts drift.
void ResourceBase::HoldDevice() {
  device_.AddRef();
  if (defaultPool_) ++device_.defaultPoolObjects;
}

void ResourceBase::MarkDefaultPool() {
  // Counts an object once at most. One without outside references is skipped, because
  // ReleasePublic returns early at zero and would never take the count back.
  if (defaultPool_ || publicCount_ == 0) return;
  defaultPool_ = true;
  ++device_.defaultPoolObjects;
}

DWORD ResourceBase::ReleasePublic() {
  if (publicCount_ == 0) return 0;
  DWORD left = --publicCount_;
  if (left == 0) {
    // MaybeDestroy may delete this object, so the device is reached through a local afterwards. It
    // is released last because the destruction still reports to it.
    DeviceCore& device = device_;
    if (defaultPool_) --device.defaultPoolObjects;
    // An object that is still bound survives here with no outside references; Unbind destroys it
    // later.
    MaybeDestroy();
    // Every object with outside references holds its device; the last release lets go.
    device.Release();
  }
  return left;
}

void ResourceBase::Unbind() {
  // The guard keeps an unmatched call from wrapping the count below zero.
  if (bindCount_ > 0 && --bindCount_ == 0 && publicCount_ == 0) MaybeDestroy();
}

void ResourceBase::MaybeDestroy() {
  if (publicCount_ != 0 || bindCount_ != 0) return;
  // Reported while the object is still whole. After the delete no member may be touched, here or
  // in the callers.
  device_.ObjectDestroyed(this, kind_);
  delete this;
}

// Bytes per texel. A format not listed gives 0, so MakeSurface allocates no bytes for it.
UINT FormatBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
      return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
      return 1;
    default:
      return 0;
  }
}

namespace {
DWORD Expand(DWORD value, int bits) {
  // Widens an n-bit channel to 8 bits, so that the largest value becomes 255.
  DWORD max = (1u << bits) - 1u;
  // Adding half of max rounds to nearest: 16 in 5 bits gives (4080 + 15) / 31 = 132, and 31 gives
  // 255.
  return (value * 255u + max / 2u) / max;
}
}  // namespace

// Turns one texel into 8-bit ARGB. Multi-byte texels hold their lowest byte first, so t[0] is blue
// in the 24- and 32-bit formats. Formats without alpha read as opaque, A8 as black with that
// alpha.
DWORD ReadTexelArgb(D3DFORMAT format, const BYTE* t) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return DWORD(t[0]) | DWORD(t[1]) << 8 | DWORD(t[2]) << 16 | DWORD(t[3]) << 24;
    case D3DFMT_X8R8G8B8:
      return DWORD(t[0]) | DWORD(t[1]) << 8 | DWORD(t[2]) << 16 | 0xFF000000u;
    case D3DFMT_R8G8B8:
      return DWORD(t[0]) | DWORD(t[1]) << 8 | DWORD(t[2]) << 16 | 0xFF000000u;
    case D3DFMT_A8:
      return DWORD(t[0]) << 24;
    case D3DFMT_R3G3B2: {
      DWORD v = t[0];
      // For example 0x93 splits into red 4, green 4 and blue 3, which widen to 146, 146 and 255.
      return 0xFF000000u | Expand(v >> 5, 3) << 16 | Expand((v >> 2) & 7u, 3) << 8 | Expand(v & 3u, 2);
    }
    default:
      break;
  }
  // Read only after the one-byte formats have returned, since their last texel has no second byte.
  DWORD v = DWORD(t[0]) | DWORD(t[1]) << 8;
  switch (format) {
    case D3DFMT_R5G6B5:
      // 0xF81F has red 31, green 0 and blue 31, giving 0xFFFF00FF.
      return 0xFF000000u | Expand(v >> 11, 5) << 16 | Expand((v >> 5) & 63u, 6) << 8 | Expand(v & 31u, 5);
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
      // The single alpha bit means fully opaque or fully clear; the X format ignores it.
      DWORD a = format == D3DFMT_X1R5G5B5 || (v & 0x8000u) ? 0xFFu : 0u;
      return a << 24 | Expand((v >> 10) & 31u, 5) << 16 | Expand((v >> 5) & 31u, 5) << 8 | Expand(v & 31u, 5);
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
      DWORD a = format == D3DFMT_X4R4G4B4 ? 0xFFu : Expand(v >> 12, 4);
      return a << 24 | Expand((v >> 8) & 15u, 4) << 16 | Expand((v >> 4) & 15u, 4) << 8 | Expand(v & 15u, 4);
    }
    default:
      return 0xFF000000u;
  }
}

namespace {
void FillDesc(const SurfaceData& data, D3DRESOURCETYPE type, DWORD usage, D3DPOOL pool, D3DSURFACE_DESC* desc) {
  desc->Format = data.format;
  desc->Type = type;
  desc->Usage = usage;
  desc->Pool = pool;
  desc->Size = static_cast<UINT>(data.bytes.size());
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = data.width;
  desc->Height = data.height;
}

// Shared by textures and surfaces. Only one lock may be open at a time, and a call that fails
// leaves the flag and the output as they were. Without a rectangle the whole surface is locked.
HRESULT LockSurface(SurfaceData& data, bool& locked, D3DLOCKED_RECT* out, const RECT* rect) {
  if (out == nullptr || locked) return D3DERR_INVALIDCALL;
  UINT x = 0, y = 0;
  if (rect != nullptr) {
    // Right and bottom are exclusive, so they may equal the width and height; an empty rectangle
    // is refused.
    if (rect->left < 0 || rect->top < 0 || rect->right > LONG(data.width) || rect->bottom > LONG(data.height) ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    x = UINT(rect->left);
    y = UINT(rect->top);
  }
  locked = true;
  out->Pitch = int(data.Pitch());
  // With a pitch of 16 and two-byte texels, left 2 and top 3 start at 3 * 16 + 2 * 2 = 52 bytes.
  out->pBits = data.bytes.data() + size_t(y) * data.Pitch() + size_t(x) * FormatBytes(data.format);
  return D3D_OK;
}

HRESULT GetDeviceOf(DeviceCore& core, IDirect3DDevice8** device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  // The reference belongs to the caller, who must release it.
  core.AddRef();
  *device = &core;
  return D3D_OK;
}

SurfaceData MakeSurface(UINT width, UINT height, D3DFORMAT format) {
  SurfaceData s;
  s.width = width;
  s.height = height;
  s.format = format;
  s.bytes.assign(size_t(width) * height * FormatBytes(format), 0);
  return s;
}
}  // namespace

Texture::Texture(DeviceCore& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : ResourceBase(device, ObjectKind::Texture), format_(format), pool_(pool), usage_(usage) {
  // Zero levels means the whole chain down to 1 x 1.
  UINT w = width, h = height;
  // Stops at 1 x 1 even if more levels were asked for. The shorter side stays at 1 while the other
  // shrinks: 8 x 2 gives 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
  for (UINT i = 0; levels == 0 || i < levels; ++i) {
    levels_.push_back(MakeSurface(w, h, format));
    if (w == 1 && h == 1) break;
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  locked_.assign(levels_.size(), false);
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device) { return GetDeviceOf(Device(), device); }

DWORD Texture::SetPriority(DWORD priority) {
  DWORD old = priority_;
  priority_ = priority;
  return old;
}

DWORD Texture::SetLOD(DWORD lod) {
  DWORD old = lod_;
  // Only managed textures take a new value, limited to the smallest level; for other pools the
  // call just returns the current one.
  if (pool_ == D3DPOOL_MANAGED) lod_ = std::min<DWORD>(lod, GetLevelCount() - 1);
  return old;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size() || desc == nullptr) return D3DERR_INVALIDCALL;
  FillDesc(levels_[level], D3DRTYPE_SURFACE, usage_, pool_, desc);
  return D3D_OK;
}

// Makes a new surface object on each call, which shares the level's bytes rather than copying
// them.
HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (level >= levels_.size() || surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = new Surface(Device(), *this, level);
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  // LockSurface changes a bool by reference, so the flag goes through a local and is written back;
  // after a failure it is unchanged.
  bool isLocked = locked_[level];
  HRESULT hr = LockSurface(levels_[level], isLocked, locked, rect);
  locked_[level] = isLocked;
  return hr;
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size() || !locked_[level]) return D3DERR_INVALIDCALL;
  locked_[level] = false;
  // The lock flags are ignored, so even a read-only lock counts as a change.
  ++version;
  return D3D_OK;
}

Surface::Surface(DeviceCore& device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage)
    : ResourceBase(device, ObjectKind::Surface), own_(MakeSurface(width, height, format)), pool_(pool), usage_(usage) {}

Surface::Surface(DeviceCore& device, Texture& owner, UINT level)
    : ResourceBase(device, ObjectKind::Surface),
      owner_(&owner),
      level_(level),
      pool_(owner.Pool()),
      usage_(owner.Usage()) {
  // Keeps the texture alive as long as this surface exists, even after its outside references are
  // gone.
  owner_->Bind();
}

Surface::~Surface() {
  // May destroy the texture, if this was its last binding and nobody outside holds it.
  if (owner_ != nullptr) owner_->Unbind();
}

// A level's surface refers to the texture's own storage, so writes through either are seen by
// both.
SurfaceData& Surface::Data() { return owner_ != nullptr ? owner_->MutableLevel(level_) : own_; }

HRESULT Surface::GetDevice(IDirect3DDevice8** device) { return GetDeviceOf(Device(), device); }

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  FillDesc(Data(), D3DRTYPE_SURFACE, usage_, pool_, desc);
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  return LockSurface(Data(), locked_, locked, rect);
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // The pixels belong to the texture, so it has to learn of the change as well.
  if (owner_ != nullptr) owner_->MarkChanged();
  ++version;
  return D3D_OK;
}

HRESULT BufferData::Lock(UINT offset, UINT size, BYTE** data, DWORD flags, std::uint64_t& version) {
  if (data == nullptr || locked_) return D3DERR_INVALIDCALL;
  UINT length = static_cast<UINT>(bytes.size());
  // Size 0 locks everything from the offset to the end.
  if (size == 0 && offset <= length) size = length - offset;
  // Compares with the room left instead of adding offset and size, which could wrap round in 32
  // bits. The offset is tested first so that the subtraction cannot go below zero.
  if (offset > length || size > length - offset) return D3DERR_INVALIDCALL;
  locked_ = true;
  // Only noted: the old bytes stay in place.
  if (flags & D3DLOCK_DISCARD) discarded = true;
  if (!(flags & D3DLOCK_READONLY)) {
    // Equal ends mean nothing is dirty. Otherwise the range grows to span both writes: 0..16
    // followed by 64..80 becomes 0..80, gap included.
    if (dirtyFirst == dirtyLast) {
      dirtyFirst = offset;
      dirtyLast = offset + size;
    } else {
      dirtyFirst = std::min(dirtyFirst, offset);
      dirtyLast = std::max(dirtyLast, offset + size);
    }
    // The version moves when the lock is taken, not when it ends; read-only locks leave it and the
    // dirty range alone.
    ++version;
  }
  *data = bytes.data() + offset;
  return D3D_OK;
}

HRESULT BufferData::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return D3D_OK;
}

template <class Interface>
HRESULT BufferResource<Interface>::GetDevice(IDirect3DDevice8** device) {
  return GetDeviceOf(Device(), device);
}
// The template's body is in this source file, so the two interfaces in use are instantiated here
// for other files to link against.
template class BufferResource<IDirect3DVertexBuffer8>;
template class BufferResource<IDirect3DIndexBuffer8>;

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, data_.Usage(), data_.Pool(), UINT(data_.bytes.size()), fvf_};
  return D3D_OK;
}

namespace {
// Puts the index together byte by byte, lowest first, so the data needs no alignment.
DWORD IndexAt(const BYTE* data, bool wide, size_t i) {
  if (!wide) return DWORD(data[i * 2]) | DWORD(data[i * 2 + 1]) << 8;
  const BYTE* p = data + i * 4;
  return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

void Widen(DWORD& low, DWORD& high, DWORD lowPart, DWORD highPart) {
  low = std::min(low, lowPart);
  high = std::max(high, highPart);
}

// Widens the bounds it is given over first..last - 1; callers start with low at the maximum and
// high at 0.
void ScanIndices(const BYTE* data, bool wide, size_t first, size_t last, DWORD& low, DWORD& high) {
  for (size_t i = first; i < last; ++i) {
    DWORD v = IndexAt(data, wide, i);
    Widen(low, high, v, v);
  }
}
}  // namespace

void IndexRanges::Reset(size_t indexCount) {
  // A new buffer holds zeros.
  size_t blocks = (indexCount + kBlock - 1) / kBlock;
  // Both counts round up, so a partly filled last block or group has an entry too.
  size_t groups = (blocks + kGroup - 1) / kGroup;
  blockLow_.assign(blocks, 0);
  blockHigh_.assign(blocks, 0);
  groupLow_.assign(groups, 0);
  groupHigh_.assign(groups, 0);
  count_ = indexCount;
}

// Reads every touched block again in full instead of merging new values, because an overwritten
// index may have been the old least or greatest.
void IndexRanges::Update(const BYTE* data, bool wide, size_t firstIndex, size_t lastIndex) {
  if (firstIndex >= lastIndex || count_ == 0) return;
  size_t firstBlock = firstIndex / kBlock, lastBlock = std::min(blockLow_.size(), (lastIndex + kBlock - 1) / kBlock);
  for (size_t b = firstBlock; b < lastBlock; ++b) {
    DWORD low = ~0u, high = 0;
    ScanIndices(data, wide, b * kBlock, std::min(count_, (b + 1) * kBlock), low, high);
    blockLow_[b] = low;
    blockHigh_[b] = high;
  }
  // Runs after the blocks, whose fresh bounds it combines.
  for (size_t g = firstBlock / kGroup; g * kGroup < lastBlock; ++g) {
    DWORD low = ~0u, high = 0;
    for (size_t b = g * kGroup; b < std::min(blockLow_.size(), (g + 1) * kGroup); ++b)
      Widen(low, high, blockLow_[b], blockHigh_[b]);
    groupLow_[g] = low;
    groupHigh_[g] = high;
  }
}

void IndexRanges::Span(const BYTE* data, bool wide, size_t first, size_t last, DWORD& low, DWORD& high) const {
  low = ~0u;
  high = 0;
  // Whole blocks fb .. lb - 1 lie inside; the indices around them are read.
  size_t fb = (first + kBlock - 1) / kBlock, lb = last / kBlock;
  // No whole block lies inside, so the indices are read directly.
  if (fb >= lb) {
    ScanIndices(data, wide, first, last, low, high);
    return;
  }
  // If kBlock were 64, the span 10..300 would read 10..63 and 256..299 and take blocks 1 to 3 from
  // the summary.
  ScanIndices(data, wide, first, fb * kBlock, low, high);
  ScanIndices(data, wide, lb * kBlock, last, low, high);
  // Whole groups fg .. lg - 1 of those blocks; the blocks around them one by one.
  size_t fg = (fb + kGroup - 1) / kGroup, lg = lb / kGroup;
  auto blocks = [&](size_t a, size_t b) {
    for (size_t i = a; i < b; ++i) Widen(low, high, blockLow_[i], blockHigh_[i]);
  };
  if (fg >= lg) {
    blocks(fb, lb);
    return;
  }
  blocks(fb, fg * kGroup);
  blocks(lg * kGroup, lb);
  for (size_t g = fg; g < lg; ++g) Widen(low, high, groupLow_[g], groupHigh_[g]);
}

IndexBuffer::IndexBuffer(DeviceCore& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : BufferResource(device, ObjectKind::IndexBuffer, length, usage, pool), format_(format) {
  ranges_.Reset(IndexCount());
}

HRESULT IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  HRESULT hr = data_.Lock(offset, size, data, flags, version);
  // A read-only lock changes no index, so the summary and the remembered answer stay valid.
  if (FAILED(hr) || (flags & D3DLOCK_READONLY)) return hr;
  UINT end = size == 0 ? UINT(data_.bytes.size()) : offset + size;
  // Rounds outward so that partly covered indices count: with 16-bit indices, offset 3 and size 2
  // touch indices 1 and 2.
  lockedFirst_ = offset / IndexBytes();
  lockedLast_ = (size_t(end) + IndexBytes() - 1) / IndexBytes();
  asked_ = false;
  return hr;
}

HRESULT IndexBuffer::Unlock() {
  HRESULT hr = data_.Unlock();
  if (SUCCEEDED(hr)) {
    // The summary is brought up to date only now, when writing has ended. The limit drops a
    // trailing part of an index.
    ranges_.Update(data_.bytes.data(), format_ == D3DFMT_INDEX32, lockedFirst_,
                   std::min<size_t>(lockedLast_, IndexCount()));
    // An empty range tells IndicesWithin that the summary can be used again, and makes Update do
    // nothing after a read-only lock.
    lockedFirst_ = lockedLast_ = 0;
  }
  return hr;
}

// Tells whether the indices lie in low..high - 1. The caller must keep start and count inside the
// buffer, which is not checked here.
bool IndexBuffer::IndicesWithin(UINT start, UINT count, std::uint64_t low, std::uint64_t high) {
  if (count == 0) return true;
  const BYTE* data = data_.bytes.data();
  const bool wide = format_ == D3DFMT_INDEX32;
  DWORD least = ~0u, most = 0;
  if (lockedLast_ > lockedFirst_) {
    // Drawn while still locked for writing: the summary may be behind the contents.
    ScanIndices(data, wide, start, size_t(start) + count, least, most);
  } else {
    // Remembers the last range asked about, so repeated draws of it skip the search until the next
    // writing lock.
    if (!asked_ || askedStart_ != start || askedCount_ != count) {
      ranges_.Span(data, wide, start, size_t(start) + count, askedLow_, askedHigh_);
      askedStart_ = start;
      askedCount_ = count;
      asked_ = true;
    }
    least = askedLow_;
    most = askedHigh_;
  }
  return least >= low && most < high;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, data_.Usage(), data_.Pool(), UINT(data_.bytes.size())};
  return D3D_OK;
}

}  // namespace gfx
