// The uncurrying transform (see uncurry.hpp). Terms are taken apart into spines, a head and
// its arguments; the applicative arities come from one pass over every spine of the rules.
#include "uncurry.hpp"

#include <algorithm>

#include "core/term_ops.hpp"

namespace Termination {
namespace {

// Terms deeper than this are not transformed: the rewriting of spines recurses.
constexpr int kMaxDepth = 2000;

// A term taken apart at its applications: head is the first term reached along the left arguments
// whose root is not the application, and args are the right arguments in written order.
struct Spine {
  TermId head;
  std::vector<TermId> args;
};

// Holds the input system, its application symbol, one applicative arity per input symbol and the
// output being built. run fills arities_ before anything reads it, so run is the only entry point.
class Uncurrier {
 public:
  Uncurrier(const Trs& trs, SymbolId application) : trs_(trs), application_(application) {}

  // The order matters: make_signature sizes curried[f] from arities_, and add_saturated and
  // add_uncurrying_rules index curried[f] up to aa(f).
  std::optional<Uncurrying> run() {
    arities_.assign(trs_.signature.size(), 0);
    for (const Rule& rule : trs_.rules) {
      // down recurses along spines, so overly deep terms are refused here, before any rewriting
      // starts.
      if (trs_.bank.depth(rule.lhs) > kMaxDepth || trs_.bank.depth(rule.rhs) > kMaxDepth)
        return std::nullopt;
      if (!record_arities(rule.lhs, true) || !record_arities(rule.rhs, false)) return std::nullopt;
    }
    // When no symbol is applied anywhere, every aa(f) is 0 and uncurrying would change nothing.
    if (std::all_of(arities_.begin(), arities_.end(), [](int n) { return n == 0; }))
      return std::nullopt;
    make_signature();
    for (const Rule& rule : trs_.rules) add_saturated(rule);
    add_uncurrying_rules();
    return std::move(out_);
  }

 private:
  // Example: @(@(f,a),b) pushes b and then a while the head moves down to f; reversing gives args
  // [a,b].
  Spine spine(TermId t) const {
    Spine s{t, {}};
    while (!trs_.bank.is_variable(s.head) && trs_.bank.symbol_of(s.head) == application_) {
      s.args.push_back(trs_.bank.args(s.head)[1]);
      s.head = trs_.bank.args(s.head)[0];
    }
    std::reverse(s.args.begin(), s.args.end());
    return s;
  }

  // Returns: false when a left side applies a variable.
  bool record_arities(TermId t, bool left) {
    // An explicit stack walks every spine, so deep terms cost no recursion here. The application
    // symbol is never a spine head, so its entry stays 0.
    std::vector<TermId> todo{t};
    while (!todo.empty()) {
      Spine s = spine(todo.back());
      todo.pop_back();
      if (trs_.bank.is_variable(s.head)) {
        // Right sides may apply variables; only a left side with an applied variable head is
        // refused.
        if (left && !s.args.empty()) return false;
      } else {
        int& n = arities_[trs_.bank.symbol_of(s.head)];
        n = std::max(n, static_cast<int>(s.args.size()));
      }
      todo.insert(todo.end(), s.args.begin(), s.args.end());
    }
    return true;
  }

  // find giving a non-negative result marks a name as taken in either signature; primes are
  // appended until the name is free.
  std::string unused_name(const std::string& base) const {
    std::string name = base;
    while (trs_.signature.find(name) >= 0 || out_.system->signature.find(name) >= 0) name += "'";
    return name;
  }

  // curried[f][n] ends up as the symbol of arity n for f. Index 0 is f itself, and indices 1 to
  // aa(f) are added in the second loop, after every original name.
  void make_signature() {
    out_.application = application_;
    out_.system = std::make_shared<Trs>();
    Trs& system = *out_.system;
    system.variable_names = trs_.variable_names;
    // past is one beyond the largest variable id in any rule. It is reserved in the new bank
    // before any fresh variable is drawn.
    VarId past = 0;
    for (const Rule& rule : trs_.rules)
      for (TermId side : {rule.lhs, rule.rhs})
        for (VarId v : variables_of(trs_.bank, side)) past = std::max(past, v + 1);
    system.bank.reserve_variables(past);
    out_.curried.resize(trs_.signature.size());
    for (SymbolId f = 0; f < trs_.signature.size(); ++f) {
      const std::string& name = trs_.signature.name(f);
      if (f == application_) {
        out_.uncurried_application = system.signature.add(name, 2);
        continue;
      }
      out_.curried[f].push_back(system.signature.add(name, 0));
    }
    for (SymbolId f = 0; f < trs_.signature.size(); ++f)
      for (int n = 1; f != application_ && n <= arities_[f]; ++n)
        out_.curried[f].push_back(
            system.signature.add(unused_name(trs_.signature.name(f) + "_" + std::to_string(n)), n));
  }

