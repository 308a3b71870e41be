// A game folder "/game" in memory, installed as the file system and as RootPath.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/root_path.h"
#include "common/data_file_codec.h"
#include "platform/files/memory_files.h"

class MemoryGameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.AddFolder("/game");
    SetFileSystem(&fs);
    SetCurrentDirectoryA("/game");
    std::strcpy(RootPath, "/game");
  }
  void TearDown() override {
    SetFileSystem(nullptr);
    RootPath[0] = '\0';
  }
  std::string Cwd() {
    std::string cwd;
    fs.GetCwd(cwd);
    return cwd;
  }
  std::string Text(const std::string& path) {
    std::string text;
    return fs.Contents(path, text) ? text : "<missing>";
  }
  // A data file in its stored form, from its plain text.
  void AddStored(const std::string& path, const std::string& plain) {
    std::string bytes = plain;
    TransformDataBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    fs.AddFile(path, bytes);
  }
  // The launch log's lines after its header.
  std::vector<std::string> LaunchLines() {
    std::vector<std::string> lines;
    std::string text = Text("/game/launch.log"), line;
    for (char ch : text) {
      if (ch == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += ch;
      }
    }
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
  MemoryFileSystem fs;
};
