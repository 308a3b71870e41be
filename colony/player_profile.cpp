/*
 * Owns one heap profile through a global pointer, freeing the old one before a default replaces
 * it.
 */
#include "colony/player_profile.h"

#include <cstring>
#include <new>

PlayerProfile* CurrentProfile = nullptr;

void MakeDefaultProfile() {
  FreeCurrentProfile();
  CurrentProfile = new (std::nothrow) PlayerProfile{};
  if (CurrentProfile != nullptr) std::strcpy(CurrentProfile->name, "Player");
}

void FreeCurrentProfile() {
  delete CurrentProfile;
  CurrentProfile = nullptr;
}
