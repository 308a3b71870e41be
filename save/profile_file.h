// The player profile file "<name>.apf" of "save_game": the player's name, the leader
// character with its skill points and five levels, and the campaign missions completed.
// Stored through the data-file codec like every data file; written through a temporary
// file that replaces the old one, so a failed write keeps the previous profile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most a profile reader takes: a larger file is refused whole (the profile stays).
struct ProfileFileLimits {
  static constexpr size_t kFileBytes = 64u << 10;
  static constexpr size_t kTokenSize = 512;  // a key: at most 511 characters
  static constexpr int kMaxLevel = 9;
};

// Writes the current profile to "<name>.apf". Nothing without a profile, with an empty
// name, or (with `overwrite` 0) when the file exists already. True when it was written.
bool SavePlayerProfile(int overwrite);
// Reads a profile file of "save_game" (its name with ".apf") into the current profile,
// made first ("Player", zeros) when there is none, and the campaign's completed flags.
// A missing or unreadable file, or a name that is no plain file name, changes nothing.
// True when the file was read.
bool LoadPlayerProfile(const char* fileName);

// The profile text as written, and read from a text: the fields present set, a name cut
// to 127 characters (an empty name keeps the one there was; path separators become '_'),
// the character index held to the character table (else 0), levels to 0..9, skill
// points to 0 or more.
std::string ProfileText();
void ReadProfileText(std::string_view text);