  TermId apply_all(TermId head, const std::vector<TermId>& args, std::size_t from) {
    for (std::size_t i = from; i < args.size(); ++i)
      head = out_.system->bank.apply(out_.uncurried_application, {head, args[i]});
    return head;
  }

  // Needs: extra holds uncurried terms applied after t's own arguments.
  TermId down(TermId t, const std::vector<TermId>& extra = {}) {
    // Example with aa(f)=2: f a b c becomes f_2(a',b') @ c'. A variable head takes every argument
    // by application.
    Spine s = spine(t);
    std::vector<TermId> args;
    for (TermId a : s.args) args.push_back(down(a));
    args.insert(args.end(), extra.begin(), extra.end());
    TermBank& bank = out_.system->bank;
    if (trs_.bank.is_variable(s.head))
      return apply_all(bank.variable(trs_.bank.variable_of(s.head)), args, 0);
    SymbolId f = trs_.bank.symbol_of(s.head);
    std::size_t k = std::min(args.size(), static_cast<std::size_t>(arities_[f]));
    TermId head = bank.apply(out_.curried[f][k], {args.begin(), args.begin() + k});
    return apply_all(head, args, k);
  }

  // The left head is a symbol: uncurry refuses bare variable left sides, and record_arities
  // refuses applied ones.
  void add_saturated(const Rule& rule) {
    Spine left = spine(rule.lhs);
    int missing = arities_[trs_.bank.symbol_of(left.head)] - static_cast<int>(left.args.size());
    std::vector<TermId> extra;
    out_.system->rules.push_back(Rule{down(rule.lhs), down(rule.rhs)});
    // Each round adds one more fresh variable, shared by both sides. With aa(f)=2 and rule f a ->
    // r, this adds f_2(a',x) -> r' @ x. When missing <= 0, only the plain rule is added.
    for (int i = 0; i < missing; ++i) {
      extra.push_back(out_.system->bank.variable(out_.system->bank.fresh_variable()));
      out_.system->rules.push_back(Rule{down(rule.lhs, extra), down(rule.rhs, extra)});
    }
  }

  void add_uncurrying_rules() {
    TermBank& bank = out_.system->bank;
    for (SymbolId f = 0; f < trs_.signature.size(); ++f) {
      std::vector<TermId> xs;
      // Example with aa(f)=2: f @ y1 -> f_1(y1), then f_1(y1) @ y2 -> f_2(y1,y2). partial is built
      // before y joins xs.
      for (int i = 0; f != application_ && i < arities_[f]; ++i) {
        TermId y = bank.variable(bank.fresh_variable());
        TermId partial = bank.apply(out_.curried[f][i], xs);
        xs.push_back(y);
        out_.system->rules.push_back(Rule{bank.apply(out_.uncurried_application, {partial, y}),
                                          bank.apply(out_.curried[f][i + 1], xs)});
      }
    }
  }

  const Trs& trs_;
  SymbolId application_;
  std::vector<int> arities_;
  Uncurrying out_;
};

// Returns: the only binary symbol when every other symbol is a constant, or -1.
SymbolId application_symbol(const Signature& signature) {
  SymbolId application = -1;
  for (SymbolId f = 0; f < signature.size(); ++f) {
    if (signature.arity(f) == 0) continue;
    if (signature.arity(f) != 2 || application >= 0) return -1;
    application = f;
  }
  return application;
}

}  // namespace

std::optional<Uncurrying> uncurry(const Trs& trs) {
  SymbolId application = application_symbol(trs.signature);
  // A bare variable left side is a spine without arguments, which record_arities would accept, so
  // it is refused here.
  if (application < 0) return std::nullopt;
  for (const Rule& rule : trs.rules)
    if (trs.bank.is_variable(rule.lhs)) return std::nullopt;
  return Uncurrier(trs, application).run();
}

}  // namespace Termination
