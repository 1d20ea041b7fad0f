// The loop of ordered completion (see ordered.hpp): the queue of pairs, the facts with their
// proofs, orientation by the current or a newly certified order, inter-reduction, the
// conjectures, the final check and the report.
//
// The queue is ordered by the weight of the pair (for a critical pair, of its normal forms when it
// was found), then by age; every twelfth selection takes the oldest pair instead.  The weight is
// the size, with a surcharge for each occurrence of a symbol that the goals lack (as written and
// in their normal forms so far), so that among pairs of about one size those that speak of the
// goals come first; the oldest pair's share keeps the selection fair.  Pairs that are joinable or
// subsumed when they are found or taken are dropped (ordered_redundancy.hpp).  Facts are never
// forgotten, since later proofs may go through them; the system holds the current rules and
// equations.  A rule or equation that a newer fact can rewrite leaves the system and comes back as
// a pair that starts from its own fact, so its proof stays a chain of earlier facts.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <set>
#include <unordered_set>
#include <utility>

#include "base/debug.hpp"
#include "base/engine_clock.hpp"
#include "base/failure.hpp"
#include "completion/heap.hpp"
#include "completion/huet.hpp"
#include "completion/ordered.hpp"
#include "completion/ordered_precedence.hpp"
#include "completion/ordered_redundancy.hpp"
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

// What each occurrence of a symbol that no goal has adds to a pair's weight (Engine::weight).
constexpr long kOffGoalWeight = 1;

// The pairs waiting, selected smallest first (then oldest), with every kOldestEvery-th selection
// the oldest.
class Work {
 public:
  bool empty() const { return pending_.empty(); }

  // The sizes of the pairs waiting, summed (part of a branch's cost).
  long total_size() const { return total_size_; }

  void push(Queued item) {
    total_size_ += item.size;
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
    total_size_ -= item.size;
    return item;
  }

 private:
  using Key = std::pair<long, long>;  // size, age
  std::map<long, Queued> pending_;    // by age
  std::priority_queue<Key, std::vector<Key>, std::greater<Key>> by_size_;
  long selections_ = 0;
  long total_size_ = 0;
};

struct Goal {
  Conjectures::Conjecture original;
  Conjectures::Conjecture conjecture;                            // Skolemized
  std::vector<std::pair<Terms::Name, Terms::Variable>> skolems;  // each constant's variable
  bool decided = false;
  Completion::GoalStatus status = Completion::GoalStatus::open;
  std::optional<Completion::GoalProof> proof;
  // Whether the verdict line has been written; shared by the branches of a run, so that a goal
  // decided in several of them is reported once.
  std::shared_ptr<bool> reported = std::make_shared<bool>(false);
  // A goal that asks for an instance (see ordered.hpp): its variables, the fresh symbols q, yes
  // and no of its hypotheses, and the candidate instances met so far (the first: none bound).
  bool existential = false;
  std::vector<Terms::Variable> vars;
  Terms::Name q, yes, no;
  std::vector<std::vector<Term>> candidates;       // the terms for vars
  std::set<std::vector<const Terms::Node*>> seen;  // every candidate so far (kept alive above)

  // t with the Skolem constants turned back into the conjecture's variables.
  Term unskolemized(const Term& t) const { return Completion::unskolemized(t, skolems); }

  // Reports the verdict from the normal forms of the Skolemized sides, in the conjecture's own
  // variables.
  // needs: the system is ground-complete, or ns and nt are equal.
  void report(const Term& ns, const Term& nt, bool shown) {
    if (shown && !*reported)
      Conjectures::report_verdict(original, unskolemized(ns), unskolemized(nt));
    if (shown) *reported = true;
    decided = true;
    status = Completion::decided_in_complete_system(original, ns == nt);
  }
};

void collect_symbols(const Term& t, std::vector<std::string>& names) {
  if (t.is_var()) return;
  names.push_back(t.name().str());
  for (const Term& a : t.args()) collect_symbols(a, names);
}

// name, with underscores added while it is taken.
std::string fresh(std::string name, std::vector<std::string>& taken) {
  while (std::find(taken.begin(), taken.end(), name) != taken.end()) name += "_";
  taken.push_back(name);
  return name;
}

