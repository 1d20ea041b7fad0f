// The time budget of one question.
//
// Every search loop calls Deadline::check at its natural step (one narrowing step, one SAT call,
// one dependency-pair processor) and the SAT solver polls Deadline::expired through its terminate
// callback, so the budget holds without killing anything: when it runs out, check throws TimeUp,
// which unwinds to the strategy and becomes the protocol's time-out answer.
//
// A technique runs under a share of the budget (share): at most that fraction of the whole
// budget in CPU time of the calling thread from now, and never past the question's own
// wall-clock deadline. Shares count CPU time so that the effort spent on a technique, and with
// it the answer, does not depend on how busy the machine is; the budget itself is wall-clock
// time, because that is what korvath waits for. When a share runs out, only that technique
// gives up.
//
// Not every piece of work is a search loop: building dependency pairs, capping terms or
// rewriting can take long on terms thousands of levels deep. The deadline of the technique
// running on a thread is therefore also made the thread's active deadline (DeadlineScope), and
// the term bank polls it whenever it is asked for a term, so any long piece of term work ends
// with TimeUp as well.
#pragma once

#include <time.h>

#include <chrono>
#include <limits>

namespace Termination {

struct TimeUp {};

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  // Returns: a deadline budget_ms milliseconds from now.
  explicit Deadline(long budget_ms)
      : end_(Clock::now() + std::chrono::milliseconds(budget_ms)), budget_ms_(budget_ms) {}

  bool expired() const {
    Clock::time_point now = Clock::now();
    if (now >= end_) return true;
    if (cpu_end_ns_ == 0) return false;
    // Reading the thread's CPU clock is a system call (microseconds on a virtual machine), and
    // the searches poll often. A thread's CPU time grows no faster than the wall clock, so the
    // CPU clock is read only once the wall-clock time since its last reading could have used up
    // the share.
    long long wall_ns = nanoseconds(now);
    if (cpu_seen_ns_ + (wall_ns - wall_seen_ns_) < cpu_end_ns_) return false;
    cpu_seen_ns_ = thread_cpu_ns();
    wall_seen_ns_ = wall_ns;
    return cpu_seen_ns_ >= cpu_end_ns_;
  }
  // Throws: TimeUp once the deadline has passed.
  void check() const {
    if (expired()) throw TimeUp{};
  }
  // Returns: this deadline, further limited to fraction * budget of CPU time from now.
  Deadline share(double fraction) const {
    Deadline d(*this);
    d.cpu_seen_ns_ = thread_cpu_ns();
    d.wall_seen_ns_ = nanoseconds(Clock::now());
    long long end = d.cpu_seen_ns_ + static_cast<long long>(budget_ms_ * 1e6 * fraction);
    if (d.cpu_end_ns_ == 0 || end < d.cpu_end_ns_) d.cpu_end_ns_ = end;
    return d;
  }

  // Returns: the whole budget the deadline was made with, in milliseconds.
  long budget_ms() const { return budget_ms_; }

  // Returns: the CPU time of the calling thread left under this deadline's share, in
  // nanoseconds (the largest number when it has no share).
  long long cpu_left_ns() const {
    return cpu_end_ns_ == 0 ? std::numeric_limits<long long>::max() : cpu_end_ns_ - thread_cpu_ns();
  }

  // Returns: the CPU time used by the calling thread, in nanoseconds.
  static long long thread_cpu_ns() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
  }

 private:
  static long long nanoseconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  }

  Clock::time_point end_;
  long budget_ms_;
  long long cpu_end_ns_ = 0;  // 0: no CPU limit
  // The last reading of the thread's CPU clock and the wall-clock time it was taken at.
  mutable long long cpu_seen_ns_ = 0;
  mutable long long wall_seen_ns_ = 0;
};

// Makes a deadline the active one of the calling thread for the scope's lifetime.
class DeadlineScope {
 public:
  // Needs: deadline outlives the scope.
  explicit DeadlineScope(const Deadline& deadline) : previous_(active_) { active_ = &deadline; }
  ~DeadlineScope() { active_ = previous_; }
  DeadlineScope(const DeadlineScope&) = delete;
  DeadlineScope& operator=(const DeadlineScope&) = delete;

  // Throws: TimeUp when the active deadline has passed (looked at every few hundred calls).
  static void poll() {
    if (active_ != nullptr && ++polls_ % kPollInterval == 0) active_->check();
  }

 private:
  static constexpr unsigned kPollInterval = 512;
  static inline thread_local const Deadline* active_ = nullptr;
  static inline thread_local unsigned polls_ = 0;
  const Deadline* previous_;
};

// Returns: the wall-clock milliseconds since start, for the trace, the statistics and the answers.
inline double milliseconds_since(Deadline::Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Deadline::Clock::now() - start).count();
}

}  // namespace Termination
