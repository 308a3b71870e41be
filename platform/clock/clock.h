// The millisecond clock and the system date. timeGetTime counts whole milliseconds
// from program start, so that its steps stay exact for as long as the program runs.
// Tests install a ManualClock (manual_clock.h).
#pragma once

#include "platform/base/win_types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

DWORD timeGetTime();
void GetSystemTime(SYSTEMTIME* out);  // the current UTC date and time

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual DWORD Milliseconds() = 0;
  virtual void SystemTime(SYSTEMTIME& out) = 0;
};

// Installs a clock for both calls above; nullptr goes back to the real one.
void SetClockSource(ClockSource* source);
