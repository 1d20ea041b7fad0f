// The KBO search: the path-order encoder without a filtering (see kbo_search.hpp).
#include "sat/kbo_search.hpp"

#include "sat/order_constraints.hpp"
#include "sat/path_order_encoder.hpp"

namespace Termination {

std::optional<KboProof> find_kbo(const Trs& trs, const Deadline& deadline) {
  Formula formula(deadline);
  PathOrderEncoder encoder(formula, trs, PathOrderShape{PathOrderKind::Kbo, false});
  if (!solve_all_decreasing(formula, encoder, trs, deadline)) return std::nullopt;
  return KboProof{encoder.weights(), encoder.levels()};
}

}  // namespace Termination
