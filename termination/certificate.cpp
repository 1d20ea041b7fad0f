// Reading and re-checking the prover's orders (see certificate.hpp).
#include "termination/certificate.hpp"

#include <sstream>
#include <unordered_map>

#include "base/debug.hpp"
#include "termination/checker.hpp"

namespace Certificate {
namespace {

using Arities = std::unordered_map<uint32_t, size_t>;

// Records the arity of each function symbol by interned id. Variables are skipped, and a later
// occurrence overwrites an earlier one.
void collect_arities(const Terms::Term& t, Arities& arities) {
  if (t.is_var()) return;
  arities[t.name().id()] = t.arity();
  for (const Terms::Term& a : t.args()) collect_arities(a, arities);
}

Arities arities_of(const std::vector<Terms::Rule>& rules) {
  Arities arities;
  for (const Terms::Rule& r : rules) {
    collect_arities(r.lhs, arities);
    collect_arities(r.rhs, arities);
  }
  return arities;
}

// Splits "name:weight" at its last colon.  returns: false when there is no valid weight.
bool split_weight(const std::string& token, std::string& name, long& weight) {
  const size_t colon = token.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == token.size()) return false;
  name = token.substr(0, colon);
  const std::string digits = token.substr(colon + 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
    return false;
  weight = std::stol(digits);
  return true;
}

// Index 0 of precedence is the greatest symbol. Example: with g unary, "kbo g:0 f:1" passes, but
// "kbo f:1 g:0" fails. Symbols absent from the rules count as unknown.
bool admissible(const std::vector<Terms::Name>& precedence, const std::vector<long>& weights,
                const Arities& arities) {
  for (size_t i = 0; i < precedence.size(); ++i) {
    auto arity = arities.find(precedence[i].id());
    const bool known = arity != arities.end();
    if (known && arity->second == 0 && weights[i] < 1) return false;
    // A symbol of unknown arity might be unary: weight 0 only for the greatest one.
    if ((!known || arity->second == 1) && weights[i] == 0 && i != 0) return false;
  }
  return true;
}

// A YES that states no order orients nothing in ordered completion, which the user should hear of
// at every verbosity: said once, since every later one would only repeat it.
void warn_uncertified_yes() {
  static bool warned = false;
  if (warned) return;
  warned = true;
  Debug::maybe_debug(Debug::Level::quiet,
                     "Warning: the termination prover answered YES without stating an order that "
                     "korvath can check; ordered completion counts such answers as maybe "
                     "(korvath-termination states its order with --certificate)");
}

}  // namespace

std::optional<Ordering::Order> parse(const std::string& line,
                                     const std::vector<Terms::Rule>& rules) {
  std::istringstream in(line);
  std::string kind_word, token;
  in >> kind_word;
  // An empty line leaves kind_word empty, so it is refused here.
  if (kind_word != "lpo" && kind_word != "kbo") return std::nullopt;
  const Ordering::Kind kind = kind_word == "lpo" ? Ordering::Kind::Lpo : Ordering::Kind::Kbo;
  std::vector<Terms::Name> precedence;
  std::vector<long> weights;
  std::unordered_map<uint32_t, bool> seen;
  while (in >> token) {
    std::string name = token;
    long weight = 0;
    // LPO tokens are plain names; every KBO token must carry a valid weight.
    if (kind == Ordering::Kind::Kbo && !split_weight(token, name, weight)) return std::nullopt;
    const Terms::Name symbol = Terms::Name::intern(name);
    // A symbol named twice makes the whole line invalid.
    if (!seen.emplace(symbol.id(), true).second) return std::nullopt;
    precedence.push_back(symbol);
    if (kind == Ordering::Kind::Kbo) weights.push_back(weight);
  }
  if (kind == Ordering::Kind::Kbo && !admissible(precedence, weights, arities_of(rules)))
    return std::nullopt;
  return Ordering::make_order(kind, precedence, weights);
}

std::optional<Ordering::Order> certify(const std::vector<Terms::Rule>& rules,
                                       Checker::Session& session) {
  std::vector<Terms::Term> sides;
  for (const Terms::Rule& r : rules) {
    sides.push_back(r.lhs);
    sides.push_back(r.rhs);
  }
  // Cleared so that an earlier answer's line is never parsed as this question's certificate.
  session.last_summary.clear();
  if (!Checker::is_terminating(rules, Terms::find_vars_all(sides), session)) return std::nullopt;
  std::optional<Ordering::Order> order;
  // Only the AProVE client's summary is read. Any other client leaves order empty, which leads to
  // the warning and no order.
  if (Checker::current_checker == Checker::Kind::AProVE) order = parse(session.last_summary, rules);
  if (!order) warn_uncertified_yes();
  // The rules are compared again with korvath's own order, so a parsed line that fails to orient
  // some rule still gives nothing.
  if (!order || !Ordering::orients(*order, rules)) return std::nullopt;
  return order;
}

}  // namespace Certificate
