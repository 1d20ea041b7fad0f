// Loading a problem file: the file is read through to its end by the reader of its format (TPTP
// input_clause or cnf records, or a rewrite system; see io/formats.hpp), every symbol
// is checked to have one arity throughout, the clauses are classified by status (each class in the
// reverse of file order, the order the engine expects), axioms and hypotheses become equations and
// conjectures become conjecture values, and the input is listed at level debug.  The listings are
// built only when they are shown.
#include <algorithm>
#include <cstdlib>

#include "base/debug.hpp"
#include "base/failure.hpp"
#include "driver/main.hpp"
#include "io/arity.hpp"
#include "io/formats.hpp"
#include "io/print.hpp"

namespace Main {
namespace {

// The TPTP root for includes: the environment variable TPTP, or none.
std::string tptp_root() {
  const char* root = std::getenv("TPTP");
  return root == nullptr ? "" : root;
}

std::vector<Tptp::Clause> read_clauses(const std::string& path) {
  return Formats::read_file(path, tptp_root());
}

std::string string_of_conjecture(const Conjectures::Conjecture& c) {
  return c.positive ? Print::string_of_equation(c.equation)
                    : Print::string_of_disequation(c.equation);
}

// One line per element, in list order.
template <class Element, class Render>
std::string lines(const std::vector<Element>& list, Render render) {
  return Print::string_of_relation(render, Print::f_empty, Print::f_empty, list);
}

void list_input(const std::vector<Tptp::Clause>& clauses,
                const std::vector<Terms::Equation>& axioms,
                const std::vector<Terms::Equation>& hypotheses,
                const std::vector<Conjectures::Conjecture>& conjectures) {
  using Debug::Level;
  Debug::debug_l(Level::debug,
                 [&] { return "Input clauses: \n" + lines(clauses, Print::string_of_clause); });
  if (!axioms.empty())
    Debug::debug_l(Level::debug,
                   [&] { return "Axioms: \n" + lines(axioms, Print::string_of_equation); });
  if (!hypotheses.empty())
    Debug::debug_l(Level::debug,
                   [&] { return "Hypotheses: \n" + lines(hypotheses, Print::string_of_equation); });
  if (!conjectures.empty())
    Debug::debug_l(Level::debug,
                   [&] { return "Conjectures: \n" + lines(conjectures, string_of_conjecture); });
}

}  // namespace

std::tuple<std::vector<Tptp::Clause>, std::vector<Tptp::Clause>, std::vector<Tptp::Clause>>
separate(const std::vector<Tptp::Clause>& clauses) {
  std::vector<Tptp::Clause> axioms, hypotheses, conjectures;
  for (const Tptp::Clause& c : clauses) {
    switch (c.status) {
      case Tptp::ClauseStatus::Axiom:
        axioms.push_back(c);
        break;
      case Tptp::ClauseStatus::Hypothesis:
        hypotheses.push_back(c);
        break;
      case Tptp::ClauseStatus::Conjecture:
        conjectures.push_back(c);
        break;
    }
  }
  // Putting each clause in front of its list leaves every list in reverse file order.
  std::reverse(axioms.begin(), axioms.end());
  std::reverse(hypotheses.begin(), hypotheses.end());
  std::reverse(conjectures.begin(), conjectures.end());
  return {std::move(axioms), std::move(hypotheses), std::move(conjectures)};
}

std::pair<bool, Terms::Equation> equation_of_clause(bool negative_allowed,
                                                    const Tptp::Clause& clause) {
  if (clause.formulas.size() != 1) throw Korvath::Failure("Positive unit clauses only");
  const Tptp::Formula& f = clause.formulas.front();
  if (!f.positive && !negative_allowed) throw Korvath::Failure("Positive unit clauses only");
  return {f.positive, Terms::Equation{f.left, f.right}};
}

Problem load(const std::string& path) {
  const std::vector<Tptp::Clause> clauses = read_clauses(path);
  Arity::check(clauses);
  const auto [axiom_clauses, hypothesis_clauses, conjecture_clauses] = separate(clauses);
  Problem problem;
  for (const Tptp::Clause& c : axiom_clauses)
    problem.axioms.push_back(equation_of_clause(false, c).second);
  std::vector<Terms::Equation> hypotheses;
  for (const Tptp::Clause& c : hypothesis_clauses)
    hypotheses.push_back(equation_of_clause(false, c).second);
  for (const Tptp::Clause& c : conjecture_clauses) {
    auto [positive, equation] = equation_of_clause(true, c);
    problem.conjectures.push_back(
        Conjectures::Conjecture{positive, std::move(equation), c.goal, c.negated_conjecture});
  }
  problem.equations = problem.axioms;
  problem.equations.insert(problem.equations.end(), hypotheses.begin(), hypotheses.end());
  list_input(clauses, problem.axioms, hypotheses, problem.conjectures);
  return problem;
}

}  // namespace Main
