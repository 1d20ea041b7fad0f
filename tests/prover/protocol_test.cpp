// The three protocols, in process (streams) and end to end (the built binary over pipes).
#include "protocol.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "options.hpp"
#include "tests/scratch_directory.hpp"

namespace Termination {
namespace {

// Expected to terminate: "true" in the persistent protocol and "YES" in the one-shot protocol.
constexpr const char* kTerminating = "(VAR X0 Y0)\n(RULES \nf(X0,e) -> X0\ng(a) -> b)\n";
// f(X0) rewrites to a term that contains f(X0) again, so it loops: "false" in the persistent
// protocol and "NO" in the one-shot protocol.
constexpr const char* kLooping = "(VAR X0)\n(RULES \nf(X0) -> f(f(X0)))\n";

// Splits on newlines and drops them; a final newline adds no empty line, and a last line without a
// newline is still kept.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Each question ends with a line holding only "."; every answer takes three lines, with the
// verdict first and a number third, so three questions give 9 lines.
TEST(Protocol, PersistentAnswersThreeLinesPerQuestion) {
  std::istringstream in(std::string(kTerminating) + ".\n" + kLooping + ".\n" +
                        "(VAR )\n(RULES \na -> b)\n.\n");
  std::ostringstream out, err;
  EXPECT_EQ(run_persistent(in, out, err, Options{}), 0);
  auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "true");
  EXPECT_EQ(lines[3], "false");
  EXPECT_EQ(lines[6], "true");
  for (int i : {2, 5, 8}) EXPECT_NO_THROW(std::stod(lines[i])) << lines[i];
  EXPECT_TRUE(err.str().empty());
}

// The second question is cut off mid-rule, so it is dropped without an error: only the first
// answer's three lines appear and the exit status is 0.
TEST(Protocol, PersistentDropsAnIncompleteQuestionAtEndOfInput) {
  std::istringstream in(std::string(kTerminating) + ".\n(VAR x)\n(RULES \nf(x) ->");
  std::ostringstream out, err;
  EXPECT_EQ(run_persistent(in, out, err, Options{}), 0);
  EXPECT_EQ(lines_of(out.str()).size(), 3u);
}

// A malformed question stops the run with status 2, writes nothing to standard output and reports
// "malformed" on standard error.
TEST(Protocol, PersistentStopsOnAMalformedQuestion) {
  std::istringstream in("(VAR x)\n(RULES \nf(x) x)\n.\n");
  std::ostringstream out, err;
  EXPECT_EQ(run_persistent(in, out, err, Options{}), 2);
  EXPECT_TRUE(out.str().empty());
  EXPECT_NE(err.str().find("malformed"), std::string::npos);
}

// The one-shot protocol reads a single question and prints a single word with a newline.
TEST(Protocol, OneShotAnswersOneWord) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string(kTerminating) + "\n", "YES\n"},
      {std::string(kLooping) + "\n", "NO\n"},
      // Under the innermost strategy a full-rewriting loop proves nothing: MAYBE, never NO.
      {std::string("(STRATEGY INNERMOST)") + kTerminating + "\n", "YES\n"},
      {std::string("(STRATEGY INNERMOST)") + kLooping + "\n", "MAYBE\n"},
  };
  for (const auto& [input, answer] : cases) {
    std::istringstream in(input);
    std::ostringstream out, err;
    Options options;
    options.mode = Mode::OneShot;
    EXPECT_EQ(run_one_shot(in, out, err, options), 0);
    EXPECT_EQ(out.str(), answer);
  }
}

// Positional arguments select file mode and no arguments selects the persistent mode. --timeout-ms
// must be followed by a value other than 0, and --log-questions needs a value. A bare --stats
// leaves the statistics file empty, while --stats=name sets it. The help text must name every
// option.
TEST(Protocol, OptionsAreParsed) {
  Options o = parse_options({"--timeout-ms", "150", "a.trs", "b.trs"});
  EXPECT_EQ(o.mode, Mode::Files);
  EXPECT_EQ(o.timeout_ms, 150);
  EXPECT_EQ(o.files.size(), 2u);
  EXPECT_EQ(parse_options({"--tpa"}).mode, Mode::OneShot);
  EXPECT_EQ(parse_options({}).mode, Mode::Persistent);
  EXPECT_EQ(parse_options({}).timeout_ms, kDefaultTimeoutMs);
  EXPECT_EQ(parse_options({"--help"}).mode, Mode::Help);
  EXPECT_EQ(parse_options({"--version"}).mode, Mode::Version);
  EXPECT_THROW(parse_options({"--timeout-ms", "0"}), UsageError);
  EXPECT_THROW(parse_options({"--timeout-ms"}), UsageError);
  EXPECT_THROW(parse_options({"--bogus"}), UsageError);
  EXPECT_THROW(parse_options({"--log-questions"}), UsageError);
  EXPECT_EQ(parse_options({"--log-questions", "q.log"}).question_log, "q.log");
  EXPECT_TRUE(parse_options({"--stats"}).statistics);
  EXPECT_TRUE(parse_options({"--stats"}).statistics_file.empty());
  EXPECT_EQ(parse_options({"--stats=s.txt"}).statistics_file, "s.txt");
  for (const char* option :
       {"--timeout-ms", "--tpa", "--trace", "--help", "--log-questions", "--stats", "--version"})
    EXPECT_NE(help_text().find(option), std::string::npos) << option;
}

