// Reading questions and writing answers for the three modes (see protocol.hpp).
#include "protocol.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "certificate.hpp"
#include "core/deadline.hpp"
#include "core/large_stack.hpp"
#include "core/parser.hpp"
#include "prover.hpp"
#include "statistics.hpp"

namespace Termination {
namespace {

const char* one_shot_word(Verdict v) {
  switch (v) {
    case Verdict::Yes:
      return "YES";
    case Verdict::No:
      return "NO";
    case Verdict::Maybe:
      return "MAYBE";
    case Verdict::TimedOut:
      return "TIMEOUT";
  }
  return "MAYBE";
}

const char* file_word(Verdict v) {
  return v == Verdict::Yes ? "YES" : v == Verdict::No ? "NO" : "MAYBE";
}

std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

bool is_period_line(const std::string& line) {
  std::size_t first = line.find_first_not_of(" \t\r");
  return first != std::string::npos && line[first] == '.' &&
         line.find_first_not_of(" \t\r", first + 1) == std::string::npos;
}

// A YES answers the innermost question (full termination implies innermost termination, and
// the steps that need the strategy check it); a loop or a non-terminating pattern under full
// rewriting need not be an innermost one, so a NO becomes a MAYBE.
Answer innermost_answer(Answer a) {
  if (a.verdict != Verdict::No) return a;
  a.verdict = Verdict::Maybe;
  a.cpf.clear();
  a.summary =
      "innermost strategy: the non-termination found may not be innermost (" + a.summary + ")";
  a.proof =
      "The rules do not terminate under full rewriting, which does not show that they do not "
      "terminate under innermost rewriting.\n" +
      a.proof;
  return a;
}

// One run of the prover: the strategy with its memory of earlier questions, and what the run
// records of itself (the question log, the statistics written when the run ends).
class Session {
 public:
  // readable_proofs: whether the answers carry readable proofs (only the file mode shows them).
  // Throws: UsageError when the question log cannot be opened.
  Session(const Options& options, std::ostream& err, bool readable_proofs)
      : options_(options),
        err_(err),
        prover_(options.trace ? &err : nullptr, options.statistics ? &statistics_ : nullptr,
                readable_proofs, cpf_mode(options)) {
    if (options.question_log.empty()) return;
    log_.open(options.question_log, std::ios::app);
    if (!log_) throw UsageError("cannot append to the question log " + options.question_log);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() { write_statistics(); }

  // Returns: the answer to the question text; throws ParseError when it is malformed. Deep
  // terms are walked recursively in many places, so the question is read and decided on a large
  // stack.
  Answer answer(const std::string& text) {
    auto start = Deadline::Clock::now();
    Deadline deadline(options_.timeout_ms);
    Answer a;
    run_on_large_stack([&] {
      Trs trs = parse_problem(text);
      // With --certificate, the certifier answers instead of the prover.
      a = options_.certificate ? certifier_.decide(trs, deadline) : prover_.decide(trs, deadline);
      if (trs.innermost) a = innermost_answer(std::move(a));
    });
    const double took = milliseconds_since(start);
    if (options_.statistics) statistics_.record_answer(a, took);
    ++questions_;
    if (!options_.cpf_dir.empty() && !a.cpf.empty()) write_cpf(a.cpf);
    if (log_.is_open()) {
      log_ << text << (text.empty() || text.back() == '\n' ? "" : "\n")
           << ".\nanswer: " << verdict_token(a.verdict) << ' ' << a.technique << ' '
           << milliseconds_text(took) << std::endl;
    }
    return a;
  }

 private:
  // Changes: writes document to the CPF folder as the current question's file.
  void write_cpf(const std::string& document) {
    std::string path = options_.cpf_dir + "/" + std::to_string(questions_) + ".cpf";
    std::ofstream file(path, std::ios::binary);
    file << document;
    if (!file.flush()) err_ << "korvath-termination: cannot write " << path << '\n';
  }

  void write_statistics() {
    if (!options_.statistics) return;
    if (options_.statistics_file.empty()) return statistics_.write(err_);
    std::ofstream file(options_.statistics_file);
    if (file) return statistics_.write(file);
    err_ << "korvath-termination: cannot write the statistics to " << options_.statistics_file
         << '\n';
  }

  const Options& options_;
  std::ostream& err_;
  Statistics statistics_;
  Prover prover_;
  CertificateProver certifier_;  // answers instead of the prover with --certificate
  std::ofstream log_;
  long questions_ = 0;  // how many questions were answered, for the names of CPF documents
};

}  // namespace

int run_persistent(std::istream& in, std::ostream& out, std::ostream& err, const Options& options) {
  Session session(options, err, false);
  std::string question, line;
  while (std::getline(in, line)) {
    if (!is_period_line(line)) {
      question += line + '\n';
      continue;
    }
    auto start = Deadline::Clock::now();
    Answer a;
    try {
      a = session.answer(question);
    } catch (const ParseError& e) {
      err << "korvath-termination: malformed question: " << e.what() << '\n';
      return 2;
    }
    out << verdict_word(a.verdict) << '\n'
        << one_line(a.summary) << '\n'
        << milliseconds_text(milliseconds_since(start)) << std::endl;
    question.clear();
  }
  return 0;
}

int run_one_shot(std::istream& in, std::ostream& out, std::ostream& err, const Options& options) {
  std::stringstream text;
  text << in.rdbuf();
  Session session(options, err, false);
  try {
    out << one_shot_word(session.answer(text.str()).verdict) << std::endl;
  } catch (const ParseError& e) {
    err << "korvath-termination: malformed question: " << e.what() << '\n';
    return 2;
  }
  return 0;
}

int run_files(std::ostream& out, std::ostream& err, const Options& options) {
  Session session(options, err, true);
  int status = 0;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& file = options.files[i];
    std::ifstream stream(file);
    if (!stream) {
      err << "korvath-termination: cannot read " << file << '\n';
      status = 2;
      continue;
    }
    std::stringstream text;
    text << stream.rdbuf();
    try {
      Answer a = session.answer(text.str());
      if (i > 0) out << '\n';
      out << file_word(a.verdict) << '\n'
          << "problem: " << file << '\n'
          << "method: " << one_line(a.summary) << '\n'
          << a.proof << (options.cpf ? a.cpf : std::string()) << std::flush;
    } catch (const ParseError& e) {
      err << "korvath-termination: " << file << ": " << e.what() << '\n';
      status = 2;
    }
  }
  return status;
}

}  // namespace Termination
