// Certificates for an independent checker (--cpf DIR).
//
// For each problem file NAME, korvath writes into DIR the CPF documents it can give (io/cpf.hpp):
//   NAME.cpf     a completed system of either discipline: convergent and equivalent to the
//                axioms;
//   NAME-K.cpf   the K-th conjecture of the file: a conversion from the axioms when its equation
//                follows, or, with a completed system, the disproof through it when it does not.
// One document holds one input, so a problem with several conjectures needs several.
//
// Conversions come from ordered completion, which keeps a derivation of every fact: the proof of
// a conjecture found in ordered mode is used as it is; an equation shown in standard mode (a
// conjecture, or a rule of the completed system, which the certifier wants derived from the
// axioms) is proved again by a quiet ordered run that asks no prover, within the run's time
// limit.  For the rules of a completed system that run starts from a path order or Knuth-Bendix
// order orienting them, when the shipped prover finds one: ordered completion with an order that
// orients a convergent system for the axioms heads for that very system, where the empty
// precedence may wander.  A conjecture that follows in a completed system is proved by rewriting
// its sides to their common normal form, with the rules as lemmas.  A derivation is written as it
// is, every fact it uses a lemma of the document (terms/conversion.hpp), with the Skolem constants
// turned back into the variables they stand for.  The termination proof of a completed system
// comes from the shipped termination prover, asked once with its --cpf option on the system's
// rules.
//
// A system that ordered completion completes with no equation left is terminating (its order
// orients every rule); when its critical pairs join it is convergent, and certified as above, each
// rule with the derivation of its own fact in the run.
//
// Only what could be written is written: a re-proof that runs out, a termination proof the
// prover does not give, a ground-complete system (whose certificate would need the whole run)
// leave their document out, and a line at the normal verbosity says so.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/debug.hpp"
#include "base/prefs.hpp"
#include "base/szs.hpp"
#include "completion/heap.hpp"
#include "completion/ordered.hpp"
#include "driver/main.hpp"
#include "io/cpf.hpp"
#include "io/trs_output.hpp"
#include "termination/certificate.hpp"
#include "termination/checker.hpp"
#include "termination/fallback.hpp"
#include "terms/conversion.hpp"
#include "terms/cp.hpp"
#include "terms/rewriting.hpp"
#include "terms/substitution.hpp"

