// Parsing of the command line (see options.hpp).
#include "options.hpp"

#include <charconv>

namespace Termination {
namespace {

// Accepts only the whole string as a positive decimal. "12ms", "", "0", "-5" and values beyond
// long's range all raise UsageError.
long parse_budget(const std::string& text) {
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0)
    throw UsageError("--timeout-ms needs a positive number of milliseconds, got \"" + text + "\"");
  return value;
}

}  // namespace

// Reads arguments left to right, so a repeated value option such as --timeout-ms keeps its last
// value. Mode and cross-option checks wait until every argument is seen, so flag order does not
// matter for them.
Options parse_options(const std::vector<std::string>& args) {
  Options options;
  bool one_shot = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns at once with default options, dropping whatever was parsed and ignoring the
    // arguments after it. An unknown option before --help still throws first.
    if (a == "--help" || a == "-h") {
      Options help;
      help.mode = Mode::Help;
      return help;
    }
    // Same early return as --help, with the same effect on earlier and later arguments.
    if (a == "--version") {
      Options version;
      version.mode = Mode::Version;
      return version;
    }
    if (a == "--tpa") {
      one_shot = true;
    } else if (a == "--certificate") {
      options.certificate = true;
    } else if (a == "--cpf") {
      options.cpf = true;
    } else if (a == "--cpf-dir") {
      // The next argument is taken as the folder even if it looks like an option, so "--cpf-dir
      // --trace" names a folder "--trace".
      if (i + 1 == args.size() || args[i + 1].empty()) throw UsageError("--cpf-dir needs a folder");
      options.cpf_dir = args[++i];
    } else if (a == "--trace") {
      options.trace = true;
    } else if (a == "--timeout-ms") {
      // Only the value's presence is checked here; parse_budget rejects bad values.
      if (i + 1 == args.size()) throw UsageError("--timeout-ms needs a value");
      options.timeout_ms = parse_budget(args[++i]);
    } else if (a.rfind("--timeout-ms=", 0) == 0) {
      // 13 is the length of "--timeout-ms=". An empty remainder fails in parse_budget.
      options.timeout_ms = parse_budget(a.substr(13));
    } else if (a == "--log-questions") {
      if (i + 1 == args.size() || args[i + 1].empty())
        throw UsageError("--log-questions needs a file");
      options.question_log = args[++i];
    } else if (a == "--stats") {
      options.statistics = true;
    } else if (a.rfind("--stats=", 0) == 0 && a.size() > 8) {
      options.statistics = true;
      options.statistics_file = a.substr(8);
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option " + a);
    } else {
      options.files.push_back(a);
    }
  }
  if (one_shot && !options.files.empty()) throw UsageError("--tpa reads standard input, not files");
  // --tpa selects one-shot mode; otherwise any file name selects file mode, and none selects
  // persistent mode.
  options.mode = one_shot ? Mode::OneShot : options.files.empty() ? Mode::Persistent : Mode::Files;
  // --cpf prints after each file's readable proof, so it exists only in file mode; --cpf-dir is
  // the protocol modes' route.
  if (options.cpf && options.mode != Mode::Files)
    throw UsageError("--cpf writes after each file's proof; the protocol modes take --cpf-dir DIR");
  // cpf_mode covers both --cpf and --cpf-dir, so either one conflicts with --certificate.
  if (options.certificate && cpf_mode(options))
    throw UsageError("--certificate and CPF output exclude each other");
  return options;
}

std::string help_text() {
  // The figures in this text are literals: 305 ms is 15.25% of the 2000 ms default. The text does
  // not follow kDefaultTimeoutMs or the version on its own.
  return "usage: korvath-termination [--timeout-ms N] [--log-questions FILE] [--stats[=FILE]]\n"
         "                           [--cpf | --cpf-dir DIR] [--tpa] [FILE.trs ...]\n"
         "\n"
         "Decides termination of first-order term rewriting systems given as\n"
         "  (VAR x y)\n"
         "  (RULES\n"
         "  f(x,e) -> x\n"
         "  g(a) -> b)\n"
         "\n"
         "Modes:\n"
         "  (no FILE)      persistent mode: reads questions from standard input until its end;\n"
         "                 each question is the text above followed by a line holding \".\";\n"
         "                 answers with three lines: true | false | maybe | timed out, a one-line\n"
         "                 summary of the method, and the time taken in milliseconds. Input that\n"
         "                 ends inside a question is dropped without an answer (exit status 0).\n"
         "  --tpa          one-shot mode: one question ended by an empty line and the end of\n"
         "                 input; answers one line: YES | NO | MAYBE | TIMEOUT.\n"
         "  FILE.trs ...   file mode: for each file the verdict YES | NO | MAYBE on the first\n"
         "                 line, then a readable proof (ordering, interpretation, dependency-pair\n"
         "                 steps, or the loop found). Running out of time gives MAYBE.\n"
         "\n"
         "Options:\n"
         "  --timeout-ms N  time budget per question in milliseconds (default 2000): a wall-clock\n"
         "                  ceiling; each technique also gets a share of it in CPU time (about\n"
         "                  15.25% in all), so a question that nothing settles is answered maybe\n"
         "                  after about 305 ms by default, and a larger budget buys more effort\n"
         "  --certificate   answer with a total lexicographic path order or Knuth-Bendix order "
         "only;\n"
         "                  a YES states it on the summary line, the precedence greatest symbol\n"
         "                  first: \"lpo f g e\", or with each symbol's weight \"kbo f:0 g:1 "
         "e:1\";\n"
         "                  anything else is maybe\n"
         "  --cpf           (file mode) with a YES or NO, write the proof as a CPF\n"
         "                  document for the certifier CeTA after the readable proof, from\n"
         "                  a line starting with \"<?xml\" to one ending with\n"
         "                  \"</certificationProblem>\"; it holds the rules (and the innermost\n"
         "                  strategy), so that it can be checked on its own\n"
         "  --cpf-dir DIR   (any mode) write the CPF document of the N-th question (counted\n"
         "                  from 1, the N-th file in file mode) to DIR/N.cpf, for YES and NO\n"
         "                  only (DIR must exist).\n"
         "                  With either option only techniques that CeTA certifies are used\n"
         "                  (path orders, KBO, rule removal, dependency pairs with the graph,\n"
         "                  the subterm criterion and reduction pairs, uncurrying, loops); a\n"
         "                  question that needs another is MAYBE\n"
         "  --trace         write the time each technique takes to standard error\n"
         "  --log-questions FILE\n"
         "                  append every question to FILE as it was asked, ended by \".\" and\n"
         "                  followed by a line \"answer: VERDICT TECHNIQUE MILLISECONDS\"\n"
         "  --stats[=FILE]  at the end of the run, write the number and time of the answers per\n"
         "                  verdict and technique, and of the attempts per technique, to\n"
         "                  standard error (or FILE)\n"
         "  --help          show this text\n"
         "  --version       print the version\n"
         "\n"
         "(COMMENT ...) is skipped. With (STRATEGY INNERMOST) the question is innermost\n"
         "termination: YES when the rules terminate innermost (some proofs need the strategy),\n"
         "MAYBE when a loop is found (it need not be innermost); other strategies are refused.\n"
         "\n"
         "Malformed input is reported on standard error with exit status 2.\n";
}

}  // namespace Termination
