// Search for non-looping non-termination proofs made of pattern rules (check/pattern_rules.hpp).
//
// It looks for a rule whose right side holds a condition that becomes true only for a family of
// terms, such as a list of any length or a numeral, and for which the rule starts over on a
// larger member of the family. First, lemmas: derivations s ->+ t of a few steps (each rule, and
// each subterm of a right side narrowed once and rewritten innermost) whose ends differ only
// where t has a variable (s instantiates it) or s has one (t instantiates it) give a pumped
// pattern rule; its right side is narrowed once more (the base case) and rewritten innermost.
// Each lemma is first tried on its own: a counter that another one fills and that then swaps
// roles with it shows when the right side, with a variable it pumps renamed to the one the left
// side pumps, holds an instance of the left base term pumped a few times. Then each rule with a
// subterm of its right side that is more general than a lemma's left side is instantiated to it,
// pumped with the lemma's substitutions, rewritten with the lemma there and innermost after that,
// and the criterion is tried after each step. When the right side holds the left side's base term
// under a substitution that extends the lemma's pumping one, the lemma is made again with that
// substitution (the family grows the way the rule grows it) and the rule is tried once more. Every
// step goes through apply_pattern_step, so whatever it builds is checked as it is built;
// check_nonloop replays the result again before it counts.
#pragma once

#include <optional>

#include "check/pattern_rules.hpp"
#include "core/deadline.hpp"

namespace Termination {

// Needs: no rule with a variable left side or extra right-side variables.
// Returns: a non-termination proof, or nothing. Throws: TimeUp when the deadline passes.
std::optional<NonLoopWitness> find_nonloop(Trs& trs, const Deadline& deadline);

}  // namespace Termination
