// The loop of ordered completion (see ordered.hpp): the queue of pairs, the facts with their
// proofs, orientation by the current or a newly certified order, inter-reduction, the
// conjectures, the final check and the report.
//
// The queue is ordered by the size of the pair (for a critical pair, of its normal forms when it
// was found), then by age; every twelfth selection takes the oldest pair instead.  Facts are never
// forgotten, since later proofs may go through them; the system holds the current rules and
// equations.  A rule or equation that a newer fact can rewrite leaves the system and comes back as
// a pair that starts from its own fact, so its proof stays a chain of earlier facts.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <optional>
#include <queue>
#include <unordered_set>
#include <utility>

#include "base/debug.hpp"
#include "base/engine_clock.hpp"
#include "base/failure.hpp"
#include "base/prefs.hpp"
#include "completion/heap.hpp"
#include "completion/huet.hpp"
#include "completion/ordered.hpp"
#include "io/print.hpp"
#include "termination/certificate.hpp"
#include "termination/checker.hpp"
#include "terms/substitution.hpp"

namespace Ordered {
namespace {

using Terms::Term;

struct Queued {
  long size;
  long age;
  Pair pair;
  bool critical;  // a critical pair, whose two facts are the steps of its chain
};

// Every this many selections the oldest pair is taken instead of the smallest, so that a large
// pair cannot wait forever behind a stream of small ones.
constexpr long kOldestEvery = 12;

// The pairs waiting, selected smallest first (then oldest), with every kOldestEvery-th selection
// the oldest.
class Work {
 public:
  bool empty() const { return pending_.empty(); }

  void push(Queued item) {
    by_size_.push({item.size, item.age});
    pending_.emplace(item.age, std::move(item));
  }

  // needs: !empty().
  Queued take() {
    auto chosen = pending_.begin();
    if (++selections_ % kOldestEvery != 0) {
      while (!pending_.count(by_size_.top().second)) by_size_.pop();
      chosen = pending_.find(by_size_.top().second);
      by_size_.pop();
    }
    Queued item = std::move(chosen->second);
    pending_.erase(chosen);
    return item;
  }

 private:
  using Key = std::pair<long, long>;  // size, age
  std::map<long, Queued> pending_;    // by age
  std::priority_queue<Key, std::vector<Key>, std::greater<Key>> by_size_;
  long selections_ = 0;
};

struct Goal {
  Conjectures::Conjecture original;
  Conjectures::Conjecture conjecture;                            // Skolemized
  std::vector<std::pair<Terms::Name, Terms::Variable>> skolems;  // each constant's variable
  bool decided = false;
  Completion::GoalStatus status = Completion::GoalStatus::open;
  std::optional<Completion::GoalProof> proof;

  // t with the Skolem constants turned back into the conjecture's variables.
  Term unskolemized(const Term& t) const {
    if (t.is_var()) return t;
    if (t.arity() == 0)
      for (const auto& [name, v] : skolems)
        if (t.name() == name) return Terms::var(v);
    std::vector<Term> args;
    for (const Term& a : t.args()) args.push_back(unskolemized(a));
    return Terms::app(t.name(), std::move(args));
  }

