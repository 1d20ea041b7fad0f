// A visitor built from lambdas, one per alternative of a std::variant. std::visit with it fails
// to compile when an alternative has no lambda, so a new kind of proof or step cannot be
// forgotten in a dispatch.
#pragma once

namespace Termination {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace Termination
