// The sounds the game plays, heard by a sound manager over the silent backend: it is
// installed as GameSoundManager with short wave files of the given names in the memory
// game folder's "music_tracks", and Take() gives the names played since the last look, in
// the order they were played.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/options.h"
#include "app/core/sound_manager.h"
#include "platform/audio/dsound.h"
#include "platform/files/memory_files.h"
#include "tools/sound_synth.h"

class PlayedSounds {
 public:
  PlayedSounds(MemoryFileSystem& fs, const std::vector<std::string>& names) {
    fs.AddFolder("/game/music_tracks");
    const WaveShape shape{1, 8000, 8};
    for (const std::string& name : names)
      fs.AddFile("/game/music_tracks/" + name, WaveFileBytes(shape, std::vector<float>(800, 0.25f)));
    SetAudioBackend(&SilentAudio());
    SoundEffectsOn = 1;
    manager_ = std::make_unique<SoundManager>();
    manager_->InitDevice(nullptr, DSSCL_PRIORITY, 2, 22050, 16);
    GameSoundManager = manager_.get();
  }
  ~PlayedSounds() {
    GameSoundManager = nullptr;
    manager_.reset();
    SetAudioBackend(nullptr);
  }
  PlayedSounds(const PlayedSounds&) = delete;
  PlayedSounds& operator=(const PlayedSounds&) = delete;

  // The names played since the last call (each sound is new at the list's head).
  std::vector<std::string> Take() {
    std::vector<std::string> names;
    for (Sound* s = manager_->head; s != nullptr; s = s->next) names.emplace_back(s->name);
    std::reverse(names.begin(), names.end());
    manager_->DeleteAll();
    return names;
  }

 private:
  std::unique_ptr<SoundManager> manager_;
};
