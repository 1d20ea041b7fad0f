// Prover processes on their own, with plain shell commands for provers: lines through the
// pipes, the end of the prover's output, and stopping a process group that ignores its input.
#include "termination/process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "base/failure.hpp"
#include "fake_provers.hpp"

namespace {

// The failure message of reading one line, or "(no failure)".
std::string read_failure(Process::ProverHandle& handle, const std::string& what) {
  try {
    Process::read_line(handle, what);
  } catch (const Korvath::Failure& f) {
    return f.message();
  }
  return "(no failure)";
}

// Whether no live (non-zombie) process is left in the process group, waiting up to 10 s.
bool group_gone(pid_t group) {
  for (int i = 0; i < 1000; ++i) {
    bool alive = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string stat = FakeProvers::read_file(entry.path().string() + "/stat");
      const size_t close_paren = stat.rfind(')');
      if (close_paren == std::string::npos) continue;
      std::istringstream fields(stat.substr(close_paren + 2));
      char state = 0;
      long parent = 0, process_group = 0;
      fields >> state >> parent >> process_group;
      if (process_group == group && state != 'Z') alive = true;
    }
    if (!alive) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class ProverProcess : public ::testing::Test {
 protected:
  FakeProvers::Settings settings;
};

TEST_F(ProverProcess, LinesToldComeBackThroughAnEchoingProver) {
  Process::ProverHandle handle = Process::start("cat", "TPA");
  Process::tell(handle, "first");
  Process::tell(handle, "second line");
  EXPECT_EQ(handle.pending, "first\nsecond line\n");
  Process::flush(handle);
  EXPECT_EQ(handle.pending, "");
  EXPECT_EQ(Process::read_line(handle, "the echo"), "first");
  EXPECT_EQ(Process::read_line(handle, "the echo"), "second line");
  Process::close_to_prover(handle);
  EXPECT_EQ(read_failure(handle, "the third line"),
            "TPA (command `cat') ended its output while korvath was reading the third line; is "
            "--cmd right?");
  const pid_t pid = handle.pid;
  Process::stop(handle);
  EXPECT_EQ(handle.pid, -1);
  EXPECT_TRUE(FakeProvers::reaped(pid));
}

TEST_F(ProverProcess, ALastLineEndedByTheEndOfTheOutputCounts) {
  const std::string command = "printf 'one\\ntwo'";
  Process::ProverHandle handle = Process::start(command, "AProVE");
  EXPECT_EQ(Process::read_line(handle, "a line"), "one");
  EXPECT_EQ(Process::read_line(handle, "a line"), "two");
  EXPECT_EQ(read_failure(handle, "the answer"),
            "AProVE (command `" + command +
                "') ended its output while korvath was reading the answer; is --cmd right?");
}

TEST_F(ProverProcess, StopEndsEveryProcessOfTheGroupThatIgnoresTheEndOfItsInput) {
  // The shell runs a background and a foreground sleep, both ignoring SIGTERM and their input:
  // only the kill of the process group after the grace time ends them.
  Process::ProverHandle handle =
      Process::start("trap '' TERM; sleep 30 & sleep 30; wait", "AProVE");
  const pid_t pid = handle.pid;
  Process::stop(handle);
  EXPECT_TRUE(FakeProvers::reaped(pid));
  EXPECT_TRUE(group_gone(pid));
}

TEST_F(ProverProcess, AMovedHandleOwnsTheProcessAndStopsItWhenDestroyed) {
  pid_t pid = -1;
  {
    Process::ProverHandle first = Process::start("cat", "AProVE");
    pid = first.pid;
    Process::ProverHandle second = std::move(first);
    EXPECT_EQ(first.pid, -1);
    EXPECT_EQ(first.to_prover, -1);
    EXPECT_EQ(second.pid, pid);
  }
  EXPECT_TRUE(FakeProvers::reaped(pid));
}

}  // namespace
