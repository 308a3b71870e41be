/*
 * Reports each mission operation's name through PendingStep and returns a fixed answer, so callers
 * carry on as in a colony with no mission. Arguments are not read and no state is kept here, so
 * one call does not affect another's answer.
 */
#include "colony/pending.h"

#include "app/core/pending_step.h"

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
  // A string literal lives for the whole program, so the caller gets a valid, empty text and never
  // null.
  return "";
}
void StartCampaignMission() { PendingStep("MissionList::StartMission"); }
bool SpecialRequestsEnabled() {
  PendingStep("MissionList::SpecialRequestsEnabled");
  return true;
}
float CampaignMissionLight() {
  PendingStep("Mission::LightPosition");
  return -1.0f;
}
void SelectNoMission() { PendingStep("MissionList::Select"); }
void ProcessMissionTriggers(EventQueue&, std::int32_t) { PendingStep("MissionList::ProcessTriggerEvents"); }
void RenderMissionMessage(BitmapFont*, EventQueue&, IDirect3DDevice8*) { PendingStep("MissionList::RenderMessage"); }
void SetCampaignEndOfScript() { PendingStep("Mission::SetEndOfScript"); }
void ResetMissionMessageCounters() { PendingStep("MissionList::ResetCounters"); }