namespace Main {
namespace {

using Terms::Term;

void not_written(const std::string& document, const std::string& why) {
  Debug::maybe_debug(Debug::Level::info, "No certificate " + document + ": " + why);
}

// A conversion from the axioms for each of some equations, with the lemmas they use.
struct Conversions {
  std::vector<Conversion::Lemma> lemmas;
  std::vector<std::optional<std::vector<Conversion::Step>>> chains;  // nothing: not given
};

// returns: the conversions of the proofs (nothing for none) found by a run whose facts are
// facts, each in the variables of its original equation.
Conversions conversions(const std::vector<Terms::Equation>& axioms,
                        const std::vector<Derivation::Fact>& facts,
                        const std::vector<const Completion::GoalProof*>& proofs) {
  std::vector<Terms::Name> skolems;
  for (const Completion::GoalProof* proof : proofs)
    if (proof != nullptr)
      for (const auto& [name, v] : proof->skolems)
        if (std::find(skolems.begin(), skolems.end(), name) == skolems.end())
          skolems.push_back(name);
  Conversion::Lemmas lemmas(axioms, facts, skolems);
  Conversions out;
  for (const Completion::GoalProof* proof : proofs) {
    if (proof == nullptr) {
      out.chains.emplace_back();
      continue;
    }
    out.chains.push_back(lemmas.chain(proof->skolemized.lhs, proof->steps, [&](const Term& t) {
      return Completion::unskolemized(t, proof->skolems);
    }));
  }
  out.lemmas = lemmas.lemmas();
  return out;
}

// A re-proof runs within the run's own time limit: the certificates are written after the
// result, and a time-out there would turn a result into a failure.  It gets the time left but a
// margin (for the prover's termination proof and the writing), or this long without a limit; one
// that runs out leaves its document out.
constexpr double kReproofSeconds = 60;
constexpr double kMarginSeconds = 3;

// returns: the seconds a re-proof may take now (0: none).
double reproof_seconds() {
  // The run's time-out is the one alarm of the process; reading it cancels it, so it is set again
  // at once.
  const unsigned left = alarm(0);
  if (left == 0) return kReproofSeconds;
  alarm(left);
  return std::max(0.0, std::min(kReproofSeconds, left - kMarginSeconds));
}

// Proves every equation again with a quiet ordered run, from order when given (one that orients
// a completed system for the axioms leads the run to that system).
// returns: their conversions.
Conversions reprove(const std::vector<Terms::Equation>& axioms,
                    const std::vector<Terms::Equation>& equations, const Prefs::Settings& settings,
                    RunState& state, const std::optional<Ordering::Order>& order = std::nullopt) {
  std::vector<Conjectures::Conjecture> goals;
  for (const Terms::Equation& e : equations) goals.push_back({true, e, true, false});
  // The run stops once every equation is proved, whatever --complete says.
  Prefs::Settings complete_off = settings;
  complete_off.complete = false;
  Checker::Session session(complete_off, state.checker);
  const double seconds = reproof_seconds();
  // A run of no seconds would be a run of the command line, with a time-out of its own.
  if (seconds < 0.5)
    return Conversions{{},
                       std::vector<std::optional<std::vector<Conversion::Step>>>(equations.size())};
  try {
    Ordered::Settings quiet;
    quiet.report = false;
    quiet.ask_prover = false;
    quiet.seconds = seconds;
    quiet.order = order;
    const Completion::Result found = Ordered::run(axioms, goals, session, quiet);
    std::vector<const Completion::GoalProof*> proofs;
    for (size_t i = 0; i < equations.size(); ++i)
      proofs.push_back(found.proofs[i] ? &*found.proofs[i] : nullptr);
    return conversions(axioms, found.facts, proofs);
  } catch (const Heap::EmptyHeap&) {
  }
  return Conversions{{},
                     std::vector<std::optional<std::vector<Conversion::Step>>>(equations.size())};
}

// The shipped prover for certified termination proofs, or none.
std::optional<std::string> certifying_prover() {
  const std::string program = Fallback::shipped_program_of(Checker::aprove_command);
  if (!program.empty()) return program;
  return Fallback::shipped_prover_command();
}

// returns: what the prover command prints for text, written to a file that is given as its
// argument or, with on_stdin, as its standard input; "" when it cannot run.
std::string prover_output(const std::string& command, const std::string& text, bool on_stdin) {
  const char* dir = std::getenv("TMPDIR");
  std::string path =
      std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/korvath-cpf-XXXXXX.trs";
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return "";
  close(fd);
  write_file(path, text);
  std::string output;
  const std::string line = command + (on_stdin ? " < " : " ") + path + " 2>/dev/null";
  if (std::FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  unlink(path.c_str());
  return output;
}

// returns: the trsTerminationProof element the prover gives for rules, or "".
std::string termination_proof(const std::vector<Terms::Rule>& rules) {
  const std::optional<std::string> prover = certifying_prover();
  if (!prover) return "";
  const std::string output = prover_output(*prover + " --cpf", TrsOutput::render(rules), false);
  if (output.rfind("YES", 0) != 0) return "";
  const std::string open = "<trsTerminationProof>", close_tag = "</trsTerminationProof>";
  const size_t from = output.find(open), to = output.rfind(close_tag);
  if (from == std::string::npos || to == std::string::npos || to < from) return "";
  return output.substr(from, to + close_tag.size() - from);
}

// returns: a total path order or Knuth-Bendix order that orients rules, from the shipped prover
// (asked for an order it states), or nothing.
std::optional<Ordering::Order> order_of(const std::vector<Terms::Rule>& rules) {
  const std::optional<std::string> prover = certifying_prover();
  if (!prover) return std::nullopt;
  const std::string output = prover_output(*prover + " --certificate --timeout-ms 2000",
                                           TrsOutput::render(rules) + ".\n", true);
  const size_t first = output.find('\n');
  if (output.rfind("true", 0) != 0 || first == std::string::npos) return std::nullopt;
  const std::string summary = output.substr(first + 1, output.find('\n', first + 1) - first - 1);
  std::optional<Ordering::Order> order = Certificate::parse(summary, rules);
  if (!order || !Ordering::orients(*order, rules)) return std::nullopt;
  return order;
}

// returns: the conversions of the rules from the facts of the run that completed them (ordered
// completion keeps every rule as a fact, maybe turned around; nothing for standard completion).
Conversions own_conversions(const std::vector<Terms::Equation>& axioms,
                            const Completion::Result& result) {
  std::vector<Completion::GoalProof> proofs;
  bool all = result.discipline == Completion::Discipline::ordered;
  for (const Terms::Rule& r : result.rules) {
    if (!all) break;
    all = false;
    for (size_t f = result.facts.size(); f-- > 0;) {
      const Terms::Equation& e = result.facts[f].equation;
      if ((e.lhs == r.lhs && e.rhs == r.rhs) || (e.lhs == r.rhs && e.rhs == r.lhs)) {
        proofs.push_back({r, {{static_cast<long>(f), r.rhs}}, {}});
        all = true;
        break;
      }
    }
  }
  if (!all)
    return Conversions{
        {}, std::vector<std::optional<std::vector<Conversion::Step>>>(result.rules.size())};
  std::vector<const Completion::GoalProof*> pointers;
  for (const Completion::GoalProof& p : proofs) pointers.push_back(&p);
  return conversions(axioms, result.facts, pointers);
}

// returns: every critical pair of rules joins (rules terminate).
bool critical_pairs_join(const std::vector<Terms::Rule>& rules) {
  for (const Cp::Pair& p : Cp::critical_pairs(rules, rules))
    if (!(Rewriting::norm(rules, p.first) == Rewriting::norm(rules, p.second))) return false;
  return true;
}

// The completed system with its proof parts, or nothing (said why).  Where the rules are proved
// again, goals are proved in the same run (a run for them alone would find no time left); joint
// then holds their conversions, nothing for a goal not proved.
std::optional<Cpf::Completed> completed_system(const Problem& problem,
                                               const Completion::Result& result,
                                               const std::string& document,
                                               const std::vector<Terms::Equation>& goals,
                                               std::optional<Conversions>& joint,
                                               const Prefs::Settings& settings, RunState& state) {
  // The prover's questions take up to two seconds each.
  if (reproof_seconds() < 1) {
    not_written(document, "the time limit leaves no time for it");
    return std::nullopt;
  }
  Cpf::Completed completed{result.rules, termination_proof(result.rules), {}, {}};
  if (completed.termination_proof.empty()) {
    not_written(document, "the termination prover gave no certified termination proof");
    return std::nullopt;
  }
  const size_t n = result.rules.size();
  Conversions found = own_conversions(problem.equations, result);
  const auto missing = [&] {
    return std::find(found.chains.begin(), found.chains.begin() + static_cast<long>(n),
                     std::nullopt) != found.chains.begin() + static_cast<long>(n);
  };
  if (missing()) {
    std::vector<Terms::Equation> equations(result.rules.begin(), result.rules.end());
    equations.insert(equations.end(), goals.begin(), goals.end());
    const std::optional<Ordering::Order> order = order_of(result.rules);
    found = reprove(problem.equations, equations, settings, state, order);
    if (order && missing()) found = reprove(problem.equations, equations, settings, state);
    joint = Conversions{found.lemmas,
                        {found.chains.begin() + static_cast<long>(n), found.chains.end()}};
  }
  for (size_t i = 0; i < n; ++i) {
    if (!found.chains[i]) {
      not_written(document, "a rule was not derived from the axioms again");
      return std::nullopt;
    }
    completed.rule_conversions.push_back(std::move(*found.chains[i]));
  }
  completed.lemmas = std::move(found.lemmas);
  return completed;
}

// changes: steps, extended by one step with a rule for each rewrite step from t to its normal
// form (rules terminate).
// returns: the normal form.
Term normalize(const std::vector<Terms::Rule>& rules, Term t,
               std::vector<Conversion::Step>& steps) {
  for (;;) {
    // The first redex in pre-order, found by walking down with a stack of positions.
    bool stepped = false;
    std::vector<std::vector<size_t>> work{{}};
    while (!stepped && !work.empty()) {
      const std::vector<size_t> at = std::move(work.back());
      work.pop_back();
      Term u = t;
      for (size_t i : at) u = u.arg(i);
      if (u.is_var()) continue;
      for (const Terms::Rule& r : rules) {
        Terms::Substitution sigma;
        if (Terms::match_into(r.lhs, u, sigma)) {
          t = Cp::replace_at(t, at, Terms::lift(sigma, r.rhs));
          steps.push_back({at, r, true, t});
          stepped = true;
          break;
        }
      }
      for (size_t i = u.arity(); i-- > 0;) {
        std::vector<size_t> below = at;
        below.push_back(i);
        work.push_back(std::move(below));
      }
    }
    if (!stepped) return t;
  }
}

// needs: the goal's sides have the same normal form in the completed system.
// returns: the goal's conversion by rewriting with the rules, each rule a lemma with its own
// conversion after the lemmas of completed.
Conversions by_rewriting(const Cpf::Completed& completed, const Terms::Equation& goal) {
  Conversions out;
  out.lemmas = completed.lemmas;
  for (size_t i = 0; i < completed.rules.size(); ++i)
    out.lemmas.push_back({completed.rules[i], completed.rule_conversions[i]});
  std::vector<Conversion::Step> left, right;
  const Term nl = normalize(completed.rules, goal.lhs, left);
  const Term nr = normalize(completed.rules, goal.rhs, right);
  if (!(nl == nr)) {
    out.chains.emplace_back();
    return out;
  }
  // From the common normal form back to the right side: each step turned around.
  for (size_t k = right.size(); k-- > 0;)
    left.push_back(
        {right[k].position, right[k].equation, false, k == 0 ? goal.rhs : right[k - 1].term});
  out.chains.push_back(std::move(left));
  return out;
}

}  // namespace

void write_certificates(const std::string& path, const Problem& problem,
                        const Completion::Result& result, const Prefs::Settings& settings,
                        RunState& state) {
  const std::string base = settings.cpf_directory + "/" + Szs::problem_name(path);
  mkdir(settings.cpf_directory.c_str(), 0777);
  std::optional<Cpf::Completed> completed;
  // The conjectures are kept in the reverse of file order; those that follow without a proof of
  // the run are proved again.
  const size_t n = problem.conjectures.size();
  std::vector<Terms::Equation> unproved;
  std::vector<long> unproved_at(n, -1);
  for (size_t i = 0; i < n && i < result.goals.size(); ++i)
    if (result.goals[i] == Completion::GoalStatus::follows &&
        !(i < result.proofs.size() && result.proofs[i])) {
      unproved_at[i] = static_cast<long>(unproved.size());
      unproved.push_back(problem.conjectures[i].equation);
    }
  std::optional<Conversions> joint;
  // Ordered completion without equations left has a terminating system (its order orients every
  // rule), convergent when the critical pairs join, which ground joinability does not promise.
  const bool ordered = result.discipline == Completion::Discipline::ordered;
  if (result.complete && ordered && !result.equations.empty()) {
    not_written(base + ".cpf",
                "ground-complete systems with equations are not certified (that needs the "
                "whole run of ordered completion)");
  } else if (result.complete && ordered && !critical_pairs_join(result.rules)) {
    not_written(base + ".cpf", "a critical pair of the system is only ground-joinable");
  } else if (result.complete) {
    completed = completed_system(problem, result, base + ".cpf", unproved, joint, settings, state);
    if (completed) write_file(base + ".cpf", Cpf::completion_proof(problem.equations, *completed));
  }
  for (size_t i = 0; i < n; ++i) {
    const Conjectures::Conjecture& c = problem.conjectures[i];
    const std::string document = base + "-" + std::to_string(n - i) + ".cpf";
    if (result.goals.size() <= i) break;
    if (result.goals[i] == Completion::GoalStatus::follows) {
      Conversions found;
      if (unproved_at[i] < 0)
        found = conversions(problem.equations, result.facts, {&*result.proofs[i]});
      else if (completed)
        found = by_rewriting(*completed, c.equation);
      else if (joint)
        found = Conversions{joint->lemmas, {joint->chains[static_cast<size_t>(unproved_at[i])]}};
      else
        found = reprove(problem.equations, {c.equation}, settings, state);
      if (found.chains.front())
        write_file(document, Cpf::equational_proof(problem.equations, c.equation, found.lemmas,
                                                   *found.chains.front()));
      else
        not_written(document, "the proof was not found again");
    } else if (result.goals[i] == Completion::GoalStatus::does_not_follow && completed) {
      write_file(document, Cpf::equational_disproof(problem.equations, c.equation, *completed));
    } else if (result.goals[i] == Completion::GoalStatus::does_not_follow) {
      not_written(document, "no certified completed system");
    }
  }
}

}  // namespace Main