  // Reports the verdict from the normal forms of the Skolemized sides, in the conjecture's own
  // variables.
  // needs: the system is ground-complete, or ns and nt are equal.
  void report(const Term& ns, const Term& nt, bool shown) {
    if (shown) Conjectures::report_verdict(original, unskolemized(ns), unskolemized(nt));
    decided = true;
    status = Completion::decided_in_complete_system(original, ns == nt);
  }
};

void collect_symbols(const Term& t, std::vector<std::string>& names) {
  if (t.is_var()) return;
  names.push_back(t.name().str());
  for (const Term& a : t.args()) collect_symbols(a, names);
}

// The conjectures with every variable replaced by a fresh constant ("sk" and the variable's
// name in lower case, with underscores added while the name is taken).
std::vector<Goal> skolemize(const std::vector<Terms::Equation>& equations,
                            const std::vector<Conjectures::Conjecture>& conjectures) {
  std::vector<std::string> axiom_symbols;
  for (const Terms::Equation& e : equations) {
    collect_symbols(e.lhs, axiom_symbols);
    collect_symbols(e.rhs, axiom_symbols);
  }
  std::vector<Goal> goals;
  for (const Conjectures::Conjecture& c : conjectures) {
    std::vector<std::string> taken = axiom_symbols;
    collect_symbols(c.equation.lhs, taken);
    collect_symbols(c.equation.rhs, taken);
    Terms::Substitution sigma;
    Goal goal{c, c, {}, false, Completion::GoalStatus::open, std::nullopt};
    for (const Terms::Variable& v : Terms::find_vars_all({c.equation.lhs, c.equation.rhs})) {
      std::string name = "sk" + Print::string_of_variable(v);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      while (std::find(taken.begin(), taken.end(), name) != taken.end()) name += "_";
      taken.push_back(name);
      sigma.bind(v, Terms::constant(name));
      goal.skolems.emplace_back(Terms::Name::intern(name), v);
    }
    goal.conjecture.equation = {Terms::lift(sigma, c.equation.lhs),
                                Terms::lift(sigma, c.equation.rhs)};
    goals.push_back(std::move(goal));
  }
  return goals;
}

// The chain from the normal form of a back to a (the steps of its normalization reversed).
std::vector<Derivation::Step> reversed(const Term& a, const std::vector<Derivation::Step>& steps) {
  std::vector<Derivation::Step> out;
  for (size_t k = steps.size(); k-- > 0;) out.push_back({steps[k].fact, k ? steps[k - 1].term : a});
  return out;
}

// Renames the variables of s = t to the smallest suffixes free for their names, in order of first
// occurrence (X6, Y6, X2 become X0, Y0, X1), so that suffixes do not grow as facts are renamed
// apart from each other.
Terms::Substitution tidy_variables(const Term& s, const Term& t) {
  Terms::Substitution rho;
  std::unordered_map<uint32_t, long> next_suffix;
  for (const Terms::Variable& v : Terms::find_vars_all({s, t})) {
    const long suffix = next_suffix[v.name.id()]++;
    if (suffix != v.suffix) rho.bind(v, Terms::var(v.name, suffix));
  }
  return rho;
}

void append(std::vector<Derivation::Step>& to, const std::vector<Derivation::Step>& steps) {
  to.insert(to.end(), steps.begin(), steps.end());
}

std::vector<Terms::Rule> equations_of(const std::vector<Entry>& entries) {
  std::vector<Terms::Rule> out;
  for (const Entry& e : entries) out.push_back(e.equation);
  return out;
}

class Engine {
 public:
  Engine(const std::vector<Terms::Equation>& equations,
         const std::vector<Conjectures::Conjecture>& conjectures, const Settings& settings)
      : settings_(settings), axioms_(equations), goals_(skolemize(equations, conjectures)) {}

  Completion::Result run() {
    collect_constants();
    for (const Terms::Equation& e : axioms_) {
      axiom_facts_.push_back(add_fact({e, true, {}}));
      push(Pair{e.lhs, {{axiom_facts_.back(), e.rhs}}});
    }
    if (decide_goals()) return result(false);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      if (settings_.seconds > 0 &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
              settings_.seconds)
        return result(false);
      if (queue_.empty() && !refill()) break;
      Queued top = queue_.take();
      if (top.critical && orphan(top.pair)) continue;
      if (process(top.pair) && decide_goals()) return result(false);
    }
    if (settings_.report) report_ground_completion();
    Debug::maybe_debug(Debug::Level::info, "Deciding remaining conjectures...");
    for (Goal& g : goals_)
      if (!g.decided) decide_finally(g);
    return result(true);
  }

 private:
  void collect_constants() {
    std::vector<Term> sides;
    for (const Terms::Equation& e : axioms_) sides.insert(sides.end(), {e.lhs, e.rhs});
    for (const Goal& g : goals_)
      sides.insert(sides.end(), {g.conjecture.equation.lhs, g.conjecture.equation.rhs});
    std::unordered_set<Term, Terms::TermHash> seen;
    for (const Term& side : sides) add_constants(side, seen);
  }

