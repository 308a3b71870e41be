// The data-file codec: every game data file, and every file the game saves apart from the
// logs and "options.inf", is kept on disk as its plain text passed byte for byte through
// one transform, and the temporary plain copies are named by a few fixed rules. The game's
// load and save recipes (app/core/data_file.h) and the content tools share it.
#pragma once

#include <cstddef>
#include <string>

// Copies `source` to `destination` through the transform, byte for byte; the same call
// encodes and decodes. A source that does not open writes nothing. False when nothing or
// not everything was written (the destination may then be incomplete).
bool DataFileCodec(const char* source, const char* destination);
// The transform itself, for bytes at `offset` of a file.
void TransformDataBytes(unsigned char* bytes, size_t count, size_t offset);

// Names of plain copies.
// "effects.inf" -> "effects.dec", "x_r3_p.txt" -> "x_r3_p.dec".
std::string PlainNameWithDecExtension(const char* storedName);
// "advisors.txt" -> "decoded_advisors.txt".
std::string PlainNameDecodedPrefix(const char* storedName);
// "game1.sav" -> "game1.dec": the last three characters replaced; a name shorter than
// four characters gets ".dec" appended instead.
std::string PlainNameReplacingLastThree(const char* storedName);
// "Player" -> "Player.dec".
std::string PlainNameForProfile(const char* profileName);
// Whether two file names name the same file once their separators are mapped.
bool SameFilePath(const char* a, const char* b);
