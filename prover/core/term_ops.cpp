// Term operations. Most walks are recursive: questions are answered on a large stack (see
// large_stack.hpp), and the narrowing search bounds the size of the terms it builds. The walks
// whose cost can grow with the square of a term's depth poll the active deadline.
#include "core/term_ops.hpp"

#include <algorithm>
#include <utility>

#include "core/deadline.hpp"

namespace Termination {

void collect_variables(const TermBank& bank, TermId t, std::vector<VarId>& out) {
  if (bank.is_variable(t)) {
    VarId v = bank.variable_of(t);
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    return;
  }
  for (TermId a : bank.args(t)) collect_variables(bank, a, out);
}

std::vector<VarId> variables_of(const TermBank& bank, TermId t) {
  std::vector<VarId> out;
  collect_variables(bank, t, out);
  return out;
}

int count_variable(const TermBank& bank, TermId t, VarId v) {
  if (bank.is_variable(t)) return bank.variable_of(t) == v ? 1 : 0;
  int n = 0;
  for (TermId a : bank.args(t)) n += count_variable(bank, a, v);
  return n;
}

bool is_subterm(const TermBank& bank, TermId s, TermId t) {
  if (s == t) return true;
  DeadlineScope::poll();
  if (bank.size(s) >= bank.size(t) || bank.is_variable(t)) return false;
  for (TermId a : bank.args(t))
    if (is_subterm(bank, s, a)) return true;
  return false;
}

namespace {

void walk_positions(const TermBank& bank, TermId t, Position& here, bool with_variables,
                    std::vector<Position>& out) {
  if (bank.is_variable(t)) {
    if (with_variables) out.push_back(here);
    return;
  }
  DeadlineScope::poll();
  out.push_back(here);
  const auto& args = bank.args(t);
  for (int i = 0; i < static_cast<int>(args.size()); ++i) {
    here.push_back(i);
    walk_positions(bank, args[i], here, with_variables, out);
    here.pop_back();
  }
}

}  // namespace

std::vector<Position> function_positions(const TermBank& bank, TermId t) {
  std::vector<Position> out;
  Position here;
  walk_positions(bank, t, here, false, out);
  return out;
}

std::vector<Position> all_positions(const TermBank& bank, TermId t) {
  std::vector<Position> out;
  Position here;
  walk_positions(bank, t, here, true, out);
  return out;
}

bool valid_position(const TermBank& bank, TermId t, const Position& p) {
  for (int i : p) {
    if (bank.is_variable(t) || i < 0 || i >= static_cast<int>(bank.args(t).size())) return false;
    t = bank.args(t)[i];
  }
  return true;
}

TermId subterm_at(const TermBank& bank, TermId t, const Position& p) {
  DeadlineScope::poll();
  for (int i : p) t = bank.args(t)[i];
  return t;
}

std::vector<TermId> function_subterms(const TermBank& bank, TermId t) {
  std::vector<TermId> out, todo{t};
  while (!todo.empty()) {
    TermId u = todo.back();
    todo.pop_back();
    if (bank.is_variable(u)) continue;
    out.push_back(u);
    const auto& args = bank.args(u);
    for (auto it = args.rbegin(); it != args.rend(); ++it) todo.push_back(*it);
  }
  return out;
}

namespace {

TermId replace_from(TermBank& bank, TermId t, const Position& p, std::size_t depth, TermId u) {
  if (depth == p.size()) return u;
  std::vector<TermId> args = bank.copy_args(t);
  args[p[depth]] = replace_from(bank, args[p[depth]], p, depth + 1, u);
  return bank.apply(bank.symbol_of(t), std::move(args));
}

}  // namespace

TermId replace_at(TermBank& bank, TermId t, const Position& p, TermId u) {
  return replace_from(bank, t, p, 0, u);
}

TermId apply(TermBank& bank, TermId t, const Substitution& sigma) {
  if (bank.is_variable(t)) {
    auto it = sigma.find(bank.variable_of(t));
    return it == sigma.end() ? t : it->second;
  }
  std::vector<TermId> args = bank.copy_args(t);
  bool changed = false;
  for (TermId& a : args) {
    TermId b = apply(bank, a, sigma);
    changed = changed || b != a;
    a = b;
  }
  return changed ? bank.apply(bank.symbol_of(t), std::move(args)) : t;
}

bool match(const TermBank& bank, TermId pattern, TermId t, Substitution& sigma) {
  if (bank.is_variable(pattern)) {
    auto [it, inserted] = sigma.emplace(bank.variable_of(pattern), t);
    return inserted || it->second == t;
  }
  if (bank.is_variable(t) || bank.symbol_of(t) != bank.symbol_of(pattern)) return false;
  const auto& ps = bank.args(pattern);
  const auto& ts = bank.args(t);
  for (std::size_t i = 0; i < ps.size(); ++i)
    if (!match(bank, ps[i], ts[i], sigma)) return false;
  return true;
}

namespace {

// The triangular bindings of a unification. A unifier binds at most the variables of the two
// terms, rarely more than a dozen, so a list searched from the front beats a hash map, whose
// nodes cost an allocation each; the graph of dependency pairs and the caps ask whether terms
// unify for every pair of pairs and every subterm against every rule.
class BindingList {
 public:
  void clear() { bindings_.clear(); }
  const TermId* find(VarId v) const {
    for (const auto& [bound, image] : bindings_)
      if (bound == v) return &image;
    return nullptr;
  }
  void bind(VarId v, TermId t) { bindings_.emplace_back(v, t); }
  auto begin() const { return bindings_.begin(); }
  auto end() const { return bindings_.end(); }

