// The termination checker front end.
//
// One question runs in a fixed order: render the variable declaration and the rule list, get
// the selected client's handle (which may start the prover), count the question, tell both texts,
// then time the client's ask (ending the question and reading the verdict), update the
// statistics and record a definite verdict in the knowledge cache.  The cache is not consulted
// here; orientation does that before asking.
//
// Renderings of variables are not one-to-one (X1 with suffix 2 and X with suffix 12 both read
// X12).  When two distinct variables of one rule would read alike, the question is written with
// every rule renamed canonically on its own, which is sound because each rule's variables are its
// own; otherwise the texts are the plain renderings.
#include "termination/checker.hpp"

#include <sys/time.h>

#include <cstdio>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "base/debug.hpp"
#include "base/exit.hpp"
#include "base/failure.hpp"
#include "io/print.hpp"
#include "termination/aprove.hpp"
#include "termination/fallback.hpp"
#include "termination/learning.hpp"
#include "termination/process.hpp"
#include "termination/tpa.hpp"
#include "terms/substitution.hpp"

namespace Checker {

Kind current_checker = Kind::AProVE;
std::string aprove_command = "aprove";

namespace {

const CheckerClient clients[] = {
    {"AProVE", "aprove", Aprove::get_handle, Aprove::ask, Aprove::shutdown},
    {"TPA", "tpa", Tpa::get_handle, Tpa::ask, Tpa::shutdown},
};

const CheckerClient& selected() {
  return client(current_checker);
}

// Whether two distinct variables of the rule render to the same text.
bool find_ambiguous_variables(const Terms::Rule& rule) {
  std::unordered_set<std::string> texts;
  for (const Terms::Variable& v : Terms::find_vars_all({rule.lhs, rule.rhs}))
    if (!texts.insert(Print::string_of_variable(v)).second) return true;
  return false;
}

// find_ambiguous_variables, remembered by rule: every question repeats most rules of the last one
// (rules are hash-consed, so a rule comes back as the same nodes).  Bounded: emptied when it grows
// past kLimit rules.
bool has_ambiguous_variables(const Terms::Rule& rule) {
  using Memo = std::unordered_map<Terms::Rule, bool, Terms::RuleHash>;
  static constexpr size_t kLimit = size_t(1) << 16;
  static Memo* memo = new Memo();  // never destroyed: holds terms until the very end
  auto found = memo->find(rule);
  if (found != memo->end()) return found->second;
  if (memo->size() >= kLimit) memo->clear();
  const bool ambiguous = find_ambiguous_variables(rule);
  memo->emplace(rule, ambiguous);
  return ambiguous;
}

// The rules and variables to write: unchanged, unless some rule has ambiguous variable texts.
std::pair<std::string, std::string> question_texts(const std::vector<Terms::Rule>& rules,
                                                   const std::vector<Terms::Variable>& vars) {
  bool ambiguous = false;
  for (const Terms::Rule& rule : rules) ambiguous = ambiguous || has_ambiguous_variables(rule);
  if (!ambiguous) return {Print::string_of_vars_tpdb(vars), Print::string_of_trs_tpdb(rules)};
  std::vector<Terms::Rule> renamed;
  std::vector<Terms::Term> sides;
  for (const Terms::Rule& rule : rules) {
    renamed.push_back(Terms::canon_rule(rule));
    sides.push_back(renamed.back().lhs);
    sides.push_back(renamed.back().rhs);
  }
  return {Print::string_of_vars_tpdb(Terms::find_vars_all(sides)),
          Print::string_of_trs_tpdb(renamed)};
}

void record_wait(Statistics& s, double wait) {
  s.checker_time += wait;
  if (wait > s.checker_max_time) s.checker_max_time = wait;
  if (wait < s.checker_min_time) s.checker_min_time = wait;
}

bool record_verdict(Status::CheckerStatus status, double wait,
                    const std::vector<Terms::Rule>& rules, Session& session) {
  Statistics& s = session.statistics;
  const bool trace = session.settings.debug_learning;
  switch (status) {
    case Status::CheckerStatus::YES:
      ++s.checker_yes;
      s.checker_yes_time += wait;
      if (wait > s.checker_yes_max_time) s.checker_yes_max_time = wait;
      Learning::register_terminating_trs(rules, trace);
      return true;
    case Status::CheckerStatus::NO:
      ++s.checker_no;
      Learning::register_nonterminating_trs(rules, trace);
      return false;
    case Status::CheckerStatus::UNKNOWN:
      break;
  }
  ++s.checker_unknown;
  return false;
}

}  // namespace

void use_aprove() {
  current_checker = Kind::AProVE;
  aprove_command = client(Kind::AProVE).default_command;
}

void use_tpa() {
  current_checker = Kind::TPA;
  aprove_command = client(Kind::TPA).default_command;
}

std::string checker_name() {
  return selected().name;
}

const CheckerClient& client(Kind kind) {
  return clients[kind == Kind::AProVE ? 0 : 1];
}

Process::ProverHandle& get_handle(const std::string& command, bool trace) {
  return selected().get_handle(command, trace);
}

Status::CheckerStatus ask(Process::ProverHandle& handle, std::string& summary) {
  return selected().ask(handle, summary);
}

double time_of_day() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}

std::string string_of_wait(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12g", seconds);
  std::string s = text;
  if (s.find_first_not_of("0123456789-") == std::string::npos) s += '.';
  return s;
}

bool is_terminating(const std::vector<Terms::Rule>& rules, const std::vector<Terms::Variable>& vars,
                    Session& session) {
  if (rules.empty()) throw Korvath::Failure("Testing empty TRS for termination");
  const bool trace = session.settings.debug_checker;
  const auto [vars_text, rules_text] = question_texts(rules, vars);
  const std::string command = current_checker == Kind::AProVE
                                  ? Fallback::resolve(aprove_command, session.settings.ordered)
                                  : aprove_command;
  Process::ProverHandle& handle = Checker::get_handle(command, trace);
  const long call = ++session.statistics.checker_calls;
  if (trace) Debug::debug_l(Debug::Level::trace, [&] { return "tell: " + std::to_string(call); });
  Process::tell(handle, vars_text, trace);
  Process::tell(handle, rules_text, trace);
  const double before = time_of_day();
  const Status::CheckerStatus status = Checker::ask(handle, session.last_summary);
  const double wait = time_of_day() - before;
  record_wait(session.statistics, wait);
  if (trace)
    Debug::debug_l(Debug::Level::trace, [&] {
      return "ask: " + std::to_string(call) + " " + Status::string_of_checker_status(status) + " " +
             string_of_wait(wait);
    });
  return record_verdict(status, wait, rules, session);
}

void shutdown() {
  // The selected client's prover first; then the other client's, if it left one running (a
  // prover must not outlive korvath).
  selected().shutdown();
  client(current_checker == Kind::AProVE ? Kind::TPA : Kind::AProVE).shutdown();
}

void initialize() {
  static bool initialized = false;
  if (initialized) return;
  initialized = true;
  Korvath::add_exit_action(shutdown);
  Korvath::add_signal_exit_action(Process::stop_all_from_signal);
}

}  // namespace Checker
