#include "colony/pending.h"

#include "app/core/pending_step.h"

void MonthlyUpdate() { PendingStep("MonthlyUpdate"); }
void ResetColonyEconomy() { PendingStep("ColonyEconomy::Reset"); }

std::int32_t CampaignMissionResult() {
  PendingStep("MissionList::GetResult");
  return 0;
}
bool CampaignMissionCurrent() {
  PendingStep("MissionList::HasCurrent");
  return false;
}
void CheckCampaignObjectives() { PendingStep("MissionList::CheckObjectives"); }
void SetCampaignMissionResult(std::int32_t) { PendingStep("MissionList::SetResult"); }
const char* CampaignMissionName() {
  PendingStep("MissionList::GetCurrentName");
  return "";
}
void StartCampaignMission() { PendingStep("MissionList::StartMission"); }
bool SpecialRequestsEnabled() {
  PendingStep("MissionList::SpecialRequestsEnabled");
  return false;
}
float CampaignMissionLight() {
  PendingStep("Mission::LightPosition");
  return -1.0f;
}
void SelectNoMission() { PendingStep("MissionList::Select"); }

void ClearActiveDisasters() { PendingStep("DisasterManager::ClearActive"); }
std::int32_t UpdateDisasters(TerrainVertex*) {
  PendingStep("DisasterManager::Update");
  return 0;
}

void ResetMessageCounters() { PendingStep("MessageList::ResetCounters"); }
void ProcessRequestTriggers(EventQueue&, std::int32_t) { PendingStep("Requests::ProcessTriggerEvents"); }
void ProcessCommentTriggers(EventQueue&, std::int32_t) { PendingStep("Comments::ProcessTriggerEvents"); }
void ProcessMissionTriggers(EventQueue&, std::int32_t) { PendingStep("MissionList::ProcessTriggerEvents"); }
void ProcessAdvisorTriggers(EventQueue&, std::int32_t) { PendingStep("Advisors::ProcessTriggerEvents"); }

void ComputeExpenses() { PendingStep("ColonyEconomy::ComputeExpenses"); }
void LaunchDisaster(const char*) { PendingStep("DisasterManager::Launch"); }