TEST(Protocol, LogsEveryQuestionWithItsAnswerAndCountsTheTime) {
  Options options;
  const TestSupport::ScratchDirectory scratch("termination_log");
  options.question_log = scratch.file("questions.log");
  options.statistics = true;
  std::istringstream in(std::string(kTerminating) + ".\n" + kLooping + ".\n");
  std::ostringstream out, err;
  EXPECT_EQ(run_persistent(in, out, err, options), 0);
  std::ifstream log(options.question_log);
  std::stringstream text;
  text << log.rdbuf();
  auto lines = lines_of(text.str());
  // Each question as it was asked, ".", then its verdict, technique and time.
  ASSERT_EQ(lines.size(), 11u) << text.str();
  EXPECT_EQ(lines[3], "g(a) -> b)");
  EXPECT_EQ(lines[4], ".");
  // rfind with position 0 returning 0 checks that the line starts with the prefix.
  EXPECT_EQ(lines[5].rfind("answer: true lpo ", 0), 0u) << lines[5];
  EXPECT_EQ(lines[9], ".");
  EXPECT_EQ(lines[10].rfind("answer: false ", 0), 0u) << lines[10];
  // The statistics go to standard error: the first line gives the question count, and lines per
  // verdict, per answering technique and per technique tried follow.
  auto stats = lines_of(err.str());
  ASSERT_FALSE(stats.empty());
  EXPECT_EQ(stats[0].rfind("questions 2 ms ", 0), 0u) << err.str();
  for (const char* expected : {"verdict true 1 ms ", "verdict false 1 ms ", "answered-by lpo 1 ms ",
                               "tried lpo found 1 ms "})
    EXPECT_NE(err.str().find(expected), std::string::npos) << expected << " in\n" << err.str();
}

// The scratch directory of this test process, removed when it ends.
const TestSupport::ScratchDirectory& scratch() {
  // A function-local static: the directory is created on the first call and destroyed at process
  // exit.
  static const TestSupport::ScratchDirectory directory("termination_end_to_end");
  return directory;
}

// Runs the built binary with the arguments, feeding input on standard input (from a file).
// Returns: its standard output; status receives the exit status.
std::string run_binary(const std::string& arguments, const std::string& input, int& status) {
  // The input is written to a file and redirected with "<", so the pipe opened in read mode only
  // has to collect standard output.
  std::string path = scratch().file("input.txt");
  std::ofstream(path) << input;
  // The macro KORVATH_TERMINATION_BINARY supplies the path of the built binary.
  std::string command = std::string(KORVATH_TERMINATION_BINARY) + " " + arguments + " < " + path;
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  // Reads in 4096-byte chunks until fread returns 0.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // pclose returns the shell's wait status, so 0 means a normal exit with status 0 and anything
  // else counts as a failure.
  status = pclose(pipe);
  return out;
}

TEST(EndToEnd, PersistentProtocolOverPipes) {
  int status = -1;
  std::string out = run_binary("", std::string(kTerminating) + ".\n" + kLooping + ".\n", status);
  auto lines = lines_of(out);
  ASSERT_EQ(lines.size(), 6u) << out;
  EXPECT_EQ(lines[0], "true");
  EXPECT_EQ(lines[3], "false");
  EXPECT_EQ(status, 0);
}

TEST(EndToEnd, OneShotProtocol) {
  int status = -1;
  EXPECT_EQ(run_binary("--tpa", std::string(kLooping) + "\n", status), "NO\n");
  EXPECT_EQ(status, 0);
}

// The problem file is given as an argument and standard input stays empty; the first line must be
// YES, and some later line of the proof must name plus.
TEST(EndToEnd, FileModeWritesVerdictAndProof) {
  std::string path = scratch().file("problem.trs");
  std::ofstream(path) << "(VAR x y)\n(RULES \nplus(0,y) -> y\nplus(s(x),y) -> s(plus(x,y)))";
  int status = -1;
  auto lines = lines_of(run_binary(path, "", status));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "YES");
  EXPECT_EQ(status, 0);
  bool names_order = false;
  for (const std::string& line : lines)
    names_order = names_order || line.find("plus") != std::string::npos;
  EXPECT_TRUE(names_order);
}

// A question cut off after "->" in one-shot mode must produce no output and a nonzero exit status.
TEST(EndToEnd, MalformedInputFailsWithoutVerdict) {
  int status = -1;
  std::string out = run_binary("--tpa", "(VAR x)\n(RULES \nf(x) -> \n", status);
  EXPECT_TRUE(out.empty());
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace Termination
