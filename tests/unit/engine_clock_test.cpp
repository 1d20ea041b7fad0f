#include "base/engine_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

namespace {

using EngineClock::Phase;

std::string report() {
  char line[192];
  return std::string(line, EngineClock::format_report(line, sizeof line));
}

// The seconds that the report gives for a phase ("normalization", "critical pairs", ...).
double reported_seconds(const std::string& line, const std::string& phase) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(line, m, std::regex(phase + " ([0-9]+\\.[0-9]{3}) s"))) << line;
  return m.empty() ? -1 : std::stod(m[1]);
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
  EXPECT_TRUE(std::regex_match(line, std::regex("Engine times: normalization 0\\.000 s, critical "
                                                "pairs 0\\.000 s, orientation 0\\.000 s, total "
                                                "[0-9]+\\.[0-9]{3} s\n")))
      << line;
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
  EXPECT_GE(reported_seconds(line, "total"), reported_seconds(line, "critical pairs") + 0.005);
}

// A run that times out ends inside a phase: the report counts it up to that moment.
TEST_F(EngineClockTest, APhaseStillOpenCountsUpToTheReport) {
  EngineClock::Timed timed(Phase::orientation);
  pause(30);
  EXPECT_GE(reported_seconds(report(), "orientation"), 0.030);
  EXPECT_EQ(EngineClock::phase_nanoseconds(Phase::orientation), 0);  // not closed yet
}

TEST_F(EngineClockTest, ALineTooLongForTheBufferIsCutToFit) {
  char small[20];
  EXPECT_EQ(EngineClock::format_report(small, sizeof small), sizeof small);
  EXPECT_EQ(std::string(small, sizeof small), "Engine times: normal");
}

}  // namespace
