// The command line.
//
// Arguments are processed strictly from left to right: an option changes a setting the moment it
// is met, and every other argument names a problem file that is solved completely before the next
// argument is looked at.  So one invocation can solve several files, each under the settings
// established to its left.
#include "driver/main.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>

#include "base/debug.hpp"
#include "base/engine_clock.hpp"
#include "base/exit.hpp"
#include "base/failure.hpp"
#include "base/prefs.hpp"
#include "base/szs.hpp"
#include "completion/heap.hpp"
#include "termination/checker.hpp"

namespace Main {
namespace {

// What follows an option's key on the command line. For integer and text, main takes the next
// argument whatever it looks like, so "-t -5" sets the timeout to -5. For integer, that argument
// must also pass parse_integer.
enum class ArgKind { none, integer, text };

// An entry of the option table. The action receives the parsed number, which is 0 unless the kind
// is integer, and the raw argument text, which is empty when the kind is none. The help text
// follows the key in the usage listing.
struct Option {
  const char* key;
  ArgKind kind;
  std::function<void(long, const std::string&)> action;
  const char* help;
};

void set_verbosity_level(Debug::Level level) {
  Debug::verbosity = level;
}

// The actions capture settings by reference, so the table must not outlive the settings it was
// built from; main keeps both in one scope. Actions run in command-line order, so a later option
// overrides an earlier one: "--debug-checker --quiet" leaves the checker flag set and the
// verbosity quiet.
std::vector<Option> option_table(Prefs::Settings& settings) {
  using L = Debug::Level;
  return {
      {"--verbosity", ArgKind::text, [](long, const std::string& s) { Debug::set_verbosity(s); },
       "Set verbosity: quiet, info (default), debug, trace"},
      {"--quiet", ArgKind::none, [](long, auto&) { set_verbosity_level(L::quiet); },
       "Set verbosity to quiet"},
      {"--info", ArgKind::none, [](long, auto&) { set_verbosity_level(L::info); },
       "Set verbosity to info"},
      {"--debug", ArgKind::none, [](long, auto&) { set_verbosity_level(L::debug); },
       "Set debug level to debug"},
      {"--trace", ArgKind::none, [](long, auto&) { set_verbosity_level(L::trace); },
       "Set debug level to trace"},
      {"--debug-checker", ArgKind::none,
       [&settings](long, auto&) {
         // Each of the three debug flags also raises the verbosity to trace. A verbosity option
         // written after it can lower the verbosity again without clearing the flag.
         settings.debug_checker = true;
         set_verbosity_level(L::trace);
       },
       "Debug communication with the termination checker"},
      {"--debug-learning", ArgKind::none,
       [&settings](long, auto&) {
         settings.debug_learning = true;
         set_verbosity_level(L::trace);
       },
       "Debug learning"},
      {"--debug-rewriting", ArgKind::none,
       [&settings](long, auto&) {
         settings.debug_rewriting = true;
         set_verbosity_level(L::trace);
       },
       "Show normalization steps in detail"},
      {"--timeout", ArgKind::integer, [&settings](long n, auto&) { settings.timeout = n; },
       "Timeout in seconds"},
      {"-t", ArgKind::integer, [&settings](long n, auto&) { settings.timeout = n; },
       "Timeout in seconds"},
      {"--complete", ArgKind::none, [&settings](long, auto&) { settings.complete = true; },
       "Search for a convergent completion"},
      {"--find-all", ArgKind::none, [&settings](long, auto&) { settings.find_all = true; },
       "Find all completions"},
      {"--trust-input", ArgKind::none, [&settings](long, auto&) { settings.trust_input = true; },
       "Always orient axioms as given in the input"},
      {"--ordered", ArgKind::none, [&settings](long, auto&) { settings.ordered = true; },
       "Ordered completion: keep unorientable equations (prover: korvath-termination "
       "--certificate)"},
      {"--aprove", ArgKind::none, [](long, auto&) { Checker::use_aprove(); },
       "Use the AProVE termination checker (default)"},
      {"--tpa", ArgKind::none, [](long, auto&) { Checker::use_tpa(); },
       "Use the TPA termination checker"},
      {"--cmd", ArgKind::text, [](long, const std::string& s) { Checker::aprove_command = s; },
       "Command used to run AProVE"},
      {"--detect-divergence", ArgKind::none,
       [&settings](long, auto&) { settings.detect_divergence = true; },
       "Enable experimental divergence detection heuristic"},
      {"--version", ArgKind::none,
       [](long, auto&) {
         // The version is printed the moment the option is met and processing goes on. With no
         // file after it, main then exits with status 0.
         const std::string banner = "Korvath " + korvath_version() + "\n";
         std::fwrite(banner.data(), 1, banner.size(), stdout);
       },
       "Print the version number"},
      {"--szs", ArgKind::none, [&settings](long, auto&) { settings.szs = true; },
       "After each file, print '% SZS status STATUS for NAME' on standard output"},
      {"--output-trs", ArgKind::text,
       [&settings](long, const std::string& s) { settings.output_trs = s; },
       "Write each completed system to this file as (VAR ...)(RULES ...)"},
      {"--engine-times", ArgKind::none, [](long, auto&) { EngineClock::enable(); },
       "When the run ends (a time-out included), write the wall-clock time spent normalizing, "
       "computing critical pairs and orienting (prover included) to standard error"},
      {"--cpf", ArgKind::text,
       [&settings](long, const std::string& s) { settings.cpf_directory = s; },
       "Write CPF certificates of each problem's results into this directory"},
      {"--auto", ArgKind::none, [&settings](long, auto&) { settings.auto_discipline = true; },
       "Run standard and ordered completion at once, one process each; the first result wins"},
  };
}

// Built once, before any argument is looked at, so every command-line error shows the same
// listing. The two help keys are not in the table, because main handles them itself, so they are
// appended here by hand.
std::string usage_listing(const std::string& argv0, const std::vector<Option>& options) {
  std::string out = "Usage: " + argv0 + " <file1.tptp> <file2.tptp> ...\n";
  for (const Option& o : options) out += std::string("  ") + o.key + " " + o.help + "\n";
  out += "  -help  Display this list of options\n";
  out += "  --help  Display this list of options\n";
  return out;
}

// Plain decimal with an optional leading minus sign, within the range of long.
std::optional<long> parse_integer(const std::string& text) {
  // Every character is checked before strtol, because strtol alone would accept leading spaces, a
  // plus sign and trailing text. So "12x", "+3", "" and a lone "-" are all refused. start is 1
  // past a minus sign, and a text of that length alone holds no digit.
  size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  if (text.size() == start) return std::nullopt;
  for (size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  // strtol reports overflow only through errno, so errno is cleared first. A decimal too large for
  // long, such as twenty nines, gives ERANGE and is refused rather than clamped.
  errno = 0;
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return value;
}

std::string quoted(const std::string& text) {
  return "`" + text + "'";
}

// Appends the usage listing and ends the process with status 2. Because this never returns, the
// checks in main need no else branch.
[[noreturn]] void command_line_error(const std::string& message, const std::string& usage) {
  std::string text = message + "\n" + usage;
  Korvath::exit_program(2, text);
}

}  // namespace

std::string korvath_version() {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d", 1, 1, 0);
  return text;
}

// Must be called inside a catch handler: the bare throw rethrows the exception being handled.
// std::bad_alloc is caught before std::exception because it derives from it. A thrown value of
// none of these types leaves this function again.
std::string failure_description() {
  try {
    throw;
  } catch (const Korvath::Error& e) {
    return e.description();
  } catch (const std::bad_alloc&) {
    return "Out_of_memory";
  } catch (const std::exception& e) {
    return "Failure(\"" + std::string(e.what()) + "\")";
  }
}

void go(const std::string& path, const Prefs::Settings& settings, RunState& state) {
  // With --auto the whole file, SZS lines included, is handed to go_auto.
  if (settings.auto_discipline) {
    go_auto(path, settings, state);
    return;
  }
  // Without --szs, failures propagate unchanged and this function prints nothing per file.
  if (!settings.szs) {
    const Problem problem = load(path);
    const Completion::Result result = run(problem, settings, state);
    if (!settings.cpf_directory.empty()) write_certificates(path, problem, result, settings, state);
    return;
  }
  // After begin_file, each path through load and run calls end_file once, either with a status or
  // before rethrowing. The certificates are written only after the closing line.
  Szs::begin_file(path);
  Problem problem;
  try {
    problem = load(path);
  } catch (...) {
    Szs::end_file("InputError");
    throw;
  }
  // What the run has shown so far, for a run that ends before its result: a conjecture that
  // follows may settle the problem, and then the time-out line says so.
  const std::vector<Conjectures::Conjecture>& conjectures = problem.conjectures;
  // Kept parallel to conjectures, index for index, and starts with every entry open.
  std::vector<Completion::GoalStatus> shown(conjectures.size(), Completion::GoalStatus::open);
  // Each call marks only the first still-open conjecture equal to c. Two identical conjectures
  // therefore need two calls before both count as following. The time-out status is then
  // recomputed as incomplete and replaced only when it is not GaveUp.
  Conjectures::FollowsWatch watch([&](const Conjectures::Conjecture& c) {
    for (size_t i = 0; i < conjectures.size(); ++i)
      if (shown[i] == Completion::GoalStatus::open &&
          Conjectures::same_conjecture(conjectures[i], c)) {
        shown[i] = Completion::GoalStatus::follows;
        break;
      }
    const std::string status = Completion::szs_status(conjectures, shown, false);
    if (status != "GaveUp") Szs::set_timeout_status(status);
  });
  Completion::Result result;
  try {
    result = run(problem, settings, state);
  } catch (const Heap::EmptyHeap&) {
    Szs::end_file(Completion::szs_status(conjectures, shown, false).c_str());
    throw;
  } catch (...) {
    Szs::end_file("Error");
    throw;
  }
  Szs::end_file(Completion::szs_status(conjectures, result.goals, result.complete).c_str());
  if (!settings.cpf_directory.empty()) write_certificates(path, problem, result, settings, state);
}

void main(int argc, char** argv) {
  // argc can be 0. The fallback name then heads the messages and the usage line.
  const std::string argv0 = argc > 0 ? argv[0] : "korvath";
  // The settings, changed by each option as it is met, and the statistics of all the files.
  Prefs::Settings settings;
  RunState state;
  const std::vector<Option> options = option_table(settings);
  const std::string usage = usage_listing(argv0, options);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Any argument not starting with '-', including the empty string, is a problem file. A lone
    // "-" is looked up as an option and rejected as unknown.
    if (arg.empty() || arg[0] != '-') {
      go(arg, settings, state);
      continue;
    }
    // Help exits with status 0 at once. Files to its left have already been solved, and files to
    // its right are never read.
    if (arg == "-help" || arg == "--help") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      Korvath::exit_program(0);
    }
    const Option* option = nullptr;
    // A linear search in which the last matching key wins. All keys in the table differ.
    for (const Option& o : options)
      if (arg == o.key) option = &o;
    if (option == nullptr)
      command_line_error(argv0 + ": unknown option " + quoted(arg) + ".", usage);
    long number = 0;
    std::string value;
    if (option->kind != ArgKind::none) {
      if (i + 1 >= argc)
        command_line_error(argv0 + ": option " + quoted(arg) + " needs an argument.", usage);
      value = argv[++i];
      if (option->kind == ArgKind::integer) {
        auto parsed = parse_integer(value);
        if (!parsed)
          command_line_error(argv0 + ": wrong argument " + quoted(value) + "; option " +
                                 quoted(arg) + " expects an integer.",
                             usage);
        number = *parsed;
      }
    }
    option->action(number, value);
  }
  // Reached after the last argument, even when no file was named.
  Korvath::exit_program(0);
}

}  // namespace Main
