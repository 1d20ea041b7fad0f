// Pattern rules: the evidence behind a NO that no loop shows.
//
// A pattern term (b, s, c) stands for the terms b s^n c, n >= 0: b with the pumping substitution
// s applied n times, then the closing substitution c (substitutions apply left to right, x(st) =
// (xs)t). A pattern rule (b, s, c) -> (b', s', c') states that for every n >= 0 and every
// substitution r, b s^n c r ->+ b' s'^n c' r. A proof is a list of steps, each deriving one
// pattern rule from the rules of the system and from pattern rules derived before it; the last
// one shows non-termination. Two substitutions are compared as maps (on every variable either
// binds); "a agrees with b on V" compares only the images of the variables V. For a base term
// b and a pumping substitution s, V(b, s) is the least set of variables holding those of b and
// those of x s for each x in it; if s agrees with s2 on V(b, s) then b s^n = b s2^n for all n,
// since every term w with variables in V has w s = w s2 with variables again in V.
//
// The steps, and why each derives a true pattern rule:
// - Start(u, p, i): u|p is an instance l d of the left side of rule i; (u, {}, {}) ->
//   (u[r d]_p, {}, {}). One rewrite step, and rewriting is closed under substitution.
// - Create(k, s, t) from k = (b, {}, {}) -> (b', {}, {}) when b t = b' s and s t = t s: gives
//   (b, s, {}) -> (b', t, {}). By induction on n, for all r: n = 0 is k; and b s^(n+1) r ->+
//   b' s s^n r = b t s^n r = b s^n t r ->+ b' t^n t r, by k and the induction hypothesis for t r.
// - Instantiate(k, r): both closing substitutions c become c r; true since r r' is a substitution.
// - Pump(k, s, c) from k = (b, {}, {}) -> (b', {}, {}): gives (b, s, c) -> (b', s, c), k taken
//   for the substitution s^n c r.
// - Absorb a substitution d into the base term of one side (b, s, c) when d s = s d and d c = c:
//   then b d s^n c = b s^n d c = b s^n c, the side stands for the same terms.
// - Rename the variables of the right side (b, s, c) by a permutation p of finitely many
//   variables: (b p, p' s p, p' c) with p' the inverse of p. Then b p (p' s p)^n p' c = b p p' s^n
//   p p' c = b s^n c.
// - Rewrite(k, p, i): the right base term's subterm at p is an instance of the left side of rule
//   i and is rewritten; closed under the substitutions s^n c r.
// - Rewrite with an earlier pattern rule L = (u, sl, cl) -> (v, tl, dl) at position p of the right
//   side (b, s, c) of k, with a substitution r: needs b|p = u, s agreeing with sl on V(u, s), c
//   with cl r on V(u, s), s with tl on V(v, s) and c with dl r on V(v, s). Then (b|p) s^n c =
//   u sl^n cl r ->+ v tl^n dl r = v s^n c, so b s^n c r' ->+ b[v]_p s^n c r' for every r'.
// The criterion: the last rule (b, s, c) -> (b', t, d) with a position q of b' and numbers m >= 1,
// e, f and a substitution r such that w = b'|q equals b s^e, t agrees with s^m on V(w, t) and d
// with s^f c r on V(w, t). Then w t^n d = b s^e s^(mn) s^f c r, so the term x_n = b s^n c rewrites
// in one or more steps to a term containing x_(mn+e+f) r; the same holds for every instance, so
// x_n ->+ C[x_N r] ->+ C[C' r[x_N' r r]] ... never ends.
//
// check_nonloop replays every step from the rules and earlier results, checking each side
// condition on the terms; nothing the search computed is trusted.
#pragma once

#include <string>
#include <vector>

#include "check/check_result.hpp"
#include "core/term_ops.hpp"

namespace Termination {

struct PatternTerm {
  TermId base = 0;
  Substitution pump;
  Substitution close;
};

struct PatternRule {
  PatternTerm lhs;
  PatternTerm rhs;
};

enum class PatternStepKind {
  Start,
  Create,
  Instantiate,
  Pump,
  AbsorbLeft,
  AbsorbRight,
  RenameRight,
  Rewrite,
  RewriteWith
};

struct PatternStep {
  PatternStepKind kind = PatternStepKind::Start;
  int premise = -1;     // the earlier step whose rule this one transforms (all but Start)
  int lemma = -1;       // RewriteWith: the earlier step whose rule rewrites
  TermId term = -1;     // Start: the term rewritten
  Position position;    // Start, Rewrite, RewriteWith
  int rule = -1;        // Start, Rewrite: the rule of the system
  Substitution first;   // Create, Pump: pumping s; Instantiate, Absorb*, RewriteWith: r or d;
                        // RenameRight: the permutation
  Substitution second;  // Create: pumping t; Pump: closing c
};

struct NonLoopWitness {
  std::vector<PatternStep> steps;  // the last step's rule meets the criterion
  Position position;               // q
  int multiplier = 1;              // m
  int offset = 0;                  // e
  int close_offset = 0;            // f
  Substitution extra;              // r
};

// Needs: premises and lemmas of step refer to rules already in earlier. Returns: the pattern rule
// the step derives, or nothing when a side condition fails.
std::optional<PatternRule> apply_pattern_step(Trs& trs, const std::vector<PatternRule>& earlier,
                                              const PatternStep& step);
// Returns: accepted iff the witness's steps all replay and its last rule meets the criterion.
CheckResult check_nonloop(Trs& trs, const NonLoopWitness& witness);
// Returns: a readable account of the proof, one line per pattern rule.
std::string describe_nonloop(Trs& trs, const NonLoopWitness& witness);
// Returns: the pattern term as text, e.g. f(X) [X := s(X)]^n [X := 0].
std::string pattern_to_string(const Trs& trs, const PatternTerm& p);

}  // namespace Termination
