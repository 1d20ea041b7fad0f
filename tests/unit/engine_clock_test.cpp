/*
 * Checks the engine clock that times a run's phases: each Timed scope adds the time it was open to
 * one phase, phase_nanoseconds gives a phase's closed total, and format_report writes one line
 * with normalization, critical pairs, orientation and total seconds into a caller's buffer. The
 * fixture enables and resets the clock before each test, so every test starts from zero. The
 * helpers turn the buffer into a string and read one phase's seconds back out of it.
 */
#include "base/engine_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using EngineClock::Phase;

// The length that format_report returns bounds the string, so the buffer needs no terminating
// zero.
std::string report() {
  char line[192];
  return std::string(line, EngineClock::format_report(line, sizeof line));
}

// The seconds that the report gives for a phase ("normalization", "critical pairs", ...), or -1
// when the line does not give them as digits, a point and three decimals.
double reported_seconds(const std::string& line, const std::string& phase) {
  const std::size_t at = line.find(phase + " ");
  if (at == std::string::npos) return -1;
  const std::size_t from = at + phase.size() + 1, point = line.find('.', from);
  const std::size_t end = line.find(" s", from);
  // Only digits, a point and exactly three decimals before " s" pass: for "0.040 s" the point sits
  // at from + 1 and " s" at from + 5, which is point + 4; a leading point or another number of
  // decimals gives -1.
  if (point == std::string::npos || end != point + 4 || point == from) return -1;
  for (std::size_t i = from; i < end; ++i)
    if (i != point && (line[i] < '0' || line[i] > '9')) return -1;
  return std::stod(line.substr(from, end - from));
}

void pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class EngineClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineClock::enable();
    EngineClock::reset_for_tests();
  }
};

TEST_F(EngineClockTest, ReportsEveryPhaseAndTheTotalInOneLine) {
  const std::string line = report();
  const std::string zeros =
      "Engine times: normalization 0.000 s, critical pairs 0.000 s, orientation 0.000 s, total ";
  EXPECT_EQ(line.substr(0, zeros.size()), zeros);
  EXPECT_GE(reported_seconds(line, "total"), 0.0) << line;
  EXPECT_EQ(line.substr(line.size() - 3), " s\n");
}

TEST_F(EngineClockTest, TimedScopesAddUpPerPhase) {
  {
    EngineClock::Timed timed(Phase::critical_pairs);
    pause(20);
  }
  {
    EngineClock::Timed timed(Phase::critical_pairs);
    pause(20);
  }
  {
    EngineClock::Timed timed(Phase::orientation);
    pause(5);
  }
  EXPECT_GE(EngineClock::phase_nanoseconds(Phase::critical_pairs), 40'000'000);
  EXPECT_EQ(EngineClock::phase_nanoseconds(Phase::normalization), 0);
  const std::string line = report();
  EXPECT_GE(reported_seconds(line, "critical pairs"), 0.040);
  // The total also holds the 5 ms of orientation, so it must exceed the critical pairs by at least
  // that much.
  EXPECT_GE(reported_seconds(line, "total"), reported_seconds(line, "critical pairs") + 0.005);
}

// A run that times out ends inside a phase: the report counts it up to that moment.
TEST_F(EngineClockTest, APhaseStillOpenCountsUpToTheReport) {
  EngineClock::Timed timed(Phase::orientation);
  pause(30);
  EXPECT_GE(reported_seconds(report(), "orientation"), 0.030);
  // phase_nanoseconds counts closed scopes only, while the report also adds the time of the scope
  // still open.
  EXPECT_EQ(EngineClock::phase_nanoseconds(Phase::orientation), 0);  // not closed yet
}

TEST_F(EngineClockTest, ALineTooLongForTheBufferIsCutToFit) {
  char small[20];
  EXPECT_EQ(EngineClock::format_report(small, sizeof small), sizeof small);
  EXPECT_EQ(std::string(small, sizeof small), "Engine times: normal");
}

}  // namespace
