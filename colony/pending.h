// Calls into the colony's systems that later work builds: the missions and the
// message lists with their triggers. Each stands where it
// is called, under the name of the operation it stands for, and reports that name
// (PendingStep) until its system fills it; results are those of a colony without
// missions or scripts.
#pragma once

#include <cstdint>

#include "colony/event_queue.h"
#include "gamedata/data_tables.h"
#include "gamedata/terrain.h"
#include "platform/gfx/d3d8.h"

class BitmapFont;

// The campaign mission list: its current mission's result (0 while undecided), whether a
// mission is current, its objectives judged once a second, the result set, the current
// mission's name (empty for none), the start of the current mission, whether it allows
// special requests (true without a current mission), and its light ([LIGHT_POSITION];
// below 0 when it keeps none).
std::int32_t CampaignMissionResult();
bool CampaignMissionCurrent();
void CheckCampaignObjectives();
void SetCampaignMissionResult(std::int32_t result);
const char* CampaignMissionName();
void StartCampaignMission();
bool SpecialRequestsEnabled();
float CampaignMissionLight();
// Both mission lists select "###", which matches no mission.
void SelectNoMission();
// The current campaign mission's message list: its triggers over the queue's events,
// its head message drawn, and its end-of-script flag set (the script's last action). The
// message counters of every mission of both lists set back.
void ProcessMissionTriggers(EventQueue& queue, std::int32_t consume);
void RenderMissionMessage(BitmapFont* font, EventQueue& queue, IDirect3DDevice8* device);
void SetCampaignEndOfScript();
void ResetMissionMessageCounters();
