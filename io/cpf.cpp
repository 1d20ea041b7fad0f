// Writing CPF documents (see cpf.hpp).  Names are escaped for XML; everything else is structure.
#include "io/cpf.hpp"

#include "io/print.hpp"

namespace Cpf {
namespace {

// Each of the five XML-special characters becomes its entity and every other byte is copied
// unchanged, so a symbol or variable name such as a<b or R&D cannot open or close an element.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// No attributes and no escaping: content must already be markup or escaped text.
std::string element(const std::string& name, const std::string& content) {
  return "<" + name + ">" + content + "</" + name + ">";
}

// The same names serve both sides, so a variable reads alike in lhs and rhs.
std::string rule(const Terms::Rule& r, const TrsOutput::VariableNames* names = nullptr) {
  return element("rule", element("lhs", term(r.lhs, names)) + element("rhs", term(r.rhs, names)));
}

// Rule i gets naming names[i], so tidy_names must yield at least one naming per rule; these are
// the names the termination prover saw, so its proof and this list name the same rules.
std::string completed_rules(const std::vector<Terms::Rule>& rs) {
  const std::vector<TrsOutput::VariableNames> names = TrsOutput::tidy_names(rs);
  std::string out;
  for (size_t i = 0; i < rs.size(); ++i) out += rule(rs[i], &names[i]);
  return element("rules", out);
}

// Path entries count from 0 and are written from 1: {0, 2} gives position 1 then position 3; an
// empty path gives an empty positionInTerm, the root.
std::string position(const std::vector<size_t>& path) {
  std::string out;
  for (size_t i : path) out += element("position", std::to_string(i + 1));
  return element("positionInTerm", out);
}

// The children of certificationProblem come in a fixed order: input, cpfVersion, proof, origin.
std::string document(const std::string& input, const std::string& proof) {
  return "<?xml version=\"1.0\"?>\n" +
         element("certificationProblem",
                 element("input", input) + element("cpfVersion", "2.1") + element("proof", proof) +
                     element("origin", element("proofOrigin",
                                               element("tool", element("name", "korvath") +
                                                                   element("version", "1.1.0"))))) +
         "\n";
}

// Each equation is written as a rule element with its two sides as lhs and rhs.
std::string equations_element(const std::vector<Terms::Equation>& equations) {
  return element("equations", rules(equations));
}

// The goal's sides are written as two bare terms, without lhs or rhs wrappers.
std::string reasoning_input(const std::vector<Terms::Equation>& equations,
                            const Terms::Equation& goal) {
  return element(
      "equationalReasoningInput",
      equations_element(equations) + element("equation", term(goal.lhs) + term(goal.rhs)));
}

// The lemmas as the first entries of a conversion with history.
std::string lemma_entries(const std::vector<Conversion::Lemma>& lemmas) {
  // Lemmas keep their order, as each lemma's conversion may use the lemmas written before it.
  std::string out;
  for (const Conversion::Lemma& l : lemmas)
    out += element("ruleSubsumptionProof", rule(l.equation) + conversion(l.equation.lhs, l.steps));
  return out;
}

// Lemmas come first, then every rule with the conversion at the same index in rule_conversions,
// named by names[i] in both; local confluence is left to the certifier, and termination_proof is
// inserted as given, between wcrProof and equivalenceProof.
std::string completion_element(const Completed& completed) {
  const std::vector<TrsOutput::VariableNames> names = TrsOutput::tidy_names(completed.rules);
  std::string simulated = lemma_entries(completed.lemmas);
  for (size_t i = 0; i < completed.rules.size(); ++i)
    simulated +=
        element("ruleSubsumptionProof",
                rule(completed.rules[i], &names[i]) +
                    conversion(completed.rules[i].lhs, completed.rule_conversions[i], &names[i]));
  return element("completionProof",
                 element("wcrProof", "<joinableCriticalPairsAuto/>") + completed.termination_proof +
                     element("equivalenceProof", element("subsumptionProof", simulated)));
}

}  // namespace

// A variable found in names takes its name there (first match of a linear search); otherwise it
// takes its printed name. A constant gives a funapp holding only its name.
std::string term(const Terms::Term& t, const TrsOutput::VariableNames* names) {
  if (t.is_var()) {
    if (names != nullptr)
      for (const auto& [v, name] : *names)
        if (v == t.var()) return element("var", escaped(name));
    return element("var", escaped(Print::string_of_variable(t.var())));
  }
  std::string out = element("name", escaped(t.name().str()));
  for (const Terms::Term& a : t.args()) out += element("arg", term(a, names));
  return element("funapp", out);
}

std::string rules(const std::vector<Terms::Rule>& rs) {
  std::string out;
  for (const Terms::Rule& r : rs) out += rule(r);
  return element("rules", out);
}

// The equation of each step is written without names, while the start term and each step's result
// use names.
std::string conversion(const Terms::Term& start, const std::vector<Conversion::Step>& steps,
                       const TrsOutput::VariableNames* names) {
  std::string out = element("startTerm", term(start, names));
  for (const Conversion::Step& s : steps)
    out += element("equationStep", position(s.position) + rule(s.equation) +
                                       (s.left_to_right ? "<leftRight/>" : "<rightLeft/>") +
                                       term(s.term, names));
  return element("conversion", out);
}

// The goal is the last entry, after every lemma, with steps leading from goal.lhs.
std::string equational_proof(const std::vector<Terms::Equation>& equations,
                             const Terms::Equation& goal,
                             const std::vector<Conversion::Lemma>& lemmas,
                             const std::vector<Conversion::Step>& steps) {
  // The certifier looks for the goal itself among the entries.
  return document(
      reasoning_input(equations, goal),
      element("equationalProof",
              element("subsumptionProof",
                      lemma_entries(lemmas) + element("ruleSubsumptionProof",
                                                      rule(goal) + conversion(goal.lhs, steps)))));
}

// The trs in the input uses the same tidy names as the rules in the proof.
std::string completion_proof(const std::vector<Terms::Equation>& equations,
                             const Completed& completed) {
  return document(element("completionInput", equations_element(equations) +
                                                 element("trs", completed_rules(completed.rules))),
                  completion_element(completed));
}

// No normal forms are written here: the document carries only the trs and its completion proof.
std::string equational_disproof(const std::vector<Terms::Equation>& equations,
                                const Terms::Equation& goal, const Completed& completed) {
  return document(
      reasoning_input(equations, goal),
      element("equationalDisproof", element("completionAndNormalization",
                                            element("trs", completed_rules(completed.rules)) +
                                                completion_element(completed))));
}

}  // namespace Cpf
