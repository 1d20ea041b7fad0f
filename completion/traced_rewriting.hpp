// Normalization as the engine uses it: Rewriting::norm, with the rule list and each result shown
// on the trace channel when rewriting is being debugged.  It lives here, above the term library,
// because tracing needs the renderings and the settings.
#pragma once

#include <vector>

#include "terms/terms.hpp"

namespace Rewriting {

// norm with the trace lines shown when trace is set (--debug-rewriting) and the verbosity is
// trace.
Terms::Term normalize(const std::vector<Terms::Rule>& rules, const Terms::Term& t, bool trace);

}  // namespace Rewriting