// The conjectures with every variable replaced by a fresh constant ("sk" and the variable's
// name in lower case, with underscores added while the name is taken); a negated conjecture with
// variables, as written, keeps them and gets fresh symbols for its hypotheses instead.
std::vector<Goal> skolemize(const std::vector<Terms::Equation>& equations,
                            const std::vector<Conjectures::Conjecture>& conjectures) {
  std::vector<std::string> axiom_symbols;
  for (const Terms::Equation& e : equations) {
    collect_symbols(e.lhs, axiom_symbols);
    collect_symbols(e.rhs, axiom_symbols);
  }
  std::vector<std::string> every_symbol = axiom_symbols;  // and the fresh ones so far
  for (const Conjectures::Conjecture& c : conjectures) {
    collect_symbols(c.equation.lhs, every_symbol);
    collect_symbols(c.equation.rhs, every_symbol);
  }
  std::vector<Goal> goals;
  for (const Conjectures::Conjecture& c : conjectures) {
    std::vector<std::string> taken = axiom_symbols;
    collect_symbols(c.equation.lhs, taken);
    collect_symbols(c.equation.rhs, taken);
    Terms::Substitution sigma;
    Goal goal;
    goal.original = c;
    goal.conjecture = c;
    const std::vector<Terms::Variable> vars =
        Terms::find_vars_all({c.equation.lhs, c.equation.rhs});
    if (c.as_written && !c.positive && !vars.empty()) {
      goal.existential = true;
      goal.vars = vars;
      taken = every_symbol;
      goal.q = Terms::Name::intern(fresh("eq", taken));
      goal.yes = Terms::Name::intern(fresh("true", taken));
      goal.no = Terms::Name::intern(fresh("false", taken));
      every_symbol = std::move(taken);
      goal.candidates.push_back(
          std::vector<Term>(vars.size(), Terms::Term()));  // null: set to the least constant
      goals.push_back(std::move(goal));
      continue;
    }
    for (const Terms::Variable& v : vars) {
      std::string name = "sk" + Print::string_of_variable(v);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      name = fresh(name, taken);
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
// apart from each other.  The variables of the chain between them that s and t lack (a one-sided
// variable of a fact used on the way) get the suffixes after those, so that no two meet.
Terms::Substitution tidy_variables(const Term& s, const Term& t,
                                   const std::vector<Derivation::Step>& chain) {
  Terms::Substitution rho;
  std::unordered_map<uint32_t, long> next_suffix;
  bool changed = false;
  std::vector<Term> terms{s, t};
  for (const Derivation::Step& step : chain) terms.push_back(step.term);
  for (const Terms::Variable& v : Terms::find_vars_all(terms)) {
    const long suffix = next_suffix[v.name.id()]++;
    rho.bind(v, Terms::var(v.name, suffix));
    changed = changed || suffix != v.suffix;
  }
  return changed ? rho : Terms::Substitution();
}

void append(std::vector<Derivation::Step>& to, const std::vector<Derivation::Step>& steps) {
  to.insert(to.end(), steps.begin(), steps.end());
}

std::vector<Terms::Rule> equations_of(const std::vector<Entry>& entries) {
  std::vector<Terms::Rule> out;
  for (const Entry& e : entries) out.push_back(e.equation);
  return out;
}

// Where a run stands after a step.
enum class State {
  working,          // go on
  split,            // a new fact has several orientations: the run goes on in its branches
  stopped,          // settings.seconds ran out
  decided,          // every conjecture follows (and --complete is off)
  ground_complete,  // the queue is empty and the final check found nothing new
  closed,           // the branch's rule has no certified order
};

// One way of adding a new fact to the system: as a rule, under order when the prover certified a
// new one, or as an equation.
struct Orientation {
  Entry entry;
  bool rule;
  std::optional<Ordering::Order> order;
  // A rule whose order the prover is asked for only when its branch is first worked on (most
  // branches never are).
  bool to_certify = false;
};

// The rewriter of the current system, built when first needed and then kept in step with it (add,
// remove; the order and the least constant it follows itself).  A copy starts empty: the rewriter
// refers to the system it was built for.
class RewriterCache {
 public:
  RewriterCache() = default;
  RewriterCache(const RewriterCache&) {}
  RewriterCache& operator=(const RewriterCache&) {
    rewriter_.reset();
    return *this;
  }
  const Rewriter& get(const System& system) {
    if (!rewriter_) rewriter_.emplace(system);
    return *rewriter_;
  }
  // The system's changes, passed on to the rewriter once it is built (until then, it is built
  // from the system as it is when first needed).
  void add(const Entry& entry, bool rule) {
    if (rewriter_) rewriter_->add(entry, rule);
  }
  void remove(long fact) {
    if (rewriter_) rewriter_->remove(fact);
  }

 private:
  std::optional<Rewriter> rewriter_;
};

class Engine {
 public:
  Engine(const std::vector<Terms::Equation>& equations,
         const std::vector<Conjectures::Conjecture>& conjectures, Checker::Session& session,
         const Settings& settings)
      : session_(session),
        settings_(settings),
        axioms_(equations),
        goals_(skolemize(equations, conjectures)) {}

  // A run without branches: every new fact takes its first orientation.
  Completion::Result run() {
    State state = start();
    while (state == State::working) state = step();
    return finish(state);
  }

  // Puts the axioms (and the hypotheses of existential goals) into the queue.  returns: decided
  // when they decide every conjecture already, else working.
  State start() {
    if (settings_.order) system_.order = *settings_.order;
    checked_axioms_ = axioms_;
    for (const Goal& g : goals_)
      if (g.existential) {
        existential_goals_ = true;
        const auto [reflexive, denial] = hypotheses(g);
        checked_axioms_.insert(checked_axioms_.end(), {reflexive, denial});
      }
    collect_constants();
    for (const Goal& g : goals_) {
      note_goal_symbols(g.conjecture.equation.lhs);
      note_goal_symbols(g.conjecture.equation.rhs);
      if (g.existential)
        for (const Terms::Name& f : {g.q, g.yes, g.no}) goal_symbols_.insert(f.id());
    }
    for (const Terms::Equation& e : checked_axioms_) {
      axiom_facts_.push_back(add_fact({e, true, {}}));
      push(Pair{e.lhs, {{axiom_facts_.back(), e.rhs}}});
    }
    start_ = std::chrono::steady_clock::now();
    return decide_goals() ? State::decided : State::working;
  }

  // Selects one pair and processes it.  Throws Heap::EmptyHeap when the search has run out.
  State step() {
    if (pending_) return take_pending();
    if (settings_.seconds > 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() >
            settings_.seconds)
      return State::stopped;
    if (queue_.empty() && !refill()) return State::ground_complete;
    Queued top = queue_.take();
    if (top.critical && orphan(top.pair)) return State::working;
    const bool changed = process(top.pair);
    if (!split_.empty()) return State::split;
    return changed && decide_goals() ? State::decided : State::working;
  }

  // needs: run's last step split.  returns: the run for each orientation of the new fact (only
  // the first when all is false; run itself takes that one, the others are copies), each with its
  // state after adding it.
  static std::vector<std::pair<std::unique_ptr<Engine>, State>> branches(
      std::unique_ptr<Engine> run, bool all) {
    const std::vector<Orientation> split = std::move(run->split_);
    run->split_.clear();
    std::vector<std::unique_ptr<Engine>> children;
    if (all)
      for (size_t k = 1; k < split.size(); ++k) children.push_back(std::make_unique<Engine>(*run));
    children.insert(children.begin(), std::move(run));
    std::vector<std::pair<std::unique_ptr<Engine>, State>> out;
    for (size_t k = 0; k < children.size(); ++k) {
      const Orientation& o = split[k];
      std::unique_ptr<Engine>& child = children[k];
      if (!o.rule && split.front().rule) ++child->kept_equations_;
      State state = State::working;
      if (o.to_certify)
        child->pending_ = o;
      else if (child->add_orientation(o), child->decide_goals())
        state = State::decided;
      out.emplace_back(std::move(child), state);
    }
    return out;
  }

  long facts() const { return static_cast<long>(facts_.size()); }

  // returns: the cost of going on with this run: the sizes of the pairs waiting and of the
  // system's rules and equations, doubled for each fact kept as an equation where a rule was
  // certified.  A completion is what the user asked for; a ground completion with such equations
  // is the fallback, searched when the branches with rules have grown much larger.
  long cost() const {
    long size = queue_.total_size();
    for (const std::vector<Entry>* entries : {&system_.rules, &system_.equations})
      for (const Entry& e : *entries) size += e.equation.lhs.size() + e.equation.rhs.size();
    return kept_equations_ >= kMaxDoublings ? std::numeric_limits<long>::max() / 2
                                            : size << kept_equations_;
  }

  // returns: the result of a run that stopped in state (not working or split).
  Completion::Result finish(State state) {
    if (state != State::ground_complete) return result(false);
    if (settings_.report) report_ground_completion();
    Debug::maybe_debug(Debug::Level::info, "Deciding remaining conjectures...");
    for (Goal& g : goals_)
      if (!g.decided) decide_finally(g);
    return result(true);
  }

 private:
  // The two hypotheses of an existential goal: q(X,X,Y1..Yn) = yes and q(s,t,X1..Xn) = no.
  static std::pair<Terms::Equation, Terms::Equation> hypotheses(const Goal& g) {
    long free = 0;
    for (const Terms::Variable& v : g.vars) free = std::max(free, v.suffix + 1);
    const Term x = Terms::var("X", free);
    std::vector<Term> same{x, x}, goal{g.conjecture.equation.lhs, g.conjecture.equation.rhs};
    for (const Terms::Variable& v : g.vars) {
      same.push_back(Terms::var(v.name, v.suffix + free + 1));
      goal.push_back(Terms::var(v));
    }
    return {{Terms::app(g.q, std::move(same)), Terms::app(g.yes, std::vector<Term>{})},
            {Terms::app(g.q, std::move(goal)), Terms::app(g.no, std::vector<Term>{})}};
  }

  void collect_constants() {
    std::vector<Term> sides;
    for (const Terms::Equation& e : checked_axioms_) sides.insert(sides.end(), {e.lhs, e.rhs});
    for (const Goal& g : goals_)
      sides.insert(sides.end(), {g.conjecture.equation.lhs, g.conjecture.equation.rhs});
    std::unordered_set<Term, Terms::TermHash> seen;
    for (const Term& side : sides) add_constants(side, seen);
    defined_ = defined_symbols(axioms_);
    system_.order = with_defined_on_top(system_.order, defined_);
    system_.least = least_constant();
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
    const long size = weight(pair.start) + weight(pair.end());
    queue_.push(Queued{size, age_++, std::move(pair), critical});
  }

  // The weight of a side of a pair: its size, and kOffGoalWeight more for each occurrence of a
  // symbol that no goal has (as written or in a normal form met so far).  Pairs about the goals'
  // symbols thus come first among pairs of one size; without goals the weight is the size.
  long weight(const Term& t) const {
    if (goal_symbols_.empty() || t.is_var()) return t.size();
    long total = goal_symbols_.count(t.name().id()) ? 1 : 1 + kOffGoalWeight;
    for (const Term& a : t.args()) total += weight(a);
    return total;
  }

  void note_goal_symbols(const Term& t) {
    if (t.is_var()) return;
    goal_symbols_.insert(t.name().id());
    for (const Term& a : t.args()) note_goal_symbols(a);
  }

  // A new critical pair is weighed by the size of its normal forms in the current system (what it
  // would add if selected now), and left out when they are equal or subsumed by an equation
  // (ordered_redundancy.hpp): joinable now, it stays joinable by the same steps, and the final
  // check recomputes every critical pair anyway.
  void push_critical(Pair pair) {
    const Term s = rewriter().normal_form(pair.start);
    const Term t = rewriter().normal_form(pair.end());
    if (s == t || subsumed(system_.equations, s, t)) return;
    const long size = weight(s) + weight(t);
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

  const Rewriter& rewriter() { return rewriter_.get(system_); }

  // changes: the system and its rewriter, which hold entry as a rule with rule, else as an
  // equation.
  void enter(const Entry& entry, bool rule) {
    (rule ? system_.rules : system_.equations).push_back(entry);
    rewriter_.add(entry, rule);
    set_live(entry.fact, true);
  }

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

  // returns: whether the pair became a new fact.
  bool process(const Pair& pair) {
    std::optional<EngineClock::Timed> timed(std::in_place, EngineClock::Phase::normalization);
    std::vector<Derivation::Step> left, right;
    const Term s = rewriter().normalize(pair.start, left);
    const Term t = rewriter().normalize(pair.end(), right);
    const bool candidates = note_candidates(pair, left, right);
    if (s == t || ground_joinable(system_, rewriter(), s, t)) return candidates;
    timed.reset();
    std::vector<Derivation::Step> chain = reversed(pair.start, left);
    append(chain, pair.steps);
    append(chain, right);
    const Terms::Substitution rho = tidy_variables(s, t, chain);
    if (!rho.empty())
      for (Derivation::Step& step : chain) step.term = Terms::lift(rho, step.term);
    const long fact =
        add_fact({{Terms::lift(rho, s), Terms::lift(rho, t)}, false, std::move(chain)});
    const Terms::Equation& equation = facts_[fact].equation;
    Debug::trace([&] {
      return "New fact " + std::to_string(fact) + ": " + Print::string_of_identity(equation);
    });
    std::vector<Orientation> options = orientations(Entry{equation, fact});
    if (options.size() > 1)
      split_ = std::move(options);
    else
      add_orientation(options.front());
    return true;
  }

  // returns: the least constant of the problem in the current order, if it has any.
  std::optional<Term> least_constant() const {
    std::optional<Term> least;
    for (const Term& c : constants_)
      if (!least || Ordering::greater(system_.order, *least, c)) least = c;
    return least;
  }

  // The rule of a branch whose order is still to be certified joins the system, or the branch is
  // closed.
  State take_pending() {
    Orientation o = std::move(*pending_);
    pending_.reset();
    {
      EngineClock::Timed timed(EngineClock::Phase::orientation);
      o.order = certified(o.entry.equation);
    }
    if (!o.order) return State::closed;
    add_orientation(o);
    return decide_goals() ? State::decided : State::working;
  }

  // returns: no order can orient candidate (its left side is a variable or lies within its right
  // side, or its right side has a variable that its left side lacks).
  static bool unorientable(const Terms::Rule& candidate) {
    return candidate.lhs.is_var() || !Terms::subset_vars(candidate.rhs, candidate.lhs) ||
           Terms::try_match_subterm(candidate.lhs, candidate.rhs);
  }

  // A new certified order under which every rule and candidate decrease, if the prover gives one.
  std::optional<Ordering::Order> certified(const Terms::Rule& candidate) const {
    if (unorientable(candidate)) return std::nullopt;
    std::vector<Terms::Rule> rules{candidate};
    for (const Entry& r : system_.rules) rules.push_back(r.equation);
    return Certificate::certify(rules, session_);
  }

  // returns: the ways of adding the entry to the system, the preferred first.  The current order
  // settles it when it orients the entry, with branches only when every placement of the symbols
  // outside its precedence would: else that orientation is an accident of the default precedence
  // of those symbols, and it is only the first way.  Then each other direction that the prover
  // certifies together with the rules is a way, and so is keeping the entry as an equation.
  // Without branches, only the first of these.
  std::vector<Orientation> orientations(const Entry& e) {
    EngineClock::Timed timed(EngineClock::Phase::orientation);
    const Term l = e.equation.lhs, r = e.equation.rhs;
    std::optional<Orientation> by_order;
    if (Ordering::greater(system_.order, l, r))
      by_order = Orientation{e, true, std::nullopt};
    else if (Ordering::greater(system_.order, r, l))
      by_order = Orientation{Entry{{r, l}, e.fact}, true, std::nullopt};
    if (by_order &&
        (!settings_.branch || !settings_.ask_prover || settled(by_order->entry.equation)))
      return {*by_order};
    if (!settings_.ask_prover) return {Orientation{e, false, std::nullopt}};
    std::vector<Orientation> options;
    if (by_order) options.push_back(*by_order);
    for (const Terms::Rule& candidate : {Terms::Rule{l, r}, Terms::Rule{r, l}}) {
      if (by_order && candidate.lhs == by_order->entry.equation.lhs) continue;
      if (!options.empty()) {
        if (!unorientable(candidate))
          options.push_back(Orientation{Entry{candidate, e.fact}, true, std::nullopt, true});
      } else if (std::optional<Ordering::Order> order = certified(candidate)) {
        options.push_back(Orientation{Entry{candidate, e.fact}, true, std::move(order)});
        if (!settings_.branch) return options;
      }
    }
    options.push_back(Orientation{e, false, std::nullopt});
    return options;
  }

  // needs: the current order orients rule.  returns: every order that places the symbols outside
  // its precedence anywhere orients rule too (for KBO: the rule has no such symbol).
  bool settled(const Terms::Rule& rule) const {
    if (system_.order.kind == Ordering::Kind::Kbo)
      return known_symbols(rule.lhs) && known_symbols(rule.rhs);
    Ordering::Order partial = system_.order;
    partial.unknown_incomparable = true;
    return Ordering::greater(partial, rule.lhs, rule.rhs);
  }

  // returns: every function symbol of t has a place in the current order's precedence.
  bool known_symbols(const Term& t) const {
    if (t.is_var()) return true;
    if (!Ordering::known(system_.order, t.name())) return false;
    for (const Term& a : t.args())
      if (!known_symbols(a)) return false;
    return true;
  }

  void add_orientation(const Orientation& o) {
    if (o.order) {
      system_.order = with_defined_on_top(*o.order, defined_);
      system_.least = least_constant();
      Debug::debug([&] { return "Order: " + Ordering::describe(system_.order); });
    }
    add_entry({o.entry, o.rule});
  }

  void add_entry(const std::pair<Entry, bool>& oriented) {
    const Entry& entry = oriented.first;
    System single{system_.order, {}, {}, system_.least};
    (oriented.second ? single.rules : single.equations).push_back(entry);
    const Rewriter reducer(single);
    reduce(system_.rules, reducer);
    reduce(system_.equations, reducer);
    if (!oriented.second) drop_subsumed(entry);
    enter(entry, oriented.second);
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

  // Takes the equations that the new equation subsumes out of the system (backward subsumption,
  // see ordered_redundancy.hpp); their facts stay, their queued pairs become orphans.
  void drop_subsumed(const Entry& entry) {
    std::vector<Entry> kept;
    for (const Entry& e : system_.equations) {
      if (subsumed_by(entry.equation, e.equation.lhs, e.equation.rhs)) {
        Debug::trace([&] { return "Subsumed fact " + std::to_string(e.fact); });
        set_live(e.fact, false);
        rewriter_.remove(e.fact);
      } else {
        kept.push_back(e);
      }
    }
    system_.equations = std::move(kept);
  }

  // Moves the entries that reducer (the new entry alone) can rewrite back into the queue.  This
  // is a scan of the system's sides (under 1% of the time where normalization dominates); the
  // reducer's memo of irreducible subterms, kept across the scan, makes shared subterms cost one
  // test.
  void reduce(std::vector<Entry>& entries, const Rewriter& reducer) {
    EngineClock::Timed timed(EngineClock::Phase::normalization);
    std::vector<Entry> kept;
    for (const Entry& e : entries) {
      if (!reducer.reducible(e.equation.lhs) && !reducer.reducible(e.equation.rhs)) {
        kept.push_back(e);
      } else {
        set_live(e.fact, false);
        rewriter_.remove(e.fact);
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
      if (g.existential) {
        if (!try_candidates(g)) open = true;
        continue;
      }
      std::vector<Derivation::Step> left, right;
      const Term ns = rewriter().normalize(g.conjecture.equation.lhs, left);
      const Term nt = rewriter().normalize(g.conjecture.equation.rhs, right);
      if (!(ns == nt)) {
        note_goal_symbols(ns);
        note_goal_symbols(nt);
        open = true;
        continue;
      }
      append(left, reversed(g.conjecture.equation.rhs, right));
      check_proof(g.conjecture.equation, left);
      g.proof = Completion::GoalProof{g.conjecture.equation, std::move(left), g.skolems};
      g.report(ns, nt, settings_.report);
    }
    return !open && !goals_.empty() && !session_.settings.complete;
  }

  // Every term q(u,v,w1..wn) of an existential goal met on the way from one side of a pair to the
  // other, whose u and v unify, gives the candidate Xi := m(wi) (m the unifier).  Such terms are
  // where the search narrows the goal (q stands only at the root and only axioms act inside it).
  // returns: whether there is a new candidate.
  bool note_candidates(const Pair& pair, const std::vector<Derivation::Step>& left,
                       const std::vector<Derivation::Step>& right) {
    if (!existential_goals_) return false;
    bool found = false;
    const auto note = [&](const Term& u) {
      if (u.is_var() || u.arity() < 2) return;
      for (Goal& g : goals_) {
        if (!g.existential || g.decided || !(u.name() == g.q) || u.arity() != g.vars.size() + 2)
          continue;
        const std::optional<Terms::Substitution> m = Terms::unify(u.arg(0), u.arg(1));
        if (!m) continue;
        std::vector<Term> candidate;
        std::vector<const Terms::Node*> nodes;
        for (size_t i = 0; i < g.vars.size(); ++i) {
          candidate.push_back(Terms::lift(*m, u.arg(i + 2)));
          nodes.push_back(candidate.back().node());
        }
        if (!g.seen.insert(nodes).second) continue;
        g.candidates.push_back(std::move(candidate));
        found = true;
      }
    };
    note(pair.start);
    for (const Derivation::Step& step : pair.steps) note(step.term);
    for (const Derivation::Step& step : left) note(step.term);
    for (const Derivation::Step& step : right) note(step.term);
    return found;
  }

  // returns: the instance of the goal's equation under candidate, with every variable left set to
  // the least constant (if there is one).
  Terms::Equation instance(const Goal& g, const std::vector<Term>& candidate) const {
    Terms::Substitution theta;
    for (size_t i = 0; i < g.vars.size(); ++i)
      if (!candidate[i].is_null()) theta.bind(g.vars[i], candidate[i]);
    Terms::Equation e{Terms::lift(theta, g.conjecture.equation.lhs),
                      Terms::lift(theta, g.conjecture.equation.rhs)};
    if (!system_.least) return e;
    Terms::Substitution bottom;
    for (const Terms::Variable& v : Terms::find_vars_all({e.lhs, e.rhs}))
      bottom.bind(v, *system_.least);
    return {Terms::lift(bottom, e.lhs), Terms::lift(bottom, e.rhs)};
  }

  // Tries the candidate instances of an existential goal; the first whose sides join decides it,
  // after its proof is replayed.  returns: whether the goal is decided.
  bool try_candidates(Goal& g) {
    for (const std::vector<Term>& candidate : g.candidates) {
      const Terms::Equation e = instance(g, candidate);
      std::vector<Derivation::Step> left, right;
      const Term ns = rewriter().normalize(e.lhs, left);
      const Term nt = rewriter().normalize(e.rhs, right);
      if (!(ns == nt)) continue;
      append(left, reversed(e.rhs, right));
      check_proof(e, left);
      if (settings_.report && !*g.reported) {
        Debug::maybe_debug(Debug::Level::info, "Instance: " + Print::string_of_identity(e));
        Conjectures::report_verdict(g.original, ns, nt);
        *g.reported = true;
      }
      g.decided = true;
      g.status = Completion::GoalStatus::follows;
      return true;
    }
    return false;
  }

  void check_proof(const Terms::Equation& goal, const std::vector<Derivation::Step>& steps) {
    std::string problem = Derivation::check_facts(checked_axioms_, facts_);
    if (problem.empty()) problem = Derivation::check_goal(facts_, goal, steps);
    if (!problem.empty()) throw Korvath::Failure("Proof check failed: " + problem);
  }

  void decide_finally(Goal& g) {
    std::vector<Derivation::Step> ignored;
    if (g.existential) {
      if (try_candidates(g)) return;
      const Term yes = rewriter().normalize(Terms::app(g.yes, std::vector<Term>{}), ignored);
      const Term no = rewriter().normalize(Terms::app(g.no, std::vector<Term>{}), ignored);
      if (yes == no)
        throw Korvath::Failure("An instance of " + Print::string_of_identity(g.original.equation) +
                               " follows, but no candidate instance joined");
      const Term ns = rewriter().normalize(g.conjecture.equation.lhs, ignored);
      const Term nt = rewriter().normalize(g.conjecture.equation.rhs, ignored);
      if (ns == nt)
        throw Korvath::Failure("The sides of " + Print::string_of_identity(g.original.equation) +
                               " join, but no instance of it was checked");
      g.report(ns, nt, settings_.report);
      // Ground-complete with true and false apart: no instance of the equation follows.
      g.status = Completion::GoalStatus::does_not_follow;
      return;
    }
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
                       ground ? kGroundCompletionBanner : "******* COMPLETION *******");
    if (!system_.rules.empty())
      Debug::maybe_debug(Level::quiet, Print::string_of_rules(equations_of(system_.rules)));
    for (const Entry& e : system_.equations)
      Debug::maybe_debug(Level::quiet, Print::string_of_identity(e.equation));
    Debug::maybe_debug(Level::quiet, "**************************");
    Debug::maybe_debug(Level::info, "Order: " + Ordering::describe(system_.order));
    Debug::maybe_debug(Level::info, "Facts: " + std::to_string(facts_.size()));
    Debug::maybe_debug(Level::info, "Calls to " + Checker::checker_name() + ": " +
                                        std::to_string(session_.statistics.checker_calls));
  }

  Checker::Session& session_;  // the run's settings and statistics, for the prover's questions
  Settings settings_;
  std::vector<Terms::Equation> axioms_;
  std::vector<Terms::Equation> checked_axioms_;  // and the hypotheses of existential goals
  bool existential_goals_ = false;
  std::vector<Goal> goals_;
  System system_;
  std::vector<Derivation::Fact> facts_;
  std::vector<long> axiom_facts_;
  Work queue_;
  long age_ = 0;
  long facts_at_last_check_ = -1;
  std::vector<bool> live_;                     // by fact: an entry of the system
  std::vector<Term> constants_;                // of the axioms and the Skolemized conjectures
  std::unordered_set<uint32_t> goal_symbols_;  // by name id (weight)
  std::vector<Terms::Name> defined_;  // kept on top of the precedence (ordered_precedence.hpp)
  RewriterCache rewriter_;
  std::chrono::steady_clock::time_point start_;
  std::vector<Orientation> split_;      // the orientations of the last new fact, when it split
  std::optional<Orientation> pending_;  // this branch's rule, to be certified first
  long kept_equations_ = 0;             // facts kept as equations where a rule was certified
  static constexpr long kMaxDoublings = 24;
};

// Open branches beyond this many are not opened: a split then takes its first orientation.  Each
// branch holds a whole copy of the run, so this bounds the memory to a small multiple of one run.
constexpr size_t kMaxOpenBranches = 32;

// The branch being searched best-first yields only to a branch this many times cheaper: right
// after a split the branches cost about the same, and every step adds pairs, so yielding to any
// cheaper one would work on all of them in turn.
constexpr long kYieldFactor = 2;

// The search over the branches of a run.  Two runners take turns, one step each: the first always
// follows the preferred orientation of each split (the run without branches), the second works on
// the open branches best-first, by cost.  So the search is at most about twice as slow as the run
// without branches where that one succeeds, and still reaches the other branches.  A split goes on
// with the preferred orientation and queues the others; the best-first runner yields, after a new
// fact, to an open branch kYieldFactor times cheaper; a branch whose search runs out, or whose rule
// the prover does not certify, is closed.  Among open branches of one cost, the one opened first is
// taken.
class Search {
 public:
  // Throws Heap::EmptyHeap when every branch is closed.
  Completion::Result run(std::unique_ptr<Engine> root) {
    preferred_.engine = std::move(root);
    preferred_.state = preferred_.engine->start();
    for (long turn = 0;; ++turn) {
      const bool best_first = turn % 2 == 1 || !preferred_.engine;
      Runner& runner = best_first ? best_ : preferred_;
      if (best_first && !best_.engine) {
        if (open_.empty()) {
          if (!preferred_.engine) throw Heap::EmptyHeap();
          continue;
        }
        best_ = Runner{take(), State::working, -1};
      }
      if (std::optional<Completion::Result> result = advance(runner, best_first)) return *result;
    }
  }

 private:
  struct Runner {
    std::unique_ptr<Engine> engine;
    State state = State::working;
    long facts = -1;  // the run's facts before its last step
  };

  // One step of the runner's branch, after acting on the state its last step left.  returns: the
  // result, when the branch has one.
  std::optional<Completion::Result> advance(Runner& runner, bool yields) {
    switch (runner.state) {
      case State::split: {
        auto children = Engine::branches(std::move(runner.engine), open_.size() < kMaxOpenBranches);
        for (auto& [child, child_state] : children)
          if (child_state == State::decided) return child->finish(child_state);
        runner.engine = std::move(children.front().first);
        for (size_t k = 1; k < children.size(); ++k) queue(std::move(children[k].first));
        Debug::debug([&] { return "Split: " + std::to_string(open_.size()) + " open branches"; });
        break;
      }
      case State::closed:
        runner.engine.reset();
        return std::nullopt;
      case State::working:
        if (yields && runner.facts != runner.engine->facts() && !open_.empty() &&
            open_.begin()->first.first * kYieldFactor < runner.engine->cost()) {
          queue(std::move(runner.engine));
          runner.engine = take();
        }
        break;
      default:
        return runner.engine->finish(runner.state);
    }
    runner.facts = runner.engine->facts();
    try {
      runner.state = runner.engine->step();
    } catch (const Heap::EmptyHeap&) {
      Debug::debug([&] { return "Branch closed: its search ran out"; });
      runner.engine.reset();
    }
    return std::nullopt;
  }

  void queue(std::unique_ptr<Engine> engine) {
    const long cost = engine->cost();
    open_.emplace(std::make_pair(cost, serial_++), std::move(engine));
  }

  std::unique_ptr<Engine> take() {
    std::unique_ptr<Engine> engine = std::move(open_.begin()->second);
    open_.erase(open_.begin());
    return engine;
  }

  Runner preferred_, best_;
  std::map<std::pair<long, long>, std::unique_ptr<Engine>> open_;  // by cost, then serial
  long serial_ = 0;
};

}  // namespace

Completion::Result run(const std::vector<Terms::Equation>& equations,
                       const std::vector<Conjectures::Conjecture>& conjectures,
                       Checker::Session& session, const Settings& settings) {
  if (settings.seconds <= 0) Huet::arm_timeout(session.settings.timeout);
  // Every fair branch proves each conjecture that follows, so a run that is to decide conjectures
  // gains nothing from the others but time shared with them; only a complete system may need them.
  const bool wants_system = session.settings.complete || conjectures.empty();
  if (!settings.branch || !settings.ask_prover || !wants_system) {
    Settings single = settings;
    single.branch = false;
    return Engine(equations, conjectures, session, single).run();
  }
  return Search().run(std::make_unique<Engine>(equations, conjectures, session, settings));
}

}  // namespace Ordered
