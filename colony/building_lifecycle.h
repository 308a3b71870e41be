// The life of every placed building, one step per building and frame: three construction
// stages, completion, switching on as far as its network supplies it, the player's
// switch, wear at the end of its service life, its sounds, and the shots of armed
// buildings at enemies. The frame's building loop runs the step right before it draws
// the building.
#pragma once

#include <cstdint>
#include <functional>

// The construction phase in the anchor's MAP_FAZA_IZGRADNJE.
enum ConstructionPhase : std::int32_t {
  kPhaseWornOut = -1,  // destroyed in the next step
  kPhaseFirstStage = 0,
  kPhaseSecondStage = 1,
  kPhaseThirdStage = 2,
  kPhaseComplete = 3,
};

// The random value the steps of one frame share: drawn anew where the loop reaches a
// type whose index is a multiple of 6, and again whenever a sound plays. It keeps its
// value from one frame to the next (0 at start).
extern std::int32_t BuildingStepRandom;

// One step of the building of type `type` anchored at (row, column). Its age is the
// days since it was placed; build time and service life (in years of 360 days) are its
// type's current values.
void UpdateBuildingLifecycle(std::int32_t type, std::int32_t row, std::int32_t column);

// A shot of the armed building anchored at (row, column): only while enemies are about,
// one of them is free within 60 units, the funds cover the shot, the player is not inside
// this building, and the weapon's fire period (1000 / rate ms; never for a rate that is
// not above 0) has passed since its last shot. The shot is charged once it is made.
void FireBuildingWeapon(std::int32_t row, std::int32_t column);
// Whether the weapon of a cell may fire at `now`, by its last shot and its rate; when it
// may, the shot time becomes `now`.
bool ShotClockAllows(float& lastShotTime, float fireRate, float now);

// What the frame does around each building's step: before the buildings of a type (its
// graphics and texture), and after the step of each building that still stands (its
// drawing).
struct BuildingLoopHooks {
  std::function<void(std::int32_t type)> beginType;
  std::function<void(std::int32_t type, std::int32_t row, std::int32_t column)> drawBuilding;
};

// The frame's building loop: every type with placed buildings in table order, and each of
// its buildings in the order of its records, stepped and then drawn. The loop walks the
// buildings as they stood when it began: one destroyed on the way (worn out, or taken
// with another) is neither stepped nor drawn after that, skips no other, and a
// connection piece that changes type on the way waits for the next frame.
void RunBuildingLoop(const BuildingLoopHooks& hooks);
