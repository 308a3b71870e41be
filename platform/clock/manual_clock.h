// The clock facet's headless twin: a millisecond count and a date that move only when told.
#pragma once

#include "platform/clock/clock.h"

// A clock that moves only when told to.
class ManualClock final : public ClockSource {
 public:
  explicit ManualClock(DWORD startMs = 0) : now_(startMs) {}
  DWORD Milliseconds() override { return now_; }
  void SystemTime(SYSTEMTIME& out) override { out = date_; }
  void Set(DWORD ms) { now_ = ms; }
  void Advance(DWORD ms) { now_ += ms; }
  void SetDate(const SYSTEMTIME& date) { date_ = date; }

 private:
  DWORD now_;
  SYSTEMTIME date_{2026, 1, 4, 1, 0, 0, 0, 0};
};
