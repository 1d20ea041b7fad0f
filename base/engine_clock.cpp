// The engine clock.  See engine_clock.hpp for why the report is built the way it is.
#include "base/engine_clock.hpp"

#include <time.h>
#include <unistd.h>

#include <atomic>

#include "base/exit.hpp"

namespace EngineClock {
namespace {

// The report is written from the signal exit path, so every atomic it reads must load without
// taking a lock.
static_assert(std::atomic<long long>::is_always_lock_free, "the report reads these in a handler");

std::atomic<bool> clock_on{false};
std::atomic<long long> started_ns{0};
std::atomic<long long> totals_ns[kPhases];
std::atomic<long long> open_since_ns[kPhases];  // 0 while the phase is not open

// clock_gettime is async-signal-safe, unlike what the C++ clocks promise.
long long now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  // Folds the two fields into one count; for example, 2 s and 5,000,000 ns give 2,005,000,000 ns.
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Appends text to the buffer as far as it fits.
void append(char* buffer, std::size_t capacity, std::size_t& length, const char* text) {
  while (*text != '\0' && length < capacity) buffer[length++] = *text++;
}

// Appends nanoseconds as seconds with three decimals (rounded down to the millisecond).
void append_seconds(char* buffer, std::size_t capacity, std::size_t& length, long long ns) {
  // The millisecond digits are collected lowest first and padded to at least four, with a point
  // written before the last three. For 1,234,567,890 ns, ms is 1234 and the output is "1.234"; for
  // 5 ms the digits become 5,0,0,0 and the output is "0.005".
  long long ms = ns < 0 ? 0 : ns / 1000000;
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + ms % 10);
    ms /= 10;
  } while (ms > 0 || n < 4);  // at least "0.000"
  for (int i = n - 1; i >= 0; --i) {
    if (i == 2 && length < capacity) buffer[length++] = '.';
    if (length < capacity) buffer[length++] = digits[i];
  }
}

// A phase still open is counted up to now, so a report made mid-phase includes the running span.
long long counted_ns(int phase, long long now) {
  long long total = totals_ns[phase].load();
  long long since = open_since_ns[phase].load();
  return since != 0 ? total + (now - since) : total;
}

void write_report() {
  char line[192];
  Korvath::write_all(STDERR_FILENO, line, format_report(line, sizeof line));
}

}  // namespace

void enable() {
  // Because of exchange, only the first call sets the start and registers the report, so it is
  // written once per exit path.
  if (clock_on.exchange(true)) return;
  started_ns = now_ns();
  Korvath::add_exit_action(write_report);
  Korvath::add_signal_exit_action(write_report);
}

bool enabled() {
  return clock_on.load(std::memory_order_relaxed);
}

Timed::Timed(Phase phase) : phase_(phase), on_(enabled()) {
  // Whether to time is fixed at construction, so a scope opened before enable() adds nothing when
  // it closes.
  if (on_) open_since_ns[static_cast<int>(phase_)] = now_ns();
}

Timed::~Timed() {
  if (!on_) return;
  const int p = static_cast<int>(phase_);
  // Clearing the mark with exchange stops the span from being added twice. A mark already zeroed,
  // for example by reset_for_tests, adds nothing.
  const long long since = open_since_ns[p].exchange(0);
  if (since != 0) totals_ns[p] += now_ns() - since;
}

std::size_t format_report(char* buffer, std::size_t capacity) {
  static const char* const kNames[kPhases] = {"normalization ", "critical pairs ", "orientation "};
  const long long now = now_ns();
  std::size_t length = 0;
  append(buffer, capacity, length, "Engine times: ");
  for (int p = 0; p < kPhases; ++p) {
    append(buffer, capacity, length, kNames[p]);
    append_seconds(buffer, capacity, length, counted_ns(p, now));
    append(buffer, capacity, length, " s, ");
  }
  append(buffer, capacity, length, "total ");
  append_seconds(buffer, capacity, length, now - started_ns.load());
  append(buffer, capacity, length, " s\n");
  return length;
}

long long phase_nanoseconds(Phase phase) {
  // Unlike counted_ns, this leaves out a phase's still-open span.
  return totals_ns[static_cast<int>(phase)].load();
}

void reset_for_tests() {
  for (int p = 0; p < kPhases; ++p) totals_ns[p] = 0, open_since_ns[p] = 0;
  started_ns = now_ns();
}

}  // namespace EngineClock
