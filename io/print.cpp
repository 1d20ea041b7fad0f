// Renderings.  Deep terms are written by an explicit-stack walk so that they cannot exhaust the
// call stack; the many shallow ones by plain recursion.
#include "io/print.hpp"

#include <charconv>

namespace Print {

std::string string_of_suffix(long suffix) {
  return std::to_string(suffix);
}

std::string string_of_variable(const Terms::Name& name, long suffix) {
  return name.str() + string_of_suffix(suffix);
}

std::string string_of_variable(const Terms::Variable& v) {
  return string_of_variable(v.name, v.suffix);
}

namespace {

// Terms no deeper than this are written by plain recursion, which needs no work list.
constexpr long kRecursionLimit = 256;

// The suffix is written through std::to_chars into a stack buffer instead of a temporary string.
// 24 bytes hold the decimal form of any 64-bit long with its sign.
void append_variable(std::string& out, const Terms::Term& v) {
  out += v.name().str();
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, v.suffix()).ptr;
  out.append(digits, end);
}

// Recursion depth equals term depth, so callers come here only for terms of at most
// kRecursionLimit levels.
void append_shallow_term(std::string& out, const Terms::Term& t) {
  if (t.is_var()) return append_variable(out, t);
  out += t.name().str();
  auto args = t.args();
  if (args.empty()) return;
  out.push_back('(');
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_shallow_term(out, args[i]);
  }
  out.push_back(')');
}

}  // namespace

void append_term(std::string& out, const Terms::Term& root) {
  // root.depth() picks the route. Terms of up to 256 levels recurse, and anything deeper goes
  // through the explicit work list.
  if (root.depth() <= kRecursionLimit) return append_shallow_term(out, root);
  // Each entry is a term still to write, or (null term) a closing text to emit.
  struct Item {
    const Terms::Term* term;
    char close;  // ')' or ',' when term is null
  };
  std::vector<Item> work{{&root, 0}};
  while (!work.empty()) {
    // The item is copied before pop_back, which would otherwise leave a reference into the vector
    // dangling.
    Item item = work.back();
    work.pop_back();
    if (item.term == nullptr) {
      out.push_back(item.close);
      continue;
    }
    const Terms::Term& t = *item.term;
    if (t.is_var()) {
      append_variable(out, t);
      continue;
    }
    out += t.name().str();
    auto args = t.args();
    // A symbol with no arguments is a constant and is written bare, without "()".
    if (args.empty()) continue;
    out.push_back('(');
    work.push_back({nullptr, ')'});
    // Arguments are pushed from the last back, so the first is popped first. For f(a,b) the list
    // gains ')', b, ',', a from bottom to top, and after "f(" the pops write a, ',', b, ')' to
    // give f(a,b).
    for (size_t i = args.size(); i-- > 0;) {
      work.push_back({&args[i], 0});
      if (i > 0) work.push_back({nullptr, ','});
    }
  }
}

std::string string_of_term(const Terms::Term& t) {
  std::string out;
  append_term(out, t);
  return out;
}

namespace {

void append_pair(std::string& out, const Terms::Term& a, const char* separator,
                 const Terms::Term& b) {
  append_term(out, a);
  out += separator;
  append_term(out, b);
}

std::string pair_text(const Terms::Term& a, const char* separator, const Terms::Term& b) {
  std::string out;
  append_pair(out, a, separator, b);
  return out;
}

}  // namespace

std::string string_of_equation(const Terms::Equation& e) {
  return pair_text(e.lhs, " = ", e.rhs);
}
std::string string_of_disequation(const Terms::Equation& e) {
  return pair_text(e.lhs, " = ", e.rhs);
}
std::string string_of_identity(const Terms::Equation& e) {
  return pair_text(e.lhs, " = ", e.rhs);
}
std::string string_of_rule(const Terms::Rule& r) {
  return pair_text(r.lhs, " -> ", r.rhs);
}
std::string string_of_rewrite(const Terms::Term& a, const Terms::Term& b) {
  return pair_text(a, " -->! ", b);
}
// The arguments are swapped: b is written first, then " !<-- ", then a.
std::string string_of_rewrite_inv(const Terms::Term& a, const Terms::Term& b) {
  return pair_text(b, " !<-- ", a);
}

std::string f_empty(int) {
  return "";
}
std::string f_mark(int) {
  return ". ";
}
std::string f_tab(int) {
  return "  ";
}
std::string f_fresh(int) {
  return "+ ";
}
std::string f_stale(int) {
  return "- ";
}

std::string string_of_rules(const std::vector<Terms::Rule>& rules) {
  // Neither prefix nor suffix adds text, so each line is just l -> r.
  return string_of_relation(string_of_rule, f_empty, f_empty, rules);
}

std::string string_of_theory(const std::vector<std::pair<Terms::Equation, bool>>& equations) {
  std::vector<Terms::Equation> fresh;
  std::vector<Terms::Equation> stale;
  // The list is walked from the back, so each group comes out in reverse input order. Entries
  // flagged true go to the "- " group and the others to the "+ " group.
  for (auto it = equations.rbegin(); it != equations.rend(); ++it)
    (it->second ? stale : fresh).push_back(it->first);
  std::string fresh_text = string_of_relation(string_of_identity, f_fresh, f_empty, fresh);
  std::string stale_text = string_of_relation(string_of_identity, f_stale, f_empty, stale);
  // The line feed between the groups is added only when both are non-empty, so the result never
  // starts or ends with an empty line.
  if (fresh_text.empty()) return stale_text;
  if (stale_text.empty()) return fresh_text;
  return fresh_text + "\n" + stale_text;
}

std::string string_of_vars_tpdb(const std::vector<Terms::Variable>& vars) {
  // An empty list gives "(VAR )".
  std::string out = "(VAR ";
  for (size_t i = 0; i < vars.size(); ++i) {
    if (i > 0) out.push_back(' ');
    out += string_of_variable(vars[i]);
  }
  out.push_back(')');
  return out;
}

std::string string_of_trs_tpdb(const std::vector<Terms::Rule>& rules) {
  // The header keeps its space before the line feed, and the closing parenthesis follows the last
  // rule on the same line. No rules gives "(RULES ", a line feed, then ")".
  std::string out = "(RULES \n";
  for (size_t n = 0; n < rules.size(); ++n) {
    if (n > 0) out.push_back('\n');
    append_pair(out, rules[n].lhs, " -> ", rules[n].rhs);
  }
  out.push_back(')');
  return out;
}

std::string string_of_status(Tptp::ClauseStatus status) {
  switch (status) {
    case Tptp::ClauseStatus::Axiom:
      return "axiom";
    case Tptp::ClauseStatus::Hypothesis:
      return "hypothesis";
    case Tptp::ClauseStatus::Conjecture:
      return "conjecture";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

std::string string_of_formula(const Tptp::Formula& f) {
  return (f.positive ? "++equal(" : "--equal(") + pair_text(f.left, ",", f.right) + ")";
}

std::string string_of_clause(const Tptp::Clause& c) {
  // The formulas go after a line feed and a tab. A clause c1 with one formula reads
  // input_clause(c1,axiom, then a new line starting with a tab and [ ++equal(a,b) ]).
  std::string out = "input_clause(" + c.name + "," + string_of_status(c.status) + ",\n\t[ ";
  for (size_t i = 0; i < c.formulas.size(); ++i) {
    if (i > 0) out += ", ";
    out += string_of_formula(c.formulas[i]);
  }
  out += " ]).";
  return out;
}

}  // namespace Print