  void add_constants(const Term& t, std::unordered_set<Term, Terms::TermHash>& seen) {
    if (t.is_var()) return;
    if (t.arity() == 0 && seen.insert(t).second) constants_.push_back(t);
    for (const Term& a : t.args()) add_constants(a, seen);
  }

  long add_fact(Derivation::Fact fact) {
    facts_.push_back(std::move(fact));
    return static_cast<long>(facts_.size()) - 1;
  }

  void push(Pair pair, bool critical = false) {
    const long size = pair.start.size() + pair.end().size();
    queue_.push(Queued{size, age_++, std::move(pair), critical});
  }

  // A new critical pair is weighed by the size of its normal forms in the current system (what it
  // would add if selected now), and left out when they are equal: joinable now, it stays joinable
  // by the same steps, and the final check recomputes every critical pair anyway.
  void push_critical(Pair pair) {
    std::vector<Derivation::Step> ignored;
    const Term s = rewriter().normalize(pair.start, ignored);
    const Term t = rewriter().normalize(pair.end(), ignored);
    if (s == t) return;
    const long size = s.size() + t.size();
    queue_.push(Queued{size, age_++, std::move(pair), true});
  }

  // A critical pair of an entry that has left the system: the entry comes back reduced, with
  // critical pairs of its own, so this one is redundant (the final check does not rely on it).
  bool orphan(const Pair& pair) const {
    for (const Derivation::Step& step : pair.steps)
      if (step.fact >= static_cast<long>(live_.size()) || !live_[step.fact]) return true;
    return false;
  }

  void set_live(long fact, bool live) {
    if (static_cast<long>(live_.size()) <= fact) live_.resize(fact + 1, false);
    live_[fact] = live;
  }

  const Rewriter& rewriter() {
    if (!rewriter_) rewriter_.emplace(system_);
    return *rewriter_;
  }

  void changed() { rewriter_.reset(); }

  // The final check.  returns: false when the system is ground-complete; true after queueing the
  // pairs that failed.  Throws Heap::EmptyHeap when they failed before with the same facts.
  bool refill() {
    std::vector<Pair> failures = ground_check_failures(system_, facts_, axiom_facts_);
    Debug::debug([&] {
      return "Ground check: " + std::to_string(failures.size()) + " pair(s) not joinable";
    });
    if (failures.empty()) return false;
    if (static_cast<long>(facts_.size()) == facts_at_last_check_) throw Heap::EmptyHeap();
    facts_at_last_check_ = static_cast<long>(facts_.size());
    for (Pair& p : failures) {
      const bool critical = p.steps.size() == 2;
      push(std::move(p), critical);
    }
    return true;
  }

  bool known(const Term& s, const Term& t) const {
    for (const Entry& e : system_.equations)
      if (Terms::rule_instance({s, t}, e.equation) || Terms::rule_instance({t, s}, e.equation))
        if (usable_equation(e.equation) || Terms::rule_instance(e.equation, {s, t}) ||
            Terms::rule_instance(e.equation, {t, s}))
          return true;
    return false;
  }

  // returns: whether the pair became a new fact.
  bool process(const Pair& pair) {
    std::optional<EngineClock::Timed> timed(std::in_place, EngineClock::Phase::normalization);
    std::vector<Derivation::Step> left, right;
    const Term s = rewriter().normalize(pair.start, left);
    const Term t = rewriter().normalize(pair.end(), right);
    if (s == t || known(s, t) || ground_joinable(system_, rewriter(), s, t)) return false;
    timed.reset();
    std::vector<Derivation::Step> chain = reversed(pair.start, left);
    append(chain, pair.steps);
    append(chain, right);
    const Terms::Substitution rho = tidy_variables(s, t);
    if (!rho.empty())
      for (Derivation::Step& step : chain) step.term = Terms::lift(rho, step.term);
    const long fact =
        add_fact({{Terms::lift(rho, s), Terms::lift(rho, t)}, false, std::move(chain)});
    const Terms::Equation& equation = facts_[fact].equation;
    Debug::trace([&] {
      return "New fact " + std::to_string(fact) + ": " + Print::string_of_identity(equation);
    });
    add_entry(orient(Entry{equation, fact}));
    push_least_instances(fact);
    return true;
  }

