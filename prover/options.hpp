// Command-line options of korvath-termination.
//
//   korvath-termination [--timeout-ms N]            persistent protocol on stdin/stdout
//   korvath-termination --tpa [--timeout-ms N]      one question, one-word answer
//   korvath-termination [--timeout-ms N] FILE...    readable proofs for problem files
//   --certificate (any mode)                         LPO and KBO only, stating the order found
//   --cpf (file mode), --cpf-dir DIR (any mode)       proofs as CPF documents for CeTA
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace Termination {

constexpr long kDefaultTimeoutMs = 2000;

enum class Mode { Persistent, OneShot, Files, Help, Version };

// The program's version, printed by --version.
constexpr const char* kVersion = "1.1.0";

struct Options {
  Mode mode = Mode::Persistent;
  long timeout_ms = kDefaultTimeoutMs;
  bool trace = false;
  bool certificate = false;  // LPO and KBO only, the order stated in the summary
  bool cpf = false;          // file mode: each YES and NO followed by its proof as a CPF document
  std::string cpf_dir;       // --cpf-dir: the CPF document of question N written to DIR/N.cpf
  std::vector<std::string> files;
  std::string question_log;     // --log-questions: every question is appended there, if not empty
  bool statistics = false;      // --stats: totals per technique and verdict at the end of the run
  std::string statistics_file;  // where they go; empty: standard error
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns: the options of the command line (argv[0] is skipped). Throws: UsageError.
Options parse_options(const std::vector<std::string>& args);
// Returns: true iff only proofs that CeTA certifies are given (--cpf or --cpf-dir).
inline bool cpf_mode(const Options& options) {
  return options.cpf || !options.cpf_dir.empty();
}
// Returns: the text of --help.
std::string help_text();

}  // namespace Termination
