// The demo folder's data files (content/data: every ".inf", ".txt" and ".msf", in sub-folders too)
// stored through the codec into a game folder in memory, as the content builder stores
// them on disk.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/data_file_codec.h"
#include "platform/files/memory_files.h"

inline void StoreDemoData(MemoryFileSystem& fs, const std::filesystem::path& data, const std::string& gameFolder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    if (!entry.is_regular_file() || (entry.path().extension() != ".inf" && entry.path().extension() != ".txt" &&
                                     entry.path().extension() != ".msf"))
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    TransformDataBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    const std::string relative = std::filesystem::relative(entry.path(), data).generic_string();
    fs.AddFile(gameFolder + "/" + relative, bytes);
  }
}
