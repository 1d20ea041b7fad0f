// The record of an uncurrying step (see uncurry.hpp for the transform): the symbol table that
// maps the applicative signature to the uncurried one, and the uncurried system. The transform
// fills it in; the independent check (uncurry_check.hpp) trusts nothing of it but the table,
// which it checks too.
#pragma once

#include <memory>
#include <vector>

#include "core/trs.hpp"

namespace Termination {

struct Uncurrying {
  SymbolId application = -1;  // the application symbol of the original signature
  // curried[f][n]: the symbol of the uncurried signature standing for constant f applied to n
  // arguments (0 <= n <= aa(f)); empty for the application symbol.
  std::vector<std::vector<SymbolId>> curried;
  SymbolId uncurried_application = -1;  // the application symbol of the uncurried signature
  std::shared_ptr<Trs> system;          // the uncurried system
};

}  // namespace Termination
