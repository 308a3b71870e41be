// Calls of the interface into parts that later work builds: the disasters. Each stands
// where it is called, under the name of the operation it stands for, and reports that name
// (PendingStep) until its part fills it; results are those of a game without disasters.
#pragma once

#include <cstdint>

// The first disaster of that code launched; non-zero when one was.
std::int32_t LaunchDisaster(const char* code);
