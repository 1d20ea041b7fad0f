// Arity: a walk over all terms of a problem with an explicit stack, and a table from symbol to
// (arity, clause name) of its first occurrence.
#include "io/arity.hpp"

#include <string>
#include <unordered_map>
#include <utility>

#include "base/failure.hpp"

namespace Arity {

namespace {

struct FirstUse {
  size_t arity;
  const std::string* clause;
};

std::string arguments(size_t n) {
  return std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

}  // namespace

void check(const std::vector<Tptp::Clause>& clauses) {
  std::unordered_map<uint32_t, FirstUse> seen;
  std::vector<Terms::Term> pending;
  for (const Tptp::Clause& clause : clauses) {
    // The stack is filled backwards, so that terms are met in the order written.
    for (auto formula = clause.formulas.rbegin(); formula != clause.formulas.rend(); ++formula) {
      pending.push_back(formula->right);
      pending.push_back(formula->left);
    }
    while (!pending.empty()) {
      Terms::Term t = std::move(pending.back());
      pending.pop_back();
      if (t.is_var()) continue;
      auto [at, fresh] = seen.try_emplace(t.name().id(), FirstUse{t.arity(), &clause.name});
      if (!fresh && at->second.arity != t.arity())
        throw Korvath::SystemError("Input error: symbol " + t.name().str() + " is used with " +
                                   arguments(at->second.arity) + " in clause " +
                                   *at->second.clause + " and with " + arguments(t.arity()) +
                                   " in clause " + clause.name);
      for (size_t i = t.arity(); i > 0; --i) pending.push_back(t.arg(i - 1));
    }
  }
}

}  // namespace Arity
