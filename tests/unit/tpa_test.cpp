// The TPA client against the fake provers: one process per question, the bytes of a question,
// the verdict table, and the process left behind only by a failed question.
#include "termination/tpa.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "base/failure.hpp"
#include "fake_provers.hpp"

namespace {

using FakeProvers::fake_prover;
using FakeProvers::misbehaving;
using FakeProvers::read_file;
using Status::CheckerStatus;

// get_handle gives a process for the command, tell sends the two question lines, and ask reads the
// verdict and stores the answer's second line in summary. failure_of turns a thrown
// Korvath::Failure into its message so that tests compare failure text directly.
class TpaClient : public ::testing::Test {
 protected:
  CheckerStatus ask_once(const std::string& command) {
    Process::ProverHandle& handle = Tpa::get_handle(command, trace);
    Process::tell(handle, "(VAR X0)", trace);
    Process::tell(handle, "(RULES \nf(X0) -> X0)", trace);
    return Tpa::ask(handle, summary);
  }

  std::string failure_of(const std::string& command) {
    try {
      ask_once(command);
    } catch (const Korvath::Failure& f) {
      return f.message();
    }
    return "(no failure)";
  }

  FakeProvers::Settings settings;
  bool trace = false;   // --debug-checker
  std::string summary;  // the second line of the latest answer
  // This is the scratch directory where the fake provers write their log and start files.
  const TestSupport::ScratchDirectory dir{"fake_provers"};
};

// The log holds exactly what the prover read: each told line with its line feed, then one empty
// line.
TEST_F(TpaClient, SendsTheQuestionThenAnEmptyLineAndTheEndOfInput) {
  const std::string log = dir.file("log");
  EXPECT_EQ(ask_once(fake_prover("--tpa --log " + log)), CheckerStatus::YES);
  EXPECT_EQ(read_file(log), "(VAR X0)\n(RULES \nf(X0) -> X0)\n\n");
}

// Two questions in a row get two different shell pids, and after each ask tpa_process is cleared
// and the shell is reaped. With tracing on, each start is announced on stderr followed by the
// question text. The starts file lists the two prover pids, which must both be gone too.
TEST_F(TpaClient, EveryQuestionStartsAndEndsItsOwnProcess) {
  const std::string starts = dir.file("starts");
  const std::string command = fake_prover("--tpa --starts " + starts);
  trace = true;
  Debug::verbosity = Debug::Level::trace;
  FakeProvers::StderrCapture capture;
  std::vector<pid_t> shells;
  for (int i = 0; i < 2; ++i) {
    Process::ProverHandle& handle = Tpa::get_handle(command, trace);
    shells.push_back(handle.pid);
    Process::tell(handle, "(VAR X0)", trace);
    Process::tell(handle, "(RULES \nf(X0) -> X0)", trace);
    EXPECT_EQ(Tpa::ask(handle, summary), CheckerStatus::YES);
    EXPECT_FALSE(Tpa::tpa_process.has_value());
    EXPECT_TRUE(FakeProvers::reaped(shells.back()));
  }
  const std::string question = "(VAR X0)\n(RULES \nf(X0) -> X0)\n";
  EXPECT_EQ(capture.text(), "Starting TPA (" + command + ") ...\n" + question + "Starting TPA (" +
                                command + ") ...\n" + question);
  EXPECT_NE(shells[0], shells[1]);
  const std::vector<pid_t> provers = FakeProvers::started_pids(starts);
  ASSERT_EQ(provers.size(), 2u);
  for (pid_t pid : provers) EXPECT_TRUE(FakeProvers::process_gone(pid));
}

// The answer line the fake prover prints, and the status ask must map it to.
struct VerdictCase {
  const char* answer;
  CheckerStatus status;
};

class TpaVerdicts : public TpaClient, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(TpaVerdicts, MapsTheAnswerLine) {
  EXPECT_EQ(ask_once(fake_prover(std::string("--tpa --default ") + GetParam().answer)),
            GetParam().status);
}

// Only YES and NO are decisive; MAYBE and TIMEOUT both map to UNKNOWN.
INSTANTIATE_TEST_SUITE_P(Table, TpaVerdicts,
                         ::testing::Values(VerdictCase{"YES", CheckerStatus::YES},
                                           VerdictCase{"NO", CheckerStatus::NO},
                                           VerdictCase{"MAYBE", CheckerStatus::UNKNOWN},
                                           VerdictCase{"TIMEOUT", CheckerStatus::UNKNOWN}));

// Answers differing from the table in case, trailing space or wording must fail. Quoted answers
// are passed with their quotes, and line drops the first and last character, so "'YES '" is
// expected as "YES ". The failed process stays in tpa_process until shutdown clears it and reaps
// its pid.
TEST_F(TpaClient, AnyOtherLineFailsAndLeavesTheProcessRecordedUntilShutdown) {
  for (const char* answer : {"yes", "'YES '", "true", "'timed out'"}) {
    const std::string line =
        answer[0] == '\'' ? std::string(answer + 1, std::strlen(answer) - 2) : std::string(answer);
    EXPECT_EQ(failure_of(fake_prover(std::string("--tpa --default ") + answer)),
              "Error communicating with TPA: responded with " + line);
    ASSERT_TRUE(Tpa::tpa_process.has_value());
    const pid_t pid = Tpa::tpa_process->pid;
    Tpa::shutdown();
    EXPECT_FALSE(Tpa::tpa_process.has_value());
    EXPECT_TRUE(FakeProvers::reaped(pid));
  }
}

// The process of a failed question stays recorded, and the next question still answers YES and
// leaves the old pid reaped.
TEST_F(TpaClient, ANewQuestionAfterAFailedOneStopsTheOldProcess) {
  EXPECT_EQ(failure_of(misbehaving("--tpa --mode garbage")),
            "Error communicating with TPA: responded with I am not a prover");
  const pid_t old_pid = Tpa::tpa_process->pid;
  EXPECT_EQ(ask_once(fake_prover("--tpa")), CheckerStatus::YES);
  EXPECT_TRUE(FakeProvers::reaped(old_pid));
}

// A prover that reads the question but closes its output before an answer line yields an
// end-of-file failure naming the command.
TEST_F(TpaClient, AProverThatEndsItsOutputBeforeAnsweringIsAnEndOfFileFailure) {
  const std::string command = misbehaving("--tpa --mode exit-after-reading");
  EXPECT_EQ(failure_of(command), "TPA (command `" + command +
                                     "') ended its output while korvath was reading the answer "
                                     "line; is --cmd right?");
}

// Waiting until the prover has exited makes the writes meet a closed pipe. tell does not throw
// here; the broken pipe surfaces as the failure thrown from ask.
TEST_F(TpaClient, AProverThatExitedBeforeReadingIsABrokenPipe) {
  const std::string command = misbehaving("--tpa --mode exit-before-reading");
  Process::ProverHandle& handle = Tpa::get_handle(command, trace);
  FakeProvers::wait_until_exited(handle.pid);
  Process::tell(handle, "(VAR X0)", trace);
  try {
    Tpa::ask(handle, summary);
    FAIL() << "no failure";
  } catch (const Korvath::Failure& f) {
    EXPECT_EQ(f.message(), "The termination prover `" + command +
                               "' could not be run or stopped reading (write failed: Broken "
                               "pipe); give its command with --cmd");
  }
}

// An answer split over several writes, or lacking a final line feed, is still read as one line.
TEST_F(TpaClient, ReadsAnAnswerWrittenInPiecesOrWithoutALineFeed) {
  EXPECT_EQ(ask_once(misbehaving("--tpa --mode pieces --answer MAYBE")), CheckerStatus::UNKNOWN);
  EXPECT_EQ(ask_once(misbehaving("--tpa --mode no-final-lf --answer NO")), CheckerStatus::NO);
}

// A prover still running after its answer is gone once ask returns, and tpa_process is cleared.
TEST_F(TpaClient, AProverThatDoesNotExitAfterAnsweringIsStoppedAnyway) {
  const std::string starts = dir.file("starts");
  EXPECT_EQ(ask_once(misbehaving("--tpa --mode slow-exit --starts " + starts)), CheckerStatus::YES);
  EXPECT_FALSE(Tpa::tpa_process.has_value());
  EXPECT_TRUE(FakeProvers::process_gone(FakeProvers::started_pids(starts).at(0)));
}

}  // namespace