 private:
  std::vector<std::pair<VarId, TermId>> bindings_;
};

// Follows variable bindings of a triangular substitution to the representative term.
TermId walk(const TermBank& bank, TermId t, const BindingList& sigma) {
  while (bank.is_variable(t)) {
    const TermId* image = sigma.find(bank.variable_of(t));
    if (!image) return t;
    t = *image;
  }
  return t;
}

bool occurs(const TermBank& bank, VarId v, TermId t, const BindingList& sigma) {
  t = walk(bank, t, sigma);
  if (bank.is_variable(t)) return bank.variable_of(t) == v;
  for (TermId a : bank.args(t))
    if (occurs(bank, v, a, sigma)) return true;
  return false;
}

bool unify_into(const TermBank& bank, TermId s, TermId t, BindingList& sigma) {
  s = walk(bank, s, sigma);
  t = walk(bank, t, sigma);
  if (s == t) return true;
  if (bank.is_variable(s) || bank.is_variable(t)) {
    if (!bank.is_variable(s)) std::swap(s, t);
    if (occurs(bank, bank.variable_of(s), t, sigma)) return false;
    sigma.bind(bank.variable_of(s), t);
    return true;
  }
  if (bank.symbol_of(s) != bank.symbol_of(t)) return false;
  const auto& ss = bank.args(s);
  const auto& ts = bank.args(t);
  for (std::size_t i = 0; i < ss.size(); ++i)
    if (!unify_into(bank, ss[i], ts[i], sigma)) return false;
  return true;
}

TermId resolve(TermBank& bank, TermId t, const BindingList& triangular) {
  t = walk(bank, t, triangular);
  if (bank.is_variable(t)) return t;
  std::vector<TermId> args = bank.copy_args(t);
  for (TermId& a : args) a = resolve(bank, a, triangular);
  return bank.apply(bank.symbol_of(t), std::move(args));
}

}  // namespace

std::optional<Substitution> unify(TermBank& bank, TermId s, TermId t) {
  BindingList triangular;
  if (!unify_into(bank, s, t, triangular)) return std::nullopt;
  Substitution result;
  for (const auto& [v, u] : triangular) result.emplace(v, resolve(bank, u, triangular));
  return result;
}

bool unifiable(const TermBank& bank, TermId s, TermId t) {
  thread_local BindingList triangular;  // kept between calls: no allocation once it has grown
  triangular.clear();
  return unify_into(bank, s, t, triangular);
}

TermId rename_apart(TermBank& bank, TermId t, Substitution& renaming) {
  for (VarId v : variables_of(bank, t))
    if (!renaming.contains(v)) renaming.emplace(v, bank.variable(bank.fresh_variable()));
  return apply(bank, t, renaming);
}

Rule renamed_apart(TermBank& bank, const Rule& rule) {
  Substitution renaming;
  TermId l = rename_apart(bank, rule.lhs, renaming);
  return Rule{l, rename_apart(bank, rule.rhs, renaming)};
}

// Written into one string from an explicit stack of what is still to come (terms, and the
// punctuation between them as negative marks), so that deep terms print in linear time.
std::string to_string(const Trs& trs, TermId t) {
  constexpr TermId kComma = -1, kClose = -2;
  const TermBank& bank = trs.bank;
  std::string out;
  std::vector<TermId> todo{t};
  while (!todo.empty()) {
    TermId u = todo.back();
    todo.pop_back();
    if (u == kComma || u == kClose) {
      out += u == kComma ? ',' : ')';
    } else if (bank.is_variable(u)) {
      out += trs.variable_name(bank.variable_of(u));
    } else {
      out += trs.signature.name(bank.symbol_of(u));
      const auto& args = bank.args(u);
      if (args.empty()) continue;
      out += '(';
      todo.push_back(kClose);
      for (std::size_t i = args.size(); i-- > 0;) {
        todo.push_back(args[i]);
        if (i > 0) todo.push_back(kComma);
      }
    }
  }
  return out;
}

std::string position_to_string(const Position& p) {
  if (p.empty()) return "e";
  std::string out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (i > 0) out += '.';
    out += std::to_string(p[i] + 1);
  }
  return out;
}

}  // namespace Termination
