// Dispatch over proof kinds: check, render, remember and rebind (see proof.hpp).
#include "check/proof.hpp"

#include "check/dp_proof.hpp"
#include "core/overloaded.hpp"
#include "core/term_ops.hpp"

namespace Termination {
namespace {

// Lists each rule of trs on its own line, indented by two spaces and ending in a newline; an empty
// rule list gives the empty string. describe_proof and describe_removal both use it, so their rule
// listings look alike.
std::string rules_block(const Trs& trs) {
  std::string out;
  for (const Rule& rule : trs.rules)
    out += "  " + to_string(trs, rule.lhs) + " -> " + to_string(trs, rule.rhs) + "\n";
  return out;
}

// Maps each symbol of signature to its index in names, or -1.
std::vector<int> translation(const std::vector<std::string>& names, const Signature& signature) {
  // Every symbol starts unmatched at -1. If a name occurs more than once in names, the inner loop
  // keeps overwriting, so the symbol ends with the last matching index.
  std::vector<int> out(signature.size(), -1);
  for (SymbolId f = 0; f < signature.size(); ++f)
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == signature.name(f)) out[f] = static_cast<int>(i);
  return out;
}

// Builds one value per entry of map, in the new signature's symbol order. Each entry is the cached
// value at the mapped index, or missing for a symbol the cached proof did not know. Example: map
// {1, -1}, values {5, 7} and missing -1 give {7, -1}.
template <class T>
std::vector<T> translate(const std::vector<T>& values, const std::vector<int>& map, T missing) {
  std::vector<T> out;
  for (int i : map) out.push_back(i < 0 ? missing : values[i]);
  return out;
}

// A known symbol keeps its constant and coefficients only if its old coefficient count equals its
// new arity; otherwise the interpretation no longer fits and nothing is returned. A new symbol
// gets constant 0 and coefficient 1 for every argument, so it does not break the strict
// monotonicity that poly_orients requires. Whether the rules still decrease is left to the check.
std::optional<LinearInterpretation> translate(const LinearInterpretation& old,
                                              const std::vector<int>& map,
                                              const Signature& signature) {
  LinearInterpretation out;
  for (SymbolId f = 0; f < signature.size(); ++f) {
    int i = map[f];
    if (i >= 0 && static_cast<int>(old.coefficients[i].size()) != signature.arity(f))
      return std::nullopt;
    out.constants.push_back(i < 0 ? 0 : old.constants[i]);
    out.coefficients.push_back(i < 0 ? std::vector<std::int64_t>(signature.arity(f), 1)
                                     : old.coefficients[i]);
  }
  return out;
}

std::optional<MatrixInterpretation> translate(const MatrixInterpretation& old,
                                              const std::vector<int>& map,
                                              const Signature& signature) {
  int d = old.dimension;
  // The flat d*d matrix has its diagonal entries at i*d+i; for d = 2 it is {1, 0, 0, 1}. New
  // symbols get this matrix for every argument and a zero constant vector.
  Matrix identity(d * d, 0);
  for (int i = 0; i < d; ++i) identity[i * d + i] = 1;
  MatrixInterpretation out;
  out.dimension = d;
  for (SymbolId f = 0; f < signature.size(); ++f) {
    int i = map[f];
    // As in the linear case, a known symbol whose argument count has changed makes the whole
    // translation fail.
    if (i >= 0 && static_cast<int>(old.matrices[i].size()) != signature.arity(f))
      return std::nullopt;
    out.constants.push_back(i < 0 ? Vector(d, 0) : old.constants[i]);
    out.matrices.push_back(i < 0 ? std::vector<Matrix>(signature.arity(f), identity)
                                 : old.matrices[i]);
  }
  return out;
}

// Replays the removal steps on a working copy of the rules. Each step prints its interpretation,
// then every remaining rule that strictly decreases in it, and keeps the other rules for the next
// step. At the end it reports no rules left, or lists the remaining rules and describes their
// dependency-pair proof on a copy of trs.
std::string describe_removal(const Trs& trs, const RemovalProof& proof) {
  std::string out;
  std::vector<Rule> rules = trs.rules;
  for (const RemovalStep& removal : proof.steps) {
    std::visit(
        [&](const auto& step) {
          out +=
              "every rule decreases weakly, the following strictly, in the monotone "
              "interpretation\n  " +
              describe_interpretation(trs.signature, step, "\n  ") + "\nremoved:\n";
        },
        removal);
    std::vector<Rule> left;
    for (const Rule& rule : rules) {
      // Strictness is recomputed from the step's interpretation, whichever kind it holds. The
      // listing of removed rules therefore follows the interpretation itself.
      bool strict = std::visit(
          [&](const auto& step) { return strictly_decreasing(trs.bank, step, rule.lhs, rule.rhs); },
          removal);
      if (strict)
        out += "  " + to_string(trs, rule.lhs) + " -> " + to_string(trs, rule.rhs) + "\n";
      else
        left.push_back(rule);
    }
    // Rules removed by this step are dropped here, so a later step lists only rules that are still
    // present.
    rules = std::move(left);
  }
  if (!proof.rest) return out + "no rules left\n";
  Trs rest = trs;
  rest.rules = rules;
  return out + "the rules left:\n" + rules_block(rest) + describe_dp_proof(rest, *proof.rest);
}

}  // namespace

