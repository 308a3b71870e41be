/*
 * Keeps a single host pointer without owning it; installing overwrites it.
 */
#include "gamedata/game_data_host.h"

namespace {
GameDataHost* g_host = nullptr;
}  // namespace

void SetGameDataHost(GameDataHost* host) { g_host = host; }
GameDataHost* ActiveGameDataHost() { return g_host; }
