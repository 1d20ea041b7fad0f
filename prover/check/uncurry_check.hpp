// The independent check of an uncurrying step (see uncurry_check.cpp for how it re-derives the
// uncurried system).
#pragma once

#include "check/check_result.hpp"
#include "check/uncurrying.hpp"
#include "core/trs.hpp"

namespace Termination {

// Returns: accepted iff trs is applicative with the claimed application symbol and every rule of
// its uncurried system, re-derived here, is a rule of claimed.system up to variable renaming.
CheckResult check_uncurrying(const Trs& trs, const Uncurrying& claimed);

}  // namespace Termination