// orients turns a yes/no ordering check into a CheckResult, naming the order in the refusal
// message. Dependency-pair proofs and removal proofs build their own CheckResult.
CheckResult check_proof(Trs& trs, const TerminationProof& proof) {
  auto orients = [](bool holds, const char* order) {
    return holds ? CheckResult::accept()
                 : CheckResult::refuse(std::string("some rule does not decrease in the ") + order);
  };
  return std::visit(
      Overloaded{
          [&](const LpoProof& p) { return orients(lpo_orients(trs, p), "path order"); },
          [&](const KboProof& p) { return orients(kbo_orients(trs, p), "KBO"); },
          [&](const PolyProof& p) { return orients(poly_orients(trs, p), "interpretation"); },
          [&](const DpProof& p) { return check_dp_proof(trs, p); },
          [&](const MatrixProof& p) { return orients(matrix_orients(trs, p), "interpretation"); },
          [&](const RemovalProof& p) { return check_removal(trs, p); },
      },
      proof);
}

std::string summarize_proof(const Trs& trs, const TerminationProof& proof) {
  const Signature& sig = trs.signature;
  return std::visit(
      Overloaded{
          [&](const LpoProof& p) {
            if (has_status(p))
              return "RPO with precedence " + describe_precedence(sig, p.levels) + " and status " +
                     describe_status(sig, p);
            return "LPO with precedence " + describe_precedence(sig, p.levels);
          },
          [&](const KboProof& p) {
            return "KBO with precedence " + describe_precedence(sig, p.levels) + " and weights " +
                   describe_weights(sig, p);
          },
          [&](const PolyProof& p) {
            return "linear polynomial interpretation " +
                   describe_interpretation(sig, p.interpretation, ", ");
          },
          [&](const DpProof& p) {
            // ClampedLinearPair counts as linear, and InstantiatedPair and RewrittenPair both
            // count as transformed. Each step adds to exactly one counter.
            int subterm = 0, size_change = 0, linear = 0, lpo = 0, matrix = 0, transformed = 0,
                bounded = 0, narrowed = 0;
            for (const DpStep& s : p.steps)
              std::visit(Overloaded{
                             [&](const SubtermProjection&) { ++subterm; },
                             [&](const SizeChange&) { ++size_change; },
                             [&](const LinearPair&) { ++linear; },
                             [&](const ClampedLinearPair&) { ++linear; },
                             [&](const FilteredLpoPair&) { ++lpo; },
                             [&](const MatrixPair&) { ++matrix; },
                             [&](const BoundedPair&) { ++bounded; },
                             [&](const InstantiatedPair&) { ++transformed; },
                             [&](const RewrittenPair&) { ++transformed; },
                             [&](const NarrowedCall&) { ++narrowed; },
                         },
                         s.technique);
            // Counters for the optional techniques are left out when they are zero, while subterm,
            // linear, LPO and matrix always appear. Example: two SubtermProjection steps and one
            // MatrixPair give "dependency pairs: 3 step(s), 2 by the subterm criterion, 0 by
            // linear interpretations, 0 by LPO with argument filtering, 1 by matrix
            // interpretations".
            return "dependency pairs: " + std::to_string(p.steps.size()) + " step(s), " +
                   (transformed > 0
                        ? std::to_string(transformed) + " instantiating or rewriting a pair, "
                        : "") +
                   (narrowed > 0 ? std::to_string(narrowed) + " narrowing a call in a pair, "
                                 : "") +
                   std::to_string(subterm) + " by the subterm criterion, " +
                   (size_change > 0
                        ? std::to_string(size_change) + " by the size-change principle, "
                        : "") +
                   std::to_string(linear) + " by linear interpretations, " +
                   (bounded > 0 ? std::to_string(bounded) + " by bounded integer interpretations, "
                                : "") +
                   std::to_string(lpo) + " by LPO with argument filtering, " +
                   std::to_string(matrix) + " by matrix interpretations";
          },
          [&](const MatrixProof& p) {
            return "matrix interpretation " + describe_interpretation(sig, p.interpretation, ", ");
          },
          [&](const RemovalProof& p) {
            std::string out =
                "rule removal by " + std::to_string(p.steps.size()) + " interpretation(s), then ";
            if (!p.rest) return out + "no rules left";
            // The rest proof is summarized against the rules left after removal. If
            // rules_after_removal yields nothing, rest keeps all of the original rules.
            auto left = rules_after_removal(trs, p);
            Trs rest = trs;
            if (left) rest.rules = *left;
            return out + summarize_proof(rest, *p.rest);
          },
      },
      proof);
}

