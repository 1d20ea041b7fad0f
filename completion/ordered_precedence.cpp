// Defined symbols on top of the precedence (see ordered_precedence.hpp).
//
// The definitions are found in the order of the equations, each read left to right and, when
// that is no definition, right to left; the first definition of a symbol counts.  A definition's
// body has only symbols of fewer arguments, so no symbol can reach itself through definitions,
// and the symbols can be listed each before the defined symbols its definition uses: the reversed
// post-order of a depth-first walk.
#include "completion/ordered_precedence.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace Ordered {
namespace {

using Terms::Name;
using Terms::Term;

void collect_names(const Term& t, std::vector<Name>& names) {
  if (t.is_var()) return;
  if (std::find(names.begin(), names.end(), t.name()) == names.end()) names.push_back(t.name());
  for (const Term& a : t.args()) collect_names(a, names);
}

size_t max_arity(const Term& t) {
  if (t.is_var()) return 0;
  size_t most = t.arity();
  for (const Term& a : t.args()) most = std::max(most, max_arity(a));
  return most;
}

// returns: the symbol that lhs = rhs defines, if it is a definition (read left to right).
std::optional<Name> defines(const Term& lhs, const Term& rhs) {
  if (lhs.is_var() || rhs.is_var() || lhs.arity() == 0) return std::nullopt;
  std::unordered_set<Terms::Variable, Terms::VariableHash> seen;
  for (const Term& a : lhs.args())
    if (!a.is_var() || !seen.insert(a.var()).second) return std::nullopt;
  if (!Terms::subset_vars(rhs, lhs) || max_arity(rhs) >= lhs.arity()) return std::nullopt;
  return lhs.name();
}

}  // namespace

std::vector<Name> defined_symbols(const std::vector<Terms::Equation>& equations) {
  std::unordered_map<uint32_t, std::vector<Name>> body;  // by defined symbol: the body's symbols
  std::vector<Name> kept;                                // the defined symbols, as found
  for (const Terms::Equation& e : equations) {
    std::optional<Name> f = defines(e.lhs, e.rhs);
    const Term* definition = &e.rhs;
    if (!f) {
      f = defines(e.rhs, e.lhs);
      definition = &e.lhs;
    }
    if (!f || body.count(f->id())) continue;
    collect_names(*definition, body[f->id()]);
    kept.push_back(*f);
  }
  // The reversed post-order of a depth-first walk lists a symbol before the defined symbols its
  // definition uses.
  std::vector<Name> post;
  std::unordered_set<uint32_t> visited;
  std::function<void(Name)> walk = [&](Name f) {
    if (!visited.insert(f.id()).second) return;
    for (const Name& g : body[f.id()])
      if (body.count(g.id())) walk(g);
    post.push_back(f);
  };
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) walk(*it);
  std::reverse(post.begin(), post.end());
  return post;
}

Ordering::Order with_defined_on_top(const Ordering::Order& order,
                                    const std::vector<Name>& defined) {
  if (order.kind != Ordering::Kind::Lpo) return order;
  std::vector<Name> greatest_first;
  for (const Name& f : defined)
    if (!Ordering::known(order, f)) greatest_first.push_back(f);
  if (greatest_first.empty()) return order;
  greatest_first.insert(greatest_first.end(), order.precedence.begin(), order.precedence.end());
  return Ordering::make_order(Ordering::Kind::Lpo, greatest_first);
}

}  // namespace Ordered
