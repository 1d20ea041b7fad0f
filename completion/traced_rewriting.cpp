/*
 * Wraps Rewriting::norm so that, when trace is set, the rule list is logged before rewriting, and
 * the input term with its normal form after, both at the trace level.
 */
#include "completion/traced_rewriting.hpp"

#include "base/debug.hpp"
#include "io/print.hpp"
#include "terms/rewriting.hpp"

namespace Rewriting {

Terms::Term normalize(const std::vector<Terms::Rule>& rules, const Terms::Term& t, bool trace) {
  using Debug::Level;
  if (trace) {
    Debug::debug_l(Level::trace, [] { return "Normalizing with rules: "; });
    Debug::debug_l(Level::trace, [&] {
      return Print::string_of_relation(Print::string_of_rule, Print::f_empty, Print::f_empty,
                                       rules);
    });
  }
  Terms::Term n = norm(rules, t);
  // The original t and its result n are rendered together in one trace line.
  if (trace) Debug::debug_l(Level::trace, [&] { return Print::string_of_rewrite(t, n); });
  return n;
}

}  // namespace Rewriting
