// TrsOutput: one pass collects the symbols, then each rule is renamed through a substitution
// that maps its variables, in order of first occurrence, to constants of their tidy names.
#include "io/trs_output.hpp"

#include <set>

#include "io/print.hpp"
#include "terms/substitution.hpp"

namespace TrsOutput {

namespace {

// The n-th tidy name (0: x, 1: y, ..., 6: x1, ...).
std::string tidy_name(size_t n) {
  static const char* const kLetters[] = {"x", "y", "z", "u", "v", "w"};
  std::string name = kLetters[n % 6];
  if (n >= 6) name += std::to_string(n / 6);
  return name;
}

void collect_symbols(const Terms::Term& t, std::set<std::string>& symbols) {
  std::vector<const Terms::Term*> pending{&t};
  while (!pending.empty()) {
    const Terms::Term* u = pending.back();
    pending.pop_back();
    if (u->is_var()) continue;
    symbols.insert(u->name().str());
    for (const Terms::Term& arg : u->args()) pending.push_back(&arg);
  }
}

}  // namespace

std::vector<VariableNames> tidy_names(const std::vector<Terms::Rule>& rules,
                                      const std::vector<Terms::Equation>& equations) {
  std::set<std::string> symbols;
  for (const std::vector<Terms::Rule>* list : {&rules, &equations})
    for (const Terms::Rule& r : *list) {
      collect_symbols(r.lhs, symbols);
      collect_symbols(r.rhs, symbols);
    }
  std::vector<std::string> names;  // the tidy names, as many as the largest rule needs
  size_t next_name = 0;
  std::vector<VariableNames> out;
  for (size_t k = 0; k < rules.size() + equations.size(); ++k) {
    const Terms::Rule& r = k < rules.size() ? rules[k] : equations[k - rules.size()];
    std::vector<Terms::Variable> order = Terms::find_vars_all({r.lhs, r.rhs});
    for (; names.size() < order.size(); ++next_name)
      if (symbols.count(tidy_name(next_name)) == 0) names.push_back(tidy_name(next_name));
    VariableNames own;
    for (size_t i = 0; i < order.size(); ++i) own.emplace_back(order[i], names[i]);
    out.push_back(std::move(own));
  }
  return out;
}

std::string render(const std::vector<Terms::Rule>& rules,
                   const std::vector<Terms::Equation>& equations) {
  const std::vector<VariableNames> names = tidy_names(rules, equations);
  std::vector<std::string> declared;  // the names of the rule with the most variables
  std::string body, equation_body;
  for (size_t k = 0; k < rules.size() + equations.size(); ++k) {
    const bool is_rule = k < rules.size();
    const Terms::Rule& r = is_rule ? rules[k] : equations[k - rules.size()];
    // Each variable becomes a constant of its tidy name, which prints without a suffix.
    Terms::Substitution tidy;
    for (const auto& [v, name] : names[k]) tidy.bind(v, Terms::constant(name));
    if (names[k].size() > declared.size()) {
      declared.clear();
      for (const auto& entry : names[k]) declared.push_back(entry.second);
    }
    (is_rule ? body : equation_body) += "  " + Print::string_of_term(Terms::lift(tidy, r.lhs)) +
                                        (is_rule ? " -> " : " == ") +
                                        Print::string_of_term(Terms::lift(tidy, r.rhs)) + "\n";
  }
  std::string out = "(VAR";
  for (const std::string& name : declared) {
    out.push_back(' ');
    out += name;
  }
  out += ")\n(RULES\n" + body + ")\n";
  if (!equations.empty()) out += "(EQUATIONS\n" + equation_body + ")\n";
  return out;
}

}  // namespace TrsOutput
