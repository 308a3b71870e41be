/*
 * Reads RIFF-style chunked files through a handle that stands for either an open stream or a block
 * of bytes in memory. The read and seek functions hide which of the two it is, and the chunk
 * functions are built on them. A caller opens a handle, descends into a chunk to get its record
 * and reach its data, reads, then ascends with the same record to move to the next chunk.
 */
#include "platform/audio/mmio.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/files/files.h"

// inMemory selects the backing: when it is set, stream stays null and offset is the cursor;
// otherwise the stream keeps its own position.
struct MMIOFile {
  FILE* stream = nullptr;  // a file on the files facet, or
  std::string memory;      // the bytes of a memory file
  bool inMemory = false;
  long offset = 0;  // current offset of a memory file

  // For a stream, measures by seeking to the end and then returns to the old position, so reads in
  // progress are not disturbed.
  long Size() {
    if (inMemory) return static_cast<long>(memory.size());
    const long here = std::ftell(stream);
    if (std::fseek(stream, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return size;
  }
};

HMMIO mmioOpenA(const char* name, void*, DWORD flags) {
  if (!name || (flags & 0x3u) != MMIO_READ) return nullptr;
  FILE* stream = FileOpen(name, "rb");
  if (!stream) return nullptr;
  auto* file = new MMIOFile;
  file->stream = stream;
  return file;
}

// Copies the bytes, so the caller's block need not outlive the handle.
HMMIO mmioOpenMemory(const void* data, DWORD size) {
  if (!data && size) return nullptr;
  auto* file = new MMIOFile;
  file->inMemory = true;
  file->memory.assign(static_cast<const char*>(data), size);
  return file;
}

MMRESULT mmioClose(HMMIO file, UINT) {
  if (!file) return MMSYSERR_INVALPARAM;
  if (file->stream) std::fclose(file->stream);
  delete file;
  return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO file, char* buffer, LONG count) {
  if (!file || !buffer || count < 0) return -1;
  if (file->inMemory) {
    const long left = static_cast<long>(file->memory.size()) - file->offset;
    // A seek may leave the offset past the end, which makes the remainder negative; that reads as
    // 0 bytes. With 10 bytes and offset 7, a request for 8 returns 3.
    const long n = left < count ? (left > 0 ? left : 0) : count;
    if (n > 0) std::memcpy(buffer, file->memory.data() + file->offset, static_cast<size_t>(n));
    file->offset += n;
    return static_cast<LONG>(n);
  }
  const size_t got = std::fread(buffer, 1, static_cast<size_t>(count), file->stream);
  // A short read at the end of the file is not an error and returns the smaller count.
  if (got < static_cast<size_t>(count) && std::ferror(file->stream)) return -1;
  return static_cast<LONG>(got);
}

LONG mmioSeek(HMMIO file, LONG offset, int origin) {
  if (!file) return -1;
  if (file->inMemory) {
    // An origin other than SEEK_SET or SEEK_CUR counts from the end.
    long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? file->offset : static_cast<long>(file->memory.size());
    const long target = base + offset;
    if (target < 0) return -1;
    file->offset = target;
    return static_cast<LONG>(target);
  }
  if (std::fseek(file->stream, offset, origin) != 0) return -1;
  const long at = std::ftell(file->stream);
  // Where long is wider than LONG, an offset that does not fit is reported as a failure, not cut
  // short.
  return at < 0 || at > std::numeric_limits<LONG>::max() ? -1 : static_cast<LONG>(at);
}

namespace {

bool ReadDword(HMMIO file, DWORD& out) {
  unsigned char b[4];
  if (mmioRead(file, reinterpret_cast<char*>(b), 4) != 4) return false;
  // Built byte by byte as little-endian, so the host's byte order does not matter.
  out = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
        (static_cast<DWORD>(b[3]) << 24);
  return true;
}

}  // namespace

// Walks sibling chunks from the current position until one matches; without a find flag the first
// chunk is taken. On success the file stands after the header, or after the form type for a RIFF
// or LIST chunk. On failure the record is unchanged, but the position may have moved.
MMRESULT mmioDescend(HMMIO file, MMCKINFO* ck, const MMCKINFO* parent, UINT flags) {
  if (!file || !ck) return MMSYSERR_INVALPARAM;
  // The record is both input and output, so the wanted values are read before a match overwrites
  // it.
  const FOURCC wantId = (flags & MMIO_FINDRIFF) ? FOURCC_RIFF : (flags & MMIO_FINDLIST) ? FOURCC_LIST : ck->ckid;
  const FOURCC wantType = ck->fccType;
  const bool searching = (flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
  // The end of the parent's data (form type included) bounds the search.
  const std::uint64_t end =
      parent ? std::uint64_t{parent->dwDataOffset} + parent->cksize : std::numeric_limits<std::uint64_t>::max();
  for (;;) {
    const LONG at = mmioSeek(file, 0, SEEK_CUR);
    if (at < 0) return MMIOERR_CANNOTSEEK;
    // A chunk header takes 8 bytes and must fit inside the parent. The sums are 64-bit so that
    // large sizes cannot wrap around.
    if (std::uint64_t{static_cast<DWORD>(at)} + 8 > end) return MMIOERR_CHUNKNOTFOUND;
    MMCKINFO found{};
    if (!ReadDword(file, found.ckid) || !ReadDword(file, found.cksize)) return MMIOERR_CHUNKNOTFOUND;
    found.dwDataOffset = static_cast<DWORD>(at) + 8;
    const bool container = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
    if (container && !ReadDword(file, found.fccType)) return MMIOERR_CHUNKNOTFOUND;
    const bool match = !searching || (found.ckid == wantId &&
                                      (!(flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) || found.fccType == wantType));
    if (match) {
      *ck = found;
      return MMSYSERR_NOERROR;
    }
    // Skip this chunk with its pad byte.
    const std::uint64_t next = std::uint64_t{found.dwDataOffset} + found.cksize + (found.cksize & 1u);
    // Chunks are padded to even length: data at 20 with size 5 puts the next header at 26. Targets
    // beyond what mmioSeek accepts end the search.
    if (next > static_cast<std::uint64_t>(std::numeric_limits<LONG>::max())) return MMIOERR_CHUNKNOTFOUND;
    if (mmioSeek(file, static_cast<LONG>(next), SEEK_SET) < 0) return MMIOERR_CANNOTSEEK;
  }
}

// Moves to an absolute place computed from the record, so it does not matter how much of the chunk
// was read.
MMRESULT mmioAscend(HMMIO file, MMCKINFO* ck, UINT) {
  if (!file || !ck) return MMSYSERR_INVALPARAM;
  const std::uint64_t next = std::uint64_t{ck->dwDataOffset} + ck->cksize + (ck->cksize & 1u);
  if (next > static_cast<std::uint64_t>(std::numeric_limits<LONG>::max())) return MMIOERR_CANNOTSEEK;
  if (mmioSeek(file, static_cast<LONG>(next), SEEK_SET) < 0) return MMIOERR_CANNOTSEEK;
  return MMSYSERR_NOERROR;
}

long mmioFileSize(HMMIO file) { return file ? file->Size() : -1; }
