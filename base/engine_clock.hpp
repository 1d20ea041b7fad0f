// Where the completion engine's time goes: an opt-in report (--engine-times) of the wall-clock
// time spent normalizing, computing critical pairs and orienting equations (which includes
// waiting for the termination prover), and of the whole run.
//
// The report is written to standard error when the run ends, by either exit path: a run that
// times out is the one whose time most needs explaining, and it ends inside a signal handler.
// So the totals are lock-free atomics, the report is formatted without allocating, and a phase
// still open when the run ends is counted up to that moment.  Phases do not nest; the engine
// opens one at a time.  When the report is off, a timed scope costs one test of a flag.
#pragma once

#include <cstddef>

namespace EngineClock {

enum class Phase { normalization = 0, critical_pairs = 1, orientation = 2 };
constexpr int kPhases = 3;

// Changes: turns the clock on (its total starts now) and registers the report with both exit
// paths.  A second call does nothing.
void enable();
bool enabled();

// Adds the wall-clock time of its lifetime to phase, when the clock is on.
class Timed {
 public:
  explicit Timed(Phase phase);
  ~Timed();
  Timed(const Timed&) = delete;
  Timed& operator=(const Timed&) = delete;

 private:
  Phase phase_;
  bool on_;
};

// Needs: buffer of capacity bytes (at least 160 for a full line).  Changes: buffer, with the
// report line and its line feed, cut to fit.  Returns: its length.  Async-signal-safe.
// The line: "Engine times: normalization N s, critical pairs N s, orientation N s, total N s",
// each N with three decimals.
std::size_t format_report(char* buffer, std::size_t capacity);

// For tests: the nanoseconds counted so far in phase, and a reset of all totals.
long long phase_nanoseconds(Phase phase);
void reset_for_tests();

}  // namespace EngineClock
