// Uncurrying in CPF (see cpf_uncurry.hpp).
#include "cpf/cpf_uncurry.hpp"

#include <vector>

#include "cpf/cpf_proof.hpp"
#include "cpf/cpf_terms.hpp"

namespace Termination::Cpf {
namespace {

// Writes the uncurryInformation element: the name of the application symbol, one entry per other
// symbol of trs with arity 0 and the names of its uncurried symbols, then the uncurrying rules,
// then an empty list of eta rules.
void write_information(Xml& xml, const Trs& trs, const Uncurrying& uncurrying,
                       const std::vector<Rule>& uncurrying_rules) {
  const Signature& uncurried = uncurrying.system->signature;
  xml.open("uncurryInformation").leaf("name", trs.signature.name(uncurrying.application));
  xml.open("uncurriedSymbols");
  for (SymbolId f = 0; f < trs.signature.size(); ++f) {
    // The application symbol is named once at the top and gets no entry of its own.
    if (f == uncurrying.application) continue;
    xml.open("uncurriedSymbolEntry").leaf("name", trs.signature.name(f)).leaf("arity", 0);
    // The ids in uncurrying.curried belong to the uncurried system, so their names come from that
    // signature and not from trs.signature.
    for (SymbolId g : uncurrying.curried[f]) xml.leaf("name", uncurried.name(g));
    xml.close("uncurriedSymbolEntry");
  }
  xml.close("uncurriedSymbols").open("uncurryRules");
  write_rules(xml, *uncurrying.system, uncurrying_rules);
  // The eta rules are always written as an empty rules element, because systems that would need
  // them have already been turned away.
  xml.close("uncurryRules").open("etaRules").open("rules").close("rules").close("etaRules");
  xml.close("uncurryInformation");
}

}  // namespace

std::optional<std::string> uncurried_termination_proof(const Trs& trs, const Uncurrying& uncurrying,
                                                       const TerminationProof& proof) {
  if (trs.innermost) return std::nullopt;
  const Trs& system = *uncurrying.system;
  std::size_t added = 0;  // the uncurrying rules, one per symbol and partial application
  // A symbol with k uncurried symbols adds k - 1 rules, so f, f_1 and f_2 add two. Empty lists are
  // skipped, which also keeps size() - 1 from wrapping around.
  for (const auto& symbols : uncurrying.curried)
    if (!symbols.empty()) added += symbols.size() - 1;
  // The uncurried rules come first, then the uncurrying rules; any other rule is eta-saturated.
  if (system.rules.size() != trs.rules.size() + added) return std::nullopt;
  // The inner proof is built before any XML, so a system whose proof cannot be written yields
  // nothing.
  auto inner = termination_proof(system, proof);
  if (!inner) return std::nullopt;
  // The uncurrying rules are taken as the last `added` rules of the system, which depends on the
  // rule count checked just above.
  std::vector<Rule> uncurrying_rules(system.rules.end() - added, system.rules.end());
  Xml xml;
  xml.open("trsTerminationProof").open("uncurry");
  write_information(xml, trs, uncurrying, uncurrying_rules);
  xml.open("trs");
  // The trs element lists every rule of the uncurried system, the uncurrying rules included.
  write_rules(xml, system, system.rules);
  xml.close("trs").raw(*inner).close("uncurry").close("trsTerminationProof");
  return xml.take();
}

}  // namespace Termination::Cpf