  // An equation with a variable on one side only cannot rewrite; its instances with those
  // variables set to the least constant often can (f(X) = g(Y) gives f(X) = g(c)).  They follow
  // from the fact in one step, so they go into the queue as pairs.
  void push_least_instances(long fact) {
    const Terms::Equation e = facts_[fact].equation;
    const std::optional<Term> least = least_constant();
    if (!least) return;
    for (const auto& [from, to] : {std::pair{e.lhs, e.rhs}, std::pair{e.rhs, e.lhs}}) {
      if (Terms::subset_vars(to, from)) continue;
      Terms::Substitution bottom;
      const std::vector<Terms::Variable> own = Terms::find_vars_all({from});
      for (const Terms::Variable& v : Terms::find_vars_all({to}))
        if (std::find(own.begin(), own.end(), v) == own.end()) bottom.bind(v, *least);
      push(Pair{from, {{fact, Terms::lift(bottom, to)}}});
    }
  }

  // returns: the least constant of the problem in the current order, if it has any.
  std::optional<Term> least_constant() const {
    std::optional<Term> least;
    for (const Term& c : constants_)
      if (!least || Ordering::greater(system_.order, *least, c)) least = c;
    return least;
  }

  // A new certified order under which every rule and candidate decrease, if the prover gives one.
  std::optional<Ordering::Order> certified(const Terms::Rule& candidate) const {
    if (candidate.lhs.is_var() || !Terms::subset_vars(candidate.rhs, candidate.lhs))
      return std::nullopt;
    if (Terms::try_match_subterm(candidate.lhs, candidate.rhs)) return std::nullopt;
    std::vector<Terms::Rule> rules{candidate};
    for (const Entry& r : system_.rules) rules.push_back(r.equation);
    return Certificate::certify(rules);
  }

  // returns: the entry as a rule (oriented) with is_rule, or as it is.
  std::pair<Entry, bool> orient(Entry e) {
    EngineClock::Timed timed(EngineClock::Phase::orientation);
    const Term l = e.equation.lhs, r = e.equation.rhs;
    if (Ordering::greater(system_.order, l, r)) return {e, true};
    if (Ordering::greater(system_.order, r, l)) return {Entry{{r, l}, e.fact}, true};
    if (!settings_.ask_prover) return {e, false};
    for (const Terms::Rule& candidate : {Terms::Rule{l, r}, Terms::Rule{r, l}})
      if (std::optional<Ordering::Order> order = certified(candidate)) {
        system_.order = std::move(*order);
        Debug::debug([&] { return "Order: " + Ordering::describe(system_.order); });
        return {Entry{candidate, e.fact}, true};
      }
    return {e, false};
  }

  void add_entry(const std::pair<Entry, bool>& oriented) {
    const Entry& entry = oriented.first;
    System single{system_.order, {}, {}};
    (oriented.second ? single.rules : single.equations).push_back(entry);
    const Rewriter reducer(single);
    reduce(system_.rules, reducer);
    reduce(system_.equations, reducer);
    (oriented.second ? system_.rules : system_.equations).push_back(entry);
    set_live(entry.fact, true);
    changed();
    const std::vector<Direction> all = directions(system_);
    long shift = 0;
    for (const Direction& d : all)
      shift = std::max({shift, d.lhs.max_suffix(), d.rhs.max_suffix()});
    // The new entry's directions, renamed apart from the whole system once.
    std::vector<Direction> mine;
    for (const Direction& own : directions(single)) mine.push_back(renamed(own, shift + 1));
    std::vector<Pair> found;
    {
      EngineClock::Timed timed(EngineClock::Phase::critical_pairs);
      for (const Direction& other : all)
        for (const Direction& own : mine) {
          overlaps_apart(own, other, system_.order, true, found);
          if (other.fact == own.fact) continue;
          overlaps_apart(other, own, system_.order, true, found);
        }
    }
    EngineClock::Timed timed(EngineClock::Phase::normalization);
    for (Pair& p : found) push_critical(std::move(p));
  }

