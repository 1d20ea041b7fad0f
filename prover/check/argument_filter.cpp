// Filtering terms and comparing them with LPO (see argument_filter.hpp).
#include "check/argument_filter.hpp"

#include <algorithm>

#include "check/lpo.hpp"
#include "core/restrict_warning.hpp"

namespace Termination {

namespace {

// Needs one entry per symbol in both tables. A collapse index must lie in -1..arity-1, and kept
// indices must be in range and strictly increasing, even for a collapsing symbol. For arity 3,
// kept {0,2} fits, while {2,0} and {1,1} do not.
bool filter_fits(const Signature& signature, const ArgumentFilter& f) {
  int n = signature.size();
  if (static_cast<int>(f.collapse.size()) != n || static_cast<int>(f.kept.size()) != n)
    return false;
  for (SymbolId g = 0; g < n; ++g) {
    int arity = signature.arity(g);
    if (f.collapse[g] >= arity || f.collapse[g] < -1) return false;
    for (std::size_t k = 0; k < f.kept[g].size(); ++k) {
      int i = f.kept[g][k];
      if (i < 0 || i >= arity || (k > 0 && f.kept[g][k - 1] >= i)) return false;
    }
  }
  return true;
}

}  // namespace

bool well_formed(const Signature& signature, const FilteredLpo& order) {
  int n = signature.size();
  // An empty status table stands for left-to-right comparison of every symbol.
  return filter_fits(signature, order.filter) && static_cast<int>(order.levels.size()) == n &&
         (order.status.empty() || static_cast<int>(order.status.size()) == n);
}

// Builds the filtered term bottom-up in scratch_, and variables keep their identity. A collapsing
// symbol is replaced by its filtered chosen argument; otherwise the symbol keeps its id with only
// its kept arguments. Under pi(f) = 2, f(x, g(y)) filters to the filtered g(y).
TermId FilteredComparer::filtered(TermId t) {
  if (bank_.is_variable(t)) return scratch_.variable(bank_.variable_of(t));
  SymbolId f = bank_.symbol_of(t);
  std::vector<TermId> args = bank_.copy_args(t);
  if (filter_.collapse[f] >= 0) return filtered(args[filter_.collapse[f]]);
  std::vector<TermId> kept;
  for (int i : filter_.kept[f]) kept.push_back(filtered(args[i]));
  return scratch_.apply(f, kept);
}

bool FilteredComparer::greater_filtered(TermId s, TermId t) const {
  return rpo_greater(scratch_, order_, s, t);
}

bool FilteredComparer::strictly_greater(TermId s, TermId t) {
  TermId fs = filtered(s), ft = filtered(t);
  return greater_filtered(fs, ft);
}

bool FilteredComparer::weakly_greater(TermId s, TermId t) {
  TermId fs = filtered(s), ft = filtered(t);
  // Equal filtered term ids count as equal, so the pair holds without an LPO comparison.
  return fs == ft || greater_filtered(fs, ft);
}

// "..." + std::to_string(...) trips a GCC 12 false positive (see core/restrict_warning.hpp).
KORVATH_RESTRICT_FALSE_POSITIVE_BEGIN
std::string describe_filter(const Signature& signature, const ArgumentFilter& filter,
                            const std::vector<SymbolId>& shown) {
  std::string out;
  for (SymbolId f : shown) {
    // Constants have no arguments to filter and are left out.
    if (signature.arity(f) == 0) continue;
    if (!out.empty()) out += ", ";
    out += "pi(" + signature.name(f) + ") = ";
    // Indices are shown counting from 1: a collapse index of 1 prints as "pi(g) = 2".
    if (filter.collapse[f] >= 0) {
      out += std::to_string(filter.collapse[f] + 1);
      continue;
    }
    out += "[";
    for (std::size_t k = 0; k < filter.kept[f].size(); ++k)
      out += (k > 0 ? "," : "") + std::to_string(filter.kept[f][k] + 1);
    out += "]";
  }
  return out;
}
KORVATH_RESTRICT_FALSE_POSITIVE_END

}  // namespace Termination
