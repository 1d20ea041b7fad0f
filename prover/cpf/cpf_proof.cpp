// Termination and non-termination proofs as CPF documents (see cpf_proof.hpp).
#include "cpf/cpf_proof.hpp"

#include <algorithm>

#include "check/removal.hpp"
#include "core/overloaded.hpp"
#include "cpf/cpf_dp.hpp"
#include "cpf/cpf_orders.hpp"
#include "cpf/cpf_terms.hpp"

namespace Termination::Cpf {
namespace {

// A written <redPair> content, or nothing for a proof that is not one reduction order.
std::optional<std::string> order_of(const Signature& signature, const TerminationProof& proof) {
  // Only the four single-order variants are handled here. Removal and dependency-pair proofs fall
  // through to nothing.
  Xml xml;
  if (const auto* lpo = std::get_if<LpoProof>(&proof))
    write_path_order(xml, signature, *lpo);
  else if (const auto* kbo = std::get_if<KboProof>(&proof))
    write_kbo(xml, signature, *kbo);
  else if (const auto* poly = std::get_if<PolyProof>(&proof))
    write_linear(xml, signature, poly->interpretation);
  else if (const auto* matrix = std::get_if<MatrixProof>(&proof))
    write_matrix(xml, signature, matrix->interpretation);
  else
    return std::nullopt;
  return xml.take();
}

std::string step_order(const Signature& signature, const RemovalStep& step) {
  Xml xml;
  // A RemovalStep is either a linear or a matrix interpretation, and the visitor handles both
  // alternatives.
  std::visit(Overloaded{[&](const LinearInterpretation& i) { write_linear(xml, signature, i); },
                        [&](const MatrixInterpretation& i) { write_matrix(xml, signature, i); }},
             step);
  return xml.take();
}

// Changes: opens <trsTerminationProof><ruleRemoval> with the order and the rules left.
void open_removal(Xml& xml, const Trs& trs, const std::string& order,
                  const std::vector<Rule>& left) {
  // The <ruleRemoval> and <trsTerminationProof> are left open. The caller must append the proof
  // for the rules left and then call close_removal once for each open_removal.
  xml.open("trsTerminationProof").open("ruleRemoval");
  xml.open("orderingConstraintProof").open("redPair").raw(order);
  xml.close("redPair").close("orderingConstraintProof").open("trs");
  write_rules(xml, trs, left);
  xml.close("trs");
}

void close_removal(Xml& xml) {
  xml.close("ruleRemoval").close("trsTerminationProof");
}

// The rules left are threaded through the steps. If rules_after_step fails for any step, the whole
// proof is dropped. Each step nests inside the one before it: with two steps the output is two
// opened removals, then the inner proof, then two closes.
std::optional<std::string> removal_proof(const Trs& trs, const RemovalProof& proof) {
  Xml xml;
  std::vector<Rule> rules = trs.rules;
  for (const RemovalStep& step : proof.steps) {
    auto left = rules_after_step(trs, rules, step);
    if (!left) return std::nullopt;
    rules = std::move(*left);
    open_removal(xml, trs, step_order(trs.signature, step), rules);
  }
  // When no rules are left, the inner proof is <rIsEmpty/>. Otherwise it is the dependency-pair
  // proof of a system that has only the remaining rules.
  if (rules.empty()) {
    xml.raw(empty_termination_proof());
  } else {
    // If rules remain but no dependency-pair proof follows the steps, no document can be written.
    if (!proof.rest) return std::nullopt;
    auto rest = dp_transformation(with_rules(trs, rules), *proof.rest);
    if (!rest) return std::nullopt;
    xml.open("trsTerminationProof").raw(*rest).close("trsTerminationProof");
  }
  for (std::size_t i = 0; i < proof.steps.size(); ++i) close_removal(xml);
  return xml.take();
}

// The variable condition fails if the left side is a variable, or if some right-side variable is
// missing from the left side's variables.
bool violates(const TermBank& bank, const Rule& rule) {
  if (bank.is_variable(rule.lhs)) return true;
  std::vector<VarId> left = variables_of(bank, rule.lhs);
  for (VarId v : variables_of(bank, rule.rhs))
    if (std::find(left.begin(), left.end(), v) == left.end()) return true;
  return false;
}

}  // namespace

std::optional<std::string> termination_proof(const Trs& trs, const TerminationProof& proof) {
  // The proof kinds are tried in order: rule removal, then dependency pairs, and last a single
  // order that orients every rule.
  if (const auto* removal = std::get_if<RemovalProof>(&proof)) return removal_proof(trs, *removal);
  if (const auto* pairs = std::get_if<DpProof>(&proof)) {
    auto element = dp_transformation(trs, *pairs);
    if (!element) return std::nullopt;
    return "<trsTerminationProof>" + *element + "</trsTerminationProof>";
  }
  auto order = order_of(trs.signature, proof);
  if (!order) return std::nullopt;
  Xml xml;
  // The single order is claimed to orient every rule strictly, so the removal leaves an empty rule
  // list, followed by <rIsEmpty/>.
  open_removal(xml, trs, *order, {});
  xml.raw(empty_termination_proof());
  close_removal(xml);
  return xml.take();
}

std::string empty_termination_proof() {
  return "<trsTerminationProof><rIsEmpty/></trsTerminationProof>";
}

std::string nontermination_proof(Trs& trs, const LoopWitness& witness) {
  Xml xml;
  xml.open("trsNonterminationProof").open("loop").open("rewriteSequence").open("startTerm");
  write_term(xml, trs, witness.start);
  xml.close("startTerm");
  TermId t = witness.start;
  for (const RewriteStep& step : witness.steps) {
    // The steps are replayed to get each intermediate term, and this adds terms to trs's bank,
    // which is why trs is not const. When the loop ends, t is the last term of the sequence.
    t = rewrite_step(trs, t, step);
    xml.open("rewriteStep");
    write_position(xml, step.position);
    write_rule(xml, trs, trs.rules[step.rule]);
    write_term(xml, trs, t);
    xml.close("rewriteStep");
  }
  xml.close("rewriteSequence");
  Substitution mu;
  // mu comes from matching the start term against the subterm of the last term at the context
  // position. Together with the context written from that same last term, this states that the
  // last term is C[start mu].
  match(trs.bank, witness.start, subterm_at(trs.bank, t, witness.context), mu);
  write_substitution(xml, trs, mu);
  write_context(xml, trs, t, witness.context);
  xml.close("loop").close("trsNonterminationProof");
  return xml.take();
}

bool violates_variable_condition(const Trs& trs) {
  for (const Rule& rule : trs.rules)
    if (violates(trs.bank, rule)) return true;
  return false;
}

std::string variable_condition_proof() {
  return "<trsNonterminationProof><variableConditionViolated/></trsNonterminationProof>";
}

std::string document(const Trs& trs, const std::string& proof_element) {
  Xml xml;
  xml.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").open("certificationProblem");
  write_input(xml, trs);
  xml.leaf("cpfVersion", "2.1").open("proof").raw(proof_element).close("proof");
  xml.open("origin").open("proofOrigin").open("tool").leaf("name", "korvath-termination");
  xml.close("tool").close("proofOrigin").close("origin").close("certificationProblem");
  return xml.take() + "\n";
}

}  // namespace Termination::Cpf
