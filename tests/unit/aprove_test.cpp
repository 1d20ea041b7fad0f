// The AProVE client against the fake provers of tests/fakes: the bytes of a question, process
// reuse and restart, the verdict table, and provers that misbehave.
#include "termination/aprove.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "base/exit.hpp"
#include "base/failure.hpp"
#include "child_process.hpp"
#include "fake_provers.hpp"
#include "termination/checker.hpp"

namespace {

using FakeProvers::fake_prover;
using FakeProvers::misbehaving;
using FakeProvers::read_file;
using Status::CheckerStatus;

// Each test gets its own fixture with fresh members. Aprove::get_handle keeps one process in
// Aprove::aprove_process and hands it back while the command text stays the same. Tests that reach
// a process through get_handle again therefore see the same one until Aprove::shutdown clears it.
class AproveClient : public ::testing::Test {
 protected:
  // One question (x -> ... a one-rule set) through the client, returning the verdict.
  CheckerStatus ask_once(Process::ProverHandle& handle) {
    // tell only queues text: before ask, handle.pending holds both strings, each ended by a line
    // feed. ask then sends the block and adds a line holding only "." (see the log checked below).
    Process::tell(handle, "(VAR X0)", trace);
    Process::tell(handle, "(RULES \nf(X0) -> X0)", trace);
    // The verdict comes from the first answer line; the second answer line is stored in summary.
    return Aprove::ask(handle, summary);
  }

  // The failure message of one question with the given command.
  std::string failure_of(const std::string& command) {
    // Starting the handle and asking are both inside the try, so a Korvath::Failure from either
    // step comes back as its message. Any other exception still fails the test.
    try {
      ask_once(Aprove::get_handle(command, trace));
    } catch (const Korvath::Failure& f) {
      return f.message();
    }
    // A question that succeeds yields this text, which no expected message equals, so the mismatch
    // shows plainly.
    return "(no failure)";
  }

