// Naming of variables: declared variables keep their declared names, made ones are "_N".
#include "core/trs.hpp"

#include "core/restrict_warning.hpp"

namespace Termination {

// "..." + std::to_string(...) trips a GCC 12 false positive (see restrict_warning.hpp).
KORVATH_RESTRICT_FALSE_POSITIVE_BEGIN
std::string Trs::variable_name(VarId v) const {
  if (v >= 0 && v < static_cast<VarId>(variable_names.size())) return variable_names[v];
  return "_" + std::to_string(v);
}
KORVATH_RESTRICT_FALSE_POSITIVE_END

}  // namespace Termination