// Gives the full account: the rules first, then a text for the proof's kind, naming the order and
// its parameters on indented lines.
std::string describe_proof(const Trs& trs, const TerminationProof& proof) {
  std::string out = "rules:\n" + rules_block(trs);
  const Signature& sig = trs.signature;
  return out +
         std::visit(
             Overloaded{
                 [&](const LpoProof& p) {
                   if (has_status(p))
                     return "every rule decreases in the recursive path order with precedence\n  " +
                            describe_precedence(sig, p.levels) +
                            "\nstatus (all others lexicographic left to right)\n  " +
                            describe_status(sig, p) + "\n";
                   return "every rule decreases in the lexicographic path order with "
                          "precedence\n  " +
                          describe_precedence(sig, p.levels) + "\n";
                 },
                 [&](const KboProof& p) {
                   return "every rule decreases in the Knuth-Bendix order with precedence\n  " +
                          describe_precedence(sig, p.levels) + "\nweights (variables 1)\n  " +
                          describe_weights(sig, p) + "\n";
                 },
                 [&](const PolyProof& p) {
                   return "every rule decreases in the linear interpretation\n  " +
                          describe_interpretation(sig, p.interpretation, "\n  ") + "\n";
                 },
                 [&](const DpProof& p) { return describe_dp_proof(trs, p); },
                 [&](const MatrixProof& p) {
                   return "every rule decreases in the matrix interpretation\n  " +
                          describe_interpretation(sig, p.interpretation, "\n  ") + "\n";
                 },
                 [&](const RemovalProof& p) { return describe_removal(trs, p); },
             },
             proof);
}

std::string technique_of(const TerminationProof& proof) {
  // names is indexed by the variant's active alternative. It therefore follows the order of
  // TerminationProof's alternatives: lpo, kbo, poly, dp, matrix, removal.
  static const char* names[] = {"lpo", "kbo", "poly", "dp", "matrix", "removal"};
  return names[proof.index()];
}

CachedProof remember(const Signature& signature, const TerminationProof& proof) {
  // Records the symbol names in SymbolId order. This lets rebind later match symbols by name
  // against a signature whose ids may differ.
  CachedProof out{{}, proof};
  for (SymbolId f = 0; f < signature.size(); ++f) out.names.push_back(signature.name(f));
  return out;
}

std::optional<TerminationProof> rebind(const CachedProof& cached, const Signature& signature) {
  // map gives, for each symbol of the new signature, its index in the cached proof, or -1 for a
  // symbol the proof never saw.
  std::vector<int> map = translation(cached.names, signature);
  return std::visit(
      Overloaded{
          [&](const LpoProof& p) -> std::optional<TerminationProof> {
            // Unknown symbols get level -1. The status is translated only when the cached proof
            // has one, and unknown symbols then default to LeftToRight.
            LpoProof out{translate(p.levels, map, -1), {}};
            if (!p.status.empty()) out.status = translate(p.status, map, Status::LeftToRight);
            return out;
          },
          [&](const KboProof& p) -> std::optional<TerminationProof> {
            // Unknown symbols get weight 1 and level -1.
            return KboProof{translate(p.weights, map, 1), translate(p.levels, map, -1)};
          },
          [&](const PolyProof& p) -> std::optional<TerminationProof> {
            auto interpretation = translate(p.interpretation, map, signature);
            if (!interpretation) return std::nullopt;
            return PolyProof{*interpretation};
          },
          [&](const DpProof&) -> std::optional<TerminationProof> { return std::nullopt; },
          [&](const RemovalProof& p) -> std::optional<TerminationProof> {
            RemovalProof out;  // the rest is left to be proved again
            for (const RemovalStep& step : p.steps) {
              auto translated = std::visit(
                  [&](const auto& interpretation) -> std::optional<RemovalStep> {
                    auto t = translate(interpretation, map, signature);
                    if (!t) return std::nullopt;
                    return RemovalStep{*t};
                  },
                  step);
              // One step that no longer fits the signature makes the whole rebind fail, since a
              // later step's removals assume the earlier ones.
              if (!translated) return std::nullopt;
              out.steps.push_back(*translated);
            }
            return out;
          },
          [&](const MatrixProof& p) -> std::optional<TerminationProof> {
            auto interpretation = translate(p.interpretation, map, signature);
            if (!interpretation) return std::nullopt;
            return MatrixProof{*interpretation};
          },
      },
      cached.proof);
}

}  // namespace Termination