  // Declared first among the members, so it is constructed before dir and destroyed after it.
  FakeProvers::Settings settings;
  // Passed to every get_handle and tell. Trace lines appear only when this is true and
  // Debug::verbosity is at trace.
  bool trace = false;   // --debug-checker
  std::string summary;  // the second line of the latest answer
  // A new directory for each test, removed when the test ends, so log and starts files never meet
  // those of another test.
  const TestSupport::ScratchDirectory dir{"fake_provers"};
};

TEST_F(AproveClient, SendsTheQuestionAsOneBlockEndedByAPeriodLine) {
  const std::string log = dir.file("log");
  // The log records every byte the fake prover read, including the closing "." line that ask adds.
  Process::ProverHandle& handle = Aprove::get_handle(fake_prover("--log " + log), trace);
  Process::tell(handle, "(VAR X0)", trace);
  Process::tell(handle, "(RULES \nf(X0,e) -> X0\ng(a) -> b)", trace);
  EXPECT_EQ(handle.pending, "(VAR X0)\n(RULES \nf(X0,e) -> X0\ng(a) -> b)\n");
  EXPECT_EQ(Aprove::ask(handle, summary), CheckerStatus::YES);
  EXPECT_EQ(read_file(log), "(VAR X0)\n(RULES \nf(X0,e) -> X0\ng(a) -> b)\n.\n");
}

TEST_F(AproveClient, ReusesOneProcessWhileTheCommandStaysTheSame) {
  const std::string log = dir.file("log"), starts = dir.file("starts");
  const std::string command = fake_prover("--log " + log + " --starts " + starts);
  // The trace flag and the debug level are both raised so that the start line and each told text
  // reach standard error.
  trace = true;
  Debug::verbosity = Debug::Level::trace;
  // Standard error is collected from here on; text() returns what has been collected.
  FakeProvers::StderrCapture capture;
  Process::ProverHandle& first = Aprove::get_handle(command, trace);
  EXPECT_EQ(ask_once(first), CheckerStatus::YES);
  Process::ProverHandle& second = Aprove::get_handle(command, trace);
  // The same address shows that the second call returned the stored handle rather than a new one.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(ask_once(second), CheckerStatus::YES);
  EXPECT_EQ(capture.text(),
            "Starting AProVE (" + command +
                ") ...\n(VAR X0)\n(RULES \nf(X0) -> X0)\n(VAR X0)\n(RULES \nf(X0) -> "
                "X0)\n");
  // The starts file gets one pid for each prover start, so one entry means a single process
  // answered both questions.
  EXPECT_EQ(FakeProvers::started_pids(starts).size(), 1u);
  EXPECT_EQ(read_file(log),
            "(VAR X0)\n(RULES \nf(X0) -> X0)\n.\n(VAR X0)\n(RULES \nf(X0) -> X0)\n.\n");
}

TEST_F(AproveClient, RestartsWhenTheCommandTextChangesEvenOnlyInSpacing) {
  const std::string starts = dir.file("starts");
  const std::string command = fake_prover("--starts " + starts);
  EXPECT_EQ(ask_once(Aprove::get_handle(command, trace)), CheckerStatus::YES);
  // The pid is read now, because the next get_handle replaces the stored process.
  const pid_t old_pid = Aprove::aprove_process->handle.pid;
  trace = true;
  Debug::verbosity = Debug::Level::trace;
  FakeProvers::StderrCapture capture;
  // A single trailing space makes the command text differ, and that alone is enough to restart.
  EXPECT_EQ(ask_once(Aprove::get_handle(command + " ", trace)), CheckerStatus::YES);
  EXPECT_EQ(capture.text(),
            "Restarting AProVE (" + command + " ) ...\n(VAR X0)\n(RULES \nf(X0) -> X0)\n");
  EXPECT_TRUE(FakeProvers::reaped(old_pid));
  // The stored command is the new text, trailing space included.
  EXPECT_EQ(Aprove::aprove_process->command, command + " ");
  EXPECT_EQ(FakeProvers::started_pids(starts).size(), 2u);
}

// Even at trace verbosity, trace = false leaves standard error empty for both the start and the
// told text.
TEST_F(AproveClient, StartsNothingAndEmitsNothingWithoutDebugChecker) {
  Debug::verbosity = Debug::Level::trace;
  trace = false;
  FakeProvers::StderrCapture capture;
  EXPECT_EQ(ask_once(Aprove::get_handle(fake_prover(""), trace)), CheckerStatus::YES);
  EXPECT_EQ(capture.text(), "");
}

struct VerdictCase {
  // This is a shell word, so the quoted 'timed out' reaches the fake as the two words timed out.
  const char* answer;  // as the shell passes it to the fake
  CheckerStatus status;
};

// Reuses every AproveClient member; each table row gets its own fixture and scratch directory.
class AproveVerdicts : public AproveClient, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(AproveVerdicts, MapsTheFirstAnswerLine) {
  EXPECT_EQ(ask_once(Aprove::get_handle(fake_prover(std::string("--default ") + GetParam().answer),
                                        trace)),
            GetParam().status);
}

// Upper- and lower-case spellings are both accepted. MAYBE, TIMEOUT, maybe and timed out all map
// to UNKNOWN; near spellings such as True or timeout are rejected (next test).
INSTANTIATE_TEST_SUITE_P(Table, AproveVerdicts,
                         ::testing::Values(VerdictCase{"YES", CheckerStatus::YES},
                                           VerdictCase{"NO", CheckerStatus::NO},
                                           VerdictCase{"MAYBE", CheckerStatus::UNKNOWN},
                                           VerdictCase{"TIMEOUT", CheckerStatus::UNKNOWN},
                                           VerdictCase{"true", CheckerStatus::YES},
                                           VerdictCase{"false", CheckerStatus::NO},
                                           VerdictCase{"maybe", CheckerStatus::UNKNOWN},
                                           VerdictCase{"'timed out'", CheckerStatus::UNKNOWN}));

TEST_F(AproveClient, AnyOtherFirstLineFailsAndKeepsTheProverRunning) {
  const std::string table = dir.file("table");
  // The table's answer ends in a carriage return. The client keeps it in the reported line, so
  // "maybe\r" is not read as maybe.
  FakeProvers::write_file(table, "= maybe\r\nf(X0) -> X0\n");
  const struct {
    std::string command, line;
  } cases[] = {
      {fake_prover("--default True"), "True"},
      {fake_prover("--default 'true '"), "true "},
      {fake_prover("--default timeout"), "timeout"},
      {fake_prover("--table " + table), "maybe\r"},
      {misbehaving("--mode garbage"), "I am not a prover"},
  };
  for (const auto& c : cases) {
    // The failure quotes the first line exactly as received, trailing space or carriage return
    // included.
    EXPECT_EQ(failure_of(c.command), "Error communicating with AProVE: responded with " + c.line);
    ASSERT_TRUE(Aprove::aprove_process.has_value());
    const pid_t pid = Aprove::aprove_process->handle.pid;
    // Signal 0 sends nothing. A return of 0 shows the process still exists after the failed
    // question.
    EXPECT_EQ(kill(pid, 0), 0) << c.command;
    // Shutting down inside the loop lets each case check the reaping and the empty aprove_process
    // on its own.
    Aprove::shutdown();
    EXPECT_TRUE(FakeProvers::reaped(pid));
    EXPECT_FALSE(Aprove::aprove_process.has_value());
  }
}

TEST_F(AproveClient, AProverThatExitedBeforeReadingIsABrokenPipeNamingTheCommand) {
  const std::string command = misbehaving("--mode exit-before-reading");
  Process::ProverHandle& handle = Aprove::get_handle(command, trace);
  // The fake exits before anything is written. failure_of uses the same command, so it gets this
  // dead handle back, and its write meets a closed pipe.
  FakeProvers::wait_until_exited(handle.pid);
  EXPECT_EQ(failure_of(command),
            "The termination prover `" + command +
                "' could not be run or stopped reading (write failed: Broken pipe); give its "
                "command with --cmd");
}

TEST_F(AproveClient, AProverThatEndsItsOutputBeforeAnsweringIsAnEndOfFileFailure) {
  const std::string command = misbehaving("--mode exit-after-reading");
  // The fake reads the question and exits, so end of file arrives while the first answer line is
  // awaited.
  EXPECT_EQ(failure_of(command), "AProVE (command `" + command +
                                     "') ended its output while korvath was reading the first "
                                     "answer line; is --cmd right?");
}

TEST_F(AproveClient, AnAnswerCutShortAfterTheFirstLineIsAnEndOfFileFailure) {
  // Reads the question, answers one line instead of three and exits.
  const std::string command = "head -n 3 >/dev/null; printf 'true\\n'";
  // "true" is a valid first line, so the end of file is reported against the second line.
  EXPECT_EQ(failure_of(command), "AProVE (command `" + command +
                                     "') ended its output while korvath was reading the second "
                                     "answer line; is --cmd right?");
}

TEST_F(AproveClient, ACommandThatCannotBeRunFailsWithoutHanging) {
  // The shell's complaint about the missing program goes into this capture and is then dropped.
  FakeProvers::StderrCapture capture;  // the shell's complaint
  const std::string message = failure_of("/nonexistent/aprove");
  capture.text();
  // The test only needs the message to name the command and point to --cmd; that this returns at
  // all shows no hang.
  EXPECT_TRUE(message.find("/nonexistent/aprove") != std::string::npos) << message;
  EXPECT_TRUE(message.find("--cmd") != std::string::npos) << message;
}

TEST_F(AproveClient, ReadsAnswersWrittenInPiecesOrWithoutAFinalLineFeed) {
  // pieces sends the answer in several writes; no-final-lf leaves the last line without a line
  // feed. Both still give a verdict.
  EXPECT_EQ(ask_once(Aprove::get_handle(misbehaving("--mode pieces"), trace)), CheckerStatus::YES);
  EXPECT_EQ(ask_once(Aprove::get_handle(misbehaving("--mode pieces --answer false"), trace)),
            CheckerStatus::NO);
  EXPECT_EQ(ask_once(Aprove::get_handle(misbehaving("--mode no-final-lf --answer maybe"), trace)),
            CheckerStatus::UNKNOWN);
}

TEST_F(AproveClient, AProverFloodingItsStandardErrorStillAnswers) {
  FakeProvers::StderrCapture capture;
  EXPECT_EQ(ask_once(Aprove::get_handle(misbehaving("--mode flood-stderr"), trace)),
            CheckerStatus::YES);
  // Shut down before reading the capture, so the flood is over by the time its size is checked.
  Aprove::shutdown();
  // More than a million bytes shows the flood really happened while the answer still came through.
  EXPECT_GT(capture.text().size(), 1000000u);
}

TEST_F(AproveClient, ShutdownEndsProversThatIgnoreTheEndOfTheirInput) {
  for (const char* mode : {"never-answers", "slow-exit"}) {
    const std::string starts = dir.file(std::string("starts-") + mode);
    Process::ProverHandle& handle = Aprove::get_handle(
        misbehaving(std::string("--mode ") + mode + " --starts " + starts), trace);
    // slow-exit is asked once before shutdown; never-answers is never asked.
    if (std::string(mode) == "slow-exit") {
      EXPECT_EQ(ask_once(handle), CheckerStatus::YES);
    }
    while (FakeProvers::started_pids(starts).empty()) usleep(10000);
    // handle.pid is the shell that runs the command. The prover's own pid comes from the starts
    // file, and shutdown must end both.
    const pid_t shell = handle.pid, prover = FakeProvers::started_pids(starts)[0];
    Aprove::shutdown();
    EXPECT_TRUE(FakeProvers::reaped(shell)) << mode;
    EXPECT_TRUE(FakeProvers::process_gone(prover)) << mode;
  }
}

TEST_F(AproveClient, ShutdownWithoutAProverDoesNothing) {
  // Shutting down with no process is harmless, and so is a second call.
  Aprove::shutdown();
  Aprove::shutdown();
  EXPECT_FALSE(Aprove::aprove_process.has_value());
}

// Runs body in a child process and returns the child's wait status; the prover pid the body
// reports is stored in prover.
template <class Body>
int in_child(Body body, pid_t& prover) {
  // The child's body writes the prover pid as the raw bytes of a pid_t. prover stays -1 unless
  // exactly that many bytes arrived, and a size mismatch is also reported as a test failure.
  const ChildProcess::Ending ending = ChildProcess::run(body);
  prover = -1;
  EXPECT_EQ(ending.report.size(), sizeof prover);
  if (ending.report.size() == sizeof prover)
    std::memcpy(&prover, ending.report.data(), sizeof prover);
  return ending.wait_status;
}

// In a child: start a prover that ignores the end of its input, report its pid, then leave.
template <class Leave>
void start_stubborn_prover_then(int report_fd, const std::string& starts, Leave leave) {
  // Set up in the child so that SIGTERM and exit_program run the program's own handlers there.
  Checker::initialize();
  Korvath::install_termination_signal_handlers();
  Aprove::get_handle(misbehaving("--mode never-answers --starts " + starts));
  while (FakeProvers::started_pids(starts).empty()) usleep(10000);
  const pid_t prover = FakeProvers::started_pids(starts)[0];
  // A short write ends the child with 98, which the parent sees as a report of the wrong size.
  if (write(report_fd, &prover, sizeof prover) != sizeof prover) _exit(98);
  // leave must end the process; if it returns, ChildProcess::run ends the child with status 99.
  leave();
}

TEST_F(AproveClient, ATerminationSignalStopsTheProverBeforeTheRunEnds) {
  const std::string starts = dir.file("starts");
  pid_t prover = -1;
  const int status = in_child(
      [&](int fd) { start_stubborn_prover_then(fd, starts, [] { raise(SIGTERM); }); }, prover);
  ASSERT_TRUE(WIFEXITED(status));
  // The handler turns the signal into a normal exit with 128 + SIGTERM (143 where SIGTERM is 15),
  // which is why WIFEXITED holds.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_TRUE(FakeProvers::process_gone(prover));
}

TEST_F(AproveClient, TheNormalExitStopsTheProver) {
  const std::string starts = dir.file("starts");
  pid_t prover = -1;
  const int status = in_child(
      [&](int fd) { start_stubborn_prover_then(fd, starts, [] { Korvath::exit_program(0); }); },
      prover);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // exit_program(0) exits with 0 and still stops the stubborn prover.
  EXPECT_TRUE(FakeProvers::process_gone(prover));
}

}  // namespace
