// Steps whose systems are not built yet. Each such call stands at its place in the code
// that will make it, as a function with the name of the operation it stands for, and
// reports that name here when it runs; the system that fills it replaces the report. A
// test installs a listener to see which of them ran, in which order.
#pragma once

#include <functional>

// Reports that the step `name` ran.
void PendingStep(const char* name);

// The listener of PendingStep; an empty function removes it.
void SetPendingStepListener(std::function<void(const char* name)> listener);
