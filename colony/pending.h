// Calls into the colony's systems that later work builds: the economy, the missions, the
// disasters, and the message lists with their triggers. Each stands where it
// is called, under the name of the operation it stands for, and reports that name
// (PendingStep) until its system fills it; results are those of a colony without
// missions, disasters or scripts.
#pragma once

#include <cstdint>

#include "colony/event_queue.h"
#include "gamedata/data_tables.h"
#include "gamedata/terrain.h"

// The monthly colony update (production, markets, expenses, incomes, loans, ratings).
void MonthlyUpdate();
// ColonyEconomy::Reset for a new colony (it also clears ColonyState.monthsCounter).
void ResetColonyEconomy();

// The campaign mission list: its current mission's result (0 while undecided), whether a
// mission is current, its objectives judged once a second, the result set, the current
// mission's name (empty for none), the start of the current mission, whether it allows
// special requests, and its light ([LIGHT_POSITION]; below 0 when it keeps none).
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

// The active disasters freed; one disaster step over the terrain vertices, 1 when the
// ground changed.
void ClearActiveDisasters();
// A disaster launched by its code ("d0" ...).
void LaunchDisaster(const char* code);
std::int32_t UpdateDisasters(TerrainVertex* vertices);

// The message counters of the advisors, comments and requests and of both mission lists
// set back; the trigger matchers of the special requests, the comments, the current
// mission and the advisors over the queue's events.
void ResetMessageCounters();
void ProcessRequestTriggers(EventQueue& queue, std::int32_t consume);
void ProcessCommentTriggers(EventQueue& queue, std::int32_t consume);
void ProcessMissionTriggers(EventQueue& queue, std::int32_t consume);
void ProcessAdvisorTriggers(EventQueue& queue, std::int32_t consume);

// The month's expense items worked out again from the placed and working buildings and
// the population (ColonyEconomy::ComputeExpenses).
void ComputeExpenses();
