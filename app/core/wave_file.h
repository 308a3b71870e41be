// Reading RIFF wave files: the format record and the samples of the "data" chunk.
#pragma once

#include <vector>

#include "platform/audio/dsound.h"
#include "platform/audio/mmio.h"

constexpr DWORD WAVEFILE_READ = 1;
constexpr DWORD WAVEFILE_WRITE = 2;

class WaveFile {
 public:
  WaveFile() = default;
  ~WaveFile();
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  // Opens a wave file of the current directory for reading (the only mode there is). The
  // program carries no wave resources, so a missing file fails with E_FAIL.
  HRESULT OpenFile(const char* name, WAVEFORMATEX* format, DWORD mode);
  // Reads the "RIFF"/"WAVE" header and the "fmt " chunk into `format`.
  HRESULT ReadFormat();
  // Back to the start of the samples. A "data" chunk that claims more bytes than the file
  // holds is cut to what is there.
  HRESULT ResetFile();
  // Reads up to `size` bytes of samples; `*read` says how many came.
  HRESULT Read(BYTE* destination, DWORD size, DWORD* read);
  DWORD GetSize() const { return dataSize; }
  HRESULT Close();

  WAVEFORMATEX* format = nullptr;  // points into formatBytes_, with the extra bytes after it
  HMMIO mmio = nullptr;
  MMCKINFO riffChunk{};
  MMCKINFO dataChunk{};  // cksize runs down while reading
  DWORD dataSize = 0;

 private:
  std::vector<BYTE> formatBytes_;
};
