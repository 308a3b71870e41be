#include "platform/clock/clock.h"

#include <chrono>
#include <ctime>

namespace {

// The start of the count: taken at the first read, which the initialiser below makes
// happen while the program loads, unless a static object of another file reads the
// clock even earlier.
std::chrono::steady_clock::time_point ProgramStart() {
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
}
const std::chrono::steady_clock::time_point kLatchAtLoad = ProgramStart();

class RealClock final : public ClockSource {
 public:
  DWORD Milliseconds() override {
    const auto elapsed = std::chrono::steady_clock::now() - ProgramStart();
    // Wraps after 49.7 days, as a 32-bit millisecond count does.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }
  void SystemTime(SYSTEMTIME& out) override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    out.wYear = static_cast<WORD>(utc.tm_year + 1900);
    out.wMonth = static_cast<WORD>(utc.tm_mon + 1);
    out.wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    out.wDay = static_cast<WORD>(utc.tm_mday);
    out.wHour = static_cast<WORD>(utc.tm_hour);
    out.wMinute = static_cast<WORD>(utc.tm_min);
    out.wSecond = static_cast<WORD>(utc.tm_sec);
    out.wMilliseconds = static_cast<WORD>(ms);
  }
};

RealClock g_real;
ClockSource* g_source = nullptr;

ClockSource& Source() { return g_source ? *g_source : g_real; }

}  // namespace

void SetClockSource(ClockSource* source) { g_source = source; }

DWORD timeGetTime() { return Source().Milliseconds(); }

void GetSystemTime(SYSTEMTIME* out) {
  if (out) Source().SystemTime(*out);
}