  // Moves the entries that reducer can rewrite back into the queue.
  void reduce(std::vector<Entry>& entries, const Rewriter& reducer) {
    EngineClock::Timed timed(EngineClock::Phase::normalization);
    std::vector<Entry> kept;
    for (const Entry& e : entries) {
      std::vector<Derivation::Step> steps;
      reducer.normalize(e.equation.lhs, steps);
      reducer.normalize(e.equation.rhs, steps);
      if (steps.empty()) {
        kept.push_back(e);
      } else {
        set_live(e.fact, false);
        push(Pair{e.equation.lhs, {{e.fact, e.equation.rhs}}});
      }
    }
    entries = std::move(kept);
  }

  // returns: every conjecture follows and the run may stop (complete is off).
  bool decide_goals() {
    bool open = false;
    for (Goal& g : goals_) {
      if (g.decided) continue;
      std::vector<Derivation::Step> left, right;
      const Term ns = rewriter().normalize(g.conjecture.equation.lhs, left);
      const Term nt = rewriter().normalize(g.conjecture.equation.rhs, right);
      if (!(ns == nt)) {
        open = true;
        continue;
      }
      append(left, reversed(g.conjecture.equation.rhs, right));
      check_proof(g.conjecture.equation, left);
      g.proof = Completion::GoalProof{g.conjecture.equation, std::move(left), g.skolems};
      g.report(ns, nt, settings_.report);
    }
    return !open && !goals_.empty() && !Prefs::complete;
  }

  void check_proof(const Terms::Equation& goal, const std::vector<Derivation::Step>& steps) {
    std::string problem = Derivation::check_facts(axioms_, facts_);
    if (problem.empty()) problem = Derivation::check_goal(facts_, goal, steps);
    if (!problem.empty()) throw Korvath::Failure("Proof check failed: " + problem);
  }

  void decide_finally(Goal& g) {
    std::vector<Derivation::Step> ignored;
    const Term ns = rewriter().normalize(g.conjecture.equation.lhs, ignored);
    const Term nt = rewriter().normalize(g.conjecture.equation.rhs, ignored);
    g.report(ns, nt, settings_.report);
  }

  // complete: the system is ground-complete (else the run stopped when every conjecture
  // followed).
  Completion::Result result(bool complete) const {
    Completion::Result out;
    out.discipline = Completion::Discipline::ordered;
    out.complete = complete;
    if (complete) {
      out.rules = equations_of(system_.rules);
      out.equations = equations_of(system_.equations);
    }
    for (const Goal& g : goals_) {
      out.goals.push_back(g.status);
      out.proofs.push_back(g.proof);
    }
    out.facts = facts_;
    return out;
  }

  void report_ground_completion() const {
    using Debug::Level;
    const bool ground = !system_.equations.empty();
    Debug::maybe_debug(Level::quiet,
                       ground ? "******* GROUND COMPLETION *******" : "******* COMPLETION *******");
    if (!system_.rules.empty())
      Debug::maybe_debug(Level::quiet, Print::string_of_rules(equations_of(system_.rules)));
    for (const Entry& e : system_.equations)
      Debug::maybe_debug(Level::quiet, Print::string_of_identity(e.equation));
    Debug::maybe_debug(Level::quiet, "**************************");
    Debug::maybe_debug(Level::info, "Order: " + Ordering::describe(system_.order));
    Debug::maybe_debug(Level::info, "Facts: " + std::to_string(facts_.size()));
    Debug::maybe_debug(Level::info, "Calls to " + Checker::checker_name() + ": " +
                                        std::to_string(Checker::checker_calls));
  }

  Settings settings_;
  std::vector<Terms::Equation> axioms_;
  std::vector<Goal> goals_;
  System system_;
  std::vector<Derivation::Fact> facts_;
  std::vector<long> axiom_facts_;
  Work queue_;
  long age_ = 0;
  long facts_at_last_check_ = -1;
  std::vector<bool> live_;       // by fact: an entry of the system
  std::vector<Term> constants_;  // of the axioms and the Skolemized conjectures
  std::optional<Rewriter> rewriter_;
};

}  // namespace

Completion::Result run(const std::vector<Terms::Equation>& equations,
                       const std::vector<Conjectures::Conjecture>& conjectures,
                       const Settings& settings) {
  if (settings.seconds <= 0) Huet::arm_timeout();
  return Engine(equations, conjectures, settings).run();
}

}  // namespace Ordered
