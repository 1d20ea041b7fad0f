// Uncurrying in CPF: <uncurry> with the <uncurryInformation> (the application symbol; for every
// other symbol f of the applicative signature its arity 0 and the symbols f, f_1, ..., f_aa(f)
// that stand for it applied to 0, 1, ..., aa(f) arguments; the uncurrying rules
// f_i(x1..xi) @ y -> f_(i+1)(x1..xi, y); no eta rules), the uncurried system as <trs>, and the
// termination proof of the uncurried system. CeTA uncurries the rules itself, requires its result
// among the listed rules, and goes on with the uncurrying rules as relative rules, which the proofs
// of the whole uncurried system cover. Systems whose uncurrying adds eta-saturated rules (a rule
// whose left side applies its head to fewer arguments than elsewhere), and innermost questions,
// are not written.
#pragma once

#include <optional>
#include <string>

#include "check/proof.hpp"
#include "check/uncurrying.hpp"
#include "core/trs.hpp"

namespace Termination::Cpf {

// Needs: check_uncurrying(trs, uncurrying) and proof proving *uncurrying.system. Returns: the
// <trsTerminationProof> element proving trs terminating, or nothing when it is not written.
std::optional<std::string> uncurried_termination_proof(const Trs& trs, const Uncurrying& uncurrying,
                                                       const TerminationProof& proof);

}  // namespace Termination::Cpf
