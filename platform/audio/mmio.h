// RIFF files the way the Windows multimedia mmio functions walk them: open, descend into
// and ascend out of chunks, read and seek. Files are opened through the files facet, so
// the current directory and the in-memory test folders apply.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

using FOURCC = DWORD;
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return static_cast<FOURCC>(static_cast<std::uint8_t>(a)) | (static_cast<FOURCC>(static_cast<std::uint8_t>(b)) << 8) |
         (static_cast<FOURCC>(static_cast<std::uint8_t>(c)) << 16) |
         (static_cast<FOURCC>(static_cast<std::uint8_t>(d)) << 24);
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

struct MMIOFile;
using HMMIO = MMIOFile*;

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;
  FOURCC fccType;      // form type of "RIFF" and "LIST" chunks
  DWORD dwDataOffset;  // file offset of the chunk's data (its form type for RIFF and LIST)
  DWORD dwFlags;
};

using MMRESULT = UINT;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 261;
constexpr MMRESULT MMIOERR_CANNOTREAD = 259;

constexpr DWORD MMIO_READ = 0x0;
constexpr DWORD MMIO_ALLOCBUF = 0x10000;
constexpr UINT MMIO_FINDCHUNK = 0x10;
constexpr UINT MMIO_FINDRIFF = 0x20;
constexpr UINT MMIO_FINDLIST = 0x40;

// Opens a file for reading (null when it cannot be opened). Only reading is supported.
HMMIO mmioOpenA(const char* name, void* info, DWORD flags);
// Opens a block of memory as a file (the "MEM " I/O procedure); the bytes are copied.
HMMIO mmioOpenMemory(const void* data, DWORD size);
MMRESULT mmioClose(HMMIO file, UINT flags);
// Bytes read, 0 at the end, -1 on error.
LONG mmioRead(HMMIO file, char* buffer, LONG count);
// New offset, -1 on failure. origin: SEEK_SET, SEEK_CUR, SEEK_END.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
// Descends into the next chunk (within `parent` when given). MMIO_FINDCHUNK looks for
// ck->ckid, MMIO_FINDRIFF and MMIO_FINDLIST for that chunk kind with form ck->fccType.
MMRESULT mmioDescend(HMMIO file, MMCKINFO* ck, const MMCKINFO* parent, UINT flags);
// Moves past the end of a chunk descended into (with its pad byte).
MMRESULT mmioAscend(HMMIO file, MMCKINFO* ck, UINT flags);
// The whole length of the file in bytes, -1 when unknown.
long mmioFileSize(HMMIO file);
