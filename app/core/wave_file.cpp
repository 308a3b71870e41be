/*
 * Reads the samples of a RIFF wave file through the mmio functions. OpenFile parses the format
 * chunk into formatBytes_ and leaves the file at the first sample; Read then hands the data out in
 * pieces, and ResetFile goes back for another pass. During reading dataChunk.cksize is the number
 * of bytes still left, which is why OpenFile stores the full length in dataSize beforehand.
 */
#include "app/core/wave_file.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
constexpr DWORD kPcmFormatBytes = 16;  // tag, channels, rate, bytes per second, alignment, bits
}  // namespace

WaveFile::~WaveFile() { Close(); }

HRESULT WaveFile::OpenFile(const char* name, WAVEFORMATEX*, DWORD mode) {
  if (mode != WAVEFILE_READ || !name) return E_INVALIDARG;
  Close();
  format = nullptr;
  formatBytes_.clear();
  mmio = mmioOpenA(name, nullptr, MMIO_ALLOCBUF | MMIO_READ);
  if (!mmio) return E_FAIL;  // no file, and no wave resource of that name either
  HRESULT status = ReadFormat();
  if (SUCCEEDED(status)) status = ResetFile();
  if (FAILED(status)) {
    Close();
    format = nullptr;
    formatBytes_.clear();
    return status;
  }
  dataSize = dataChunk.cksize;
  return S_OK;
}

HRESULT WaveFile::ReadFormat() {
  auto fail = [this] {
    format = nullptr;
    formatBytes_.clear();
    return E_FAIL;
  };
  if (!mmio) return E_FAIL;
  if (mmioDescend(mmio, &riffChunk, nullptr, 0) != MMSYSERR_NOERROR) return fail();
  if (riffChunk.ckid != FOURCC_RIFF || riffChunk.fccType != kWave) return fail();
  MMCKINFO chunk{};
  chunk.ckid = kFmt;
  if (mmioDescend(mmio, &chunk, &riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return fail();
  if (chunk.cksize < kPcmFormatBytes) return fail();
  BYTE head[kPcmFormatBytes];
  if (mmioRead(mmio, reinterpret_cast<char*>(head), kPcmFormatBytes) != static_cast<LONG>(kPcmFormatBytes))
    return fail();
  WORD tag = 0;
  std::memcpy(&tag, head, sizeof tag);
  WORD extra = 0;
  // Formats other than PCM carry a 2-byte count of extra bytes after the first 16. A 50-byte chunk
  // leaves room for at most 50 - 16 - 2 = 32 of them.
  if (tag != WAVE_FORMAT_PCM) {
    if (chunk.cksize < kPcmFormatBytes + 2 ||
        mmioRead(mmio, reinterpret_cast<char*>(&extra), sizeof extra) != static_cast<LONG>(sizeof extra))
      return fail();
    // The extra bytes must be inside the chunk: never allocate what only the header claims.
    if (extra > chunk.cksize - kPcmFormatBytes - 2) return fail();
  }
  formatBytes_.assign(sizeof(WAVEFORMATEX) + extra, 0);
  std::memcpy(formatBytes_.data(), head, kPcmFormatBytes);
  // Points into the vector, so formatBytes_ must not be resized or cleared while format is in use.
  format = reinterpret_cast<WAVEFORMATEX*>(formatBytes_.data());
  format->cbSize = extra;
  if (extra && mmioRead(mmio, reinterpret_cast<char*>(formatBytes_.data() + sizeof(WAVEFORMATEX)), extra) != extra)
    return fail();
  if (mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR) return fail();
  return S_OK;
}

HRESULT WaveFile::ResetFile() {
  if (!mmio) return E_FAIL;
  // The search starts just after the WAVE form type, at 8 + 4 = 12 when the RIFF chunk opens the
  // file.
  if (mmioSeek(mmio, static_cast<LONG>(riffChunk.dwDataOffset + 4), SEEK_SET) < 0) return E_FAIL;
  dataChunk = MMCKINFO{};
  dataChunk.ckid = kData;
  if (mmioDescend(mmio, &dataChunk, &riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return E_FAIL;
  const long fileSize = mmioFileSize(mmio);
  if (fileSize >= 0) {
    // A header may claim more than the file holds: with data at offset 44 in a 1044-byte file, a
    // claim of 5000 is cut to 1000. When the file size is unknown the claim stands.
    const long present = fileSize - static_cast<long>(dataChunk.dwDataOffset);
    const DWORD available = present > 0 ? static_cast<DWORD>(present) : 0;
    if (dataChunk.cksize > available) dataChunk.cksize = available;
  }
  return S_OK;
}

HRESULT WaveFile::Read(BYTE* destination, DWORD size, DWORD* read) {
  if (!destination || !read) return E_INVALIDARG;
  *read = 0;
  if (!mmio) return E_FAIL;
  const DWORD wanted = size < dataChunk.cksize ? size : dataChunk.cksize;
  // The end of the data is a success with 0 bytes read; Sound::FillBuffer relies on that count to
  // stop.
  if (wanted == 0) return S_OK;
  const LONG got = mmioRead(mmio, reinterpret_cast<char*>(destination), static_cast<LONG>(wanted));
  if (got < 0) return E_FAIL;
  dataChunk.cksize -= static_cast<DWORD>(got);
  *read = static_cast<DWORD>(got);
  return S_OK;
}

// Closing twice does no harm. The parsed format is left in place.
HRESULT WaveFile::Close() {
  if (mmio) mmioClose(mmio, 0);
  mmio = nullptr;
  return S_OK;
}
