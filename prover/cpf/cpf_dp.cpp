// Dependency-pair proofs in CPF (see cpf_dp.hpp).
#include "cpf/cpf_dp.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

#include "check/argument_filter.hpp"
#include "check/dependency_pairs.hpp"
#include "cpf/cpf_orders.hpp"
#include "cpf/cpf_terms.hpp"

namespace Termination::Cpf {
namespace {

// Builds the CPF dpTrans element for a dependency-pair proof into xml_. The recursion
// write_problem → write_component → technique writer → write_problem follows the proof's steps
// down to empty problems. Any step that cannot be written makes the whole write fail.
class DpWriter {
 public:
  DpWriter(const Trs& trs, const DpProof& proof)
      : problem_(make_dp_problem(trs)), first_tuple_(trs.signature.size()) {
    // Steps are keyed by their component. With a duplicate component, emplace keeps the first
    // step.
    for (const DpStep& step : proof.steps) steps_.emplace(step.component, &step);
  }

  std::optional<std::string> write() {
    // The indices 0..n-1 are ascending, which components' binary_search and the set difference
    // below need.
    std::vector<int> all(problem_.pairs.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    xml_.open("dpTrans");
    write_pairs("dps", all);
    xml_.leaf("markedSymbols", "true");
    // On failure the partly built XML is dropped, so tags left open along the failed path do not
    // matter.
    if (!write_problem(all)) return std::nullopt;
    xml_.close("dpTrans");
    return xml_.take();
  }

 private:
  void write_pairs(const char* tag, const std::vector<int>& pairs) {
    std::vector<Rule> rules;
    for (int p : pairs) rules.push_back(problem_.pairs[p]);
    xml_.open(tag);
    write_rules(xml_, problem_.trs, rules, first_tuple_);
    xml_.close(tag);
  }

  bool cyclic(const std::vector<int>& component) const {
    // A single pair is cyclic only with an edge to itself.
    if (component.size() > 1) return true;
    const auto& next = problem_.successors[component[0]];
    return std::find(next.begin(), next.end(), component[0]) != next.end();
  }

  // Returns: the strongly connected components of the graph restricted to pairs, each sorted, in
  // an order where every edge between two of them runs forward (Tarjan's algorithm gives them
  // with every edge running backward).
  std::vector<std::vector<int>> components(const std::vector<int>& pairs) const {
    // Tarjan's algorithm. Each visited pair gets a visit number from index.size(), taken before
    // the new entry is inserted: 0, 1, 2 and so on.
    std::map<int, int> index, low;
    std::vector<int> stack;
    std::vector<bool> on_stack(problem_.pairs.size());
    std::vector<std::vector<int>> out;
    std::function<void(int)> visit = [&](int p) {
      index[p] = low[p] = static_cast<int>(index.size());
      stack.push_back(p);
      on_stack[p] = true;
      for (int q : problem_.successors[p]) {
        // Edges leaving the given pairs are ignored, so removed pairs no longer join components.
        if (!std::binary_search(pairs.begin(), pairs.end(), q)) continue;
        if (!index.contains(q)) {
          visit(q);
          low[p] = std::min(low[p], low[q]);
        } else if (on_stack[q]) {
          low[p] = std::min(low[p], index[q]);
        }
      }
      // p is a component root only if no back edge reaches an earlier pair on the stack.
      if (low[p] != index[p]) return;
      std::vector<int> component;
      for (int q = -1; q != p;) {
        q = stack.back();
        stack.pop_back();
        on_stack[q] = false;
        component.push_back(q);
      }
      std::sort(component.begin(), component.end());
      out.push_back(std::move(component));
    };
    for (int p : pairs)
      if (!index.contains(p)) visit(p);
    std::reverse(out.begin(), out.end());
    return out;
  }

  // Changes: appends the <dpProof> of the problem of the pairs (sorted). Returns: false when a
  // step it needs is not written.
  bool write_problem(const std::vector<int>& pairs) {
    xml_.open("dpProof");
    // All pairs removed: the problem is closed with pIsEmpty.
    if (pairs.empty()) {
      xml_.empty("pIsEmpty").close("dpProof");
      return true;
    }
    xml_.open("depGraphProc");
    for (const std::vector<int>& component : components(pairs)) {
      xml_.open("component");
      write_pairs("dps", component);
      // A non-cyclic component is written with realScc false and needs no proof.
      bool real = cyclic(component);
      xml_.leaf("realScc", real ? "true" : "false");
      if (real && !write_component(component)) return false;
      xml_.close("component");
    }
    xml_.close("depGraphProc").close("dpProof");
    return true;
  }

  bool write_component(const std::vector<int>& component) {
    // The proof must hold a step for exactly this sorted set of pairs.
    auto step = steps_.find(component);
    if (step == steps_.end()) return false;
    auto removed = step_removes(problem_, *step->second);
    if (!removed) return false;
    std::vector<int> left;
    // Both ranges must be sorted; left comes out sorted and is the problem proved next.
    std::set_difference(component.begin(), component.end(), removed->begin(), removed->end(),
                        std::back_inserter(left));
    xml_.open("dpProof");
    const DpTechnique& technique = step->second->technique;
    bool written = false;
    // A technique with none of these branches leaves written false, which fails the write.
    if (const auto* pi = std::get_if<SubtermProjection>(&technique))
      written = write_subterm_criterion(*pi, left);
    else if (const auto* linear = std::get_if<LinearPair>(&technique))
      written = write_pair(component, left, *linear);
    else if (const auto* matrix = std::get_if<MatrixPair>(&technique))
      written = write_pair(component, left, *matrix);
    else if (const auto* lpo = std::get_if<FilteredLpoPair>(&technique))
      written = write_pair(component, left, *lpo);
    xml_.close("dpProof");
    return written;
  }

  bool write_subterm_criterion(const SubtermProjection& pi, const std::vector<int>& left) {
    const Signature& signature = problem_.trs.signature;
    xml_.open("subtermProc").open("argumentFilter");
    for (SymbolId f = 0; f < static_cast<SymbolId>(pi.projection.size()); ++f) {
      // A negative entry means f is not projected and gets no filter entry. The projected argument
      // is written 1-based, so 0 becomes 1.
      if (pi.projection[f] < 0) continue;
      xml_.open("argumentFilterEntry");
      write_name(xml_, signature, f, first_tuple_);
      xml_.leaf("arity", signature.arity(f)).leaf("collapsing", pi.projection[f] + 1);
      xml_.close("argumentFilterEntry");
    }
    xml_.close("argumentFilter");
    write_pairs("dps", left);
    bool written = write_problem(left);
    xml_.close("subtermProc");
    return written;
  }

  // The arguments a reduction pair regards (as check/dp_proof.cpp reads them).
  static std::function<bool(SymbolId, int)> regarded(const LinearPair& pair) {
    // An argument counts as regarded when its coefficient is nonzero, or for matrices when any
    // entry of its matrix is nonzero. Under a filter, a collapsed symbol regards only its collapse
    // target.
    return [&pair](SymbolId f, int i) { return pair.interpretation.coefficients[f][i] != 0; };
  }
  static std::function<bool(SymbolId, int)> regarded(const MatrixPair& pair) {
    return [&pair](SymbolId f, int i) {
      const Matrix& m = pair.matrix.matrices[f][i];
      return std::any_of(m.begin(), m.end(), [](std::int64_t v) { return v != 0; });
    };
  }
  static std::function<bool(SymbolId, int)> regarded(const FilteredLpoPair& pair) {
    return [&pair](SymbolId f, int i) {
      const ArgumentFilter& filter = pair.lpo.filter;
      if (filter.collapse[f] >= 0) return filter.collapse[f] == i;
      return std::find(filter.kept[f].begin(), filter.kept[f].end(), i) != filter.kept[f].end();
    };
  }

  // The order of a reduction pair and its weak comparison.
  std::function<bool(TermId, TermId)> order(const LinearPair& pair) {
    // Each order overload also writes the pair's XML, so it must be called inside redPair. The
    // returned comparison refers to the pair by reference, so the pair must outlive it.
    write_linear(xml_, problem_.trs.signature, pair.interpretation, first_tuple_);
    return [this, &pair](TermId l, TermId r) {
      return weakly_decreasing(problem_.trs.bank, pair.interpretation, l, r);
    };
  }
  std::function<bool(TermId, TermId)> order(const MatrixPair& pair) {
    write_matrix(xml_, problem_.trs.signature, pair.matrix, first_tuple_);
    return [this, &pair](TermId l, TermId r) {
      return weakly_decreasing(problem_.trs.bank, pair.matrix, l, r);
    };
  }
  std::function<bool(TermId, TermId)> order(const FilteredLpoPair& pair) {
    write_filtered_path_order(xml_, problem_.trs.signature, pair.lpo, first_tuple_);
    // Held by shared_ptr so the returned std::function stays copyable.
    auto comparer = std::make_shared<FilteredComparer>(problem_.trs.bank, pair.lpo);
    return [comparer](TermId l, TermId r) { return comparer->weakly_greater(l, r); };
  }

  template <class Pair>
  bool write_pair(const std::vector<int>& component, const std::vector<int>& left,
                  const Pair& pair) {
    xml_.open("redPairUrProc").open("orderingConstraintProof").open("redPair");
    auto weakly = order(pair);
    xml_.close("redPair").close("orderingConstraintProof");
    write_pairs("dps", left);
    std::vector<Rule> usable;
    // Every usable rule of the component, under the arguments the pair regards, must be weakly
    // decreasing. The first rule that is not makes the write fail.
    for (int i : usable_rules(problem_, component, regarded(pair))) {
      const Rule& rule = problem_.trs.rules[i];
      if (!weakly(rule.lhs, rule.rhs)) return false;
      usable.push_back(rule);
    }
    xml_.open("usableRules");
    write_rules(xml_, problem_.trs, usable, first_tuple_);
    xml_.close("usableRules");
    bool written = write_problem(left);
    xml_.close("redPairUrProc");
    return written;
  }

  DpProblem problem_;
  SymbolId first_tuple_;
  std::map<std::vector<int>, const DpStep*> steps_;
  Xml xml_;
};

}  // namespace

std::optional<std::string> dp_transformation(const Trs& trs, const DpProof& proof) {
  // Narrowed proofs and systems with a variable left-hand side produce no CPF.
  if (proof.narrowed) return std::nullopt;
  for (const Rule& rule : trs.rules)
    if (trs.bank.is_variable(rule.lhs)) return std::nullopt;
  return DpWriter(trs, proof).write();
}

}  // namespace Termination::Cpf
