// Whether every number of a terrain object that moves it or draws it is finite: its
// position, move vector, tilt, heading and world matrix.
#pragma once

#include <cmath>

#include "world/terrain_objects.h"

inline bool Finite(const TerrainObject& o) {
  for (float v :
       {o.position.x, o.position.y, o.position.z, o.moveVector.x, o.moveVector.y, o.moveVector.z, o.tilt, o.heading})
    if (!std::isfinite(v)) return false;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(o.matrix.m[r][c])) return false;
  return true;
}
