// Reduction pairs in CPF (see cpf_orders.hpp).
#include "cpf/cpf_orders.hpp"

#include <algorithm>
#include <numeric>

namespace Termination::Cpf {
namespace {

// Returns: for each symbol the number of distinct levels below its own (equal levels, equal
// numbers), so that the precedence numbers are small naturals.
std::vector<int> dense_ranks(const Levels& levels) {
  // The ranks come from sorting a copy of the levels, dropping duplicates, and then taking each
  // level's index in that list with lower_bound. For example, levels {5,2,5,9} give the distinct
  // list {2,5,9} and the ranks {1,0,1,2}. Symbols on equal levels share a precedence number, so
  // the written precedence keeps them equivalent.
  std::vector<int> sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<int> ranks;
  for (int level : levels)
    ranks.push_back(
        static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), level) - sorted.begin()));
  return ranks;
}

// Returns: for each symbol its place when the symbols are ordered by level, ties by id: a total
// precedence extending the strict one of levels.
std::vector<int> total_ranks(const Levels& levels) {
  // The order list starts as the ids 0..n-1, and stable_sort keeps ids in ascending order within a
  // level. For example, levels {5,2,5} give the order {1,0,2} and the ranks {1,0,2}. The two
  // symbols on level 5 get the distinct numbers 1 and 2, with the lower id first.
  std::vector<int> order(levels.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int f, int g) { return levels[f] < levels[g]; });
  std::vector<int> ranks(levels.size());
  for (std::size_t place = 0; place < order.size(); ++place)
    ranks[order[place]] = static_cast<int>(place);
  return ranks;
}

// With the default first_tuple of kNoTuples, every symbol id is below it, so every symbol is
// written as a plain <name>.
void write_symbol(Xml& xml, const Signature& signature, SymbolId f,
                  SymbolId first_tuple = kNoTuples) {
  write_name(xml, signature, f, first_tuple);
  xml.leaf("arity", signature.arity(f));
}

// An empty status vector stands for every symbol being left-to-right. Otherwise the vector is
// indexed by symbol id and needs an entry for each symbol. write_filtered_path_order passes an
// empty vector for exactly this reason.
Status status_of(const std::vector<Status>& status, SymbolId f) {
  return status.empty() ? Status::LeftToRight : status[f];
}

void write_status_precedence(Xml& xml, const Signature& signature, const Levels& levels,
                             const std::vector<Status>& status, SymbolId first_tuple) {
  std::vector<int> ranks = dense_ranks(levels);
  xml.open("statusPrecedence");
  for (SymbolId f = 0; f < signature.size(); ++f) {
    xml.open("statusPrecedenceEntry");
    write_symbol(xml, signature, f, first_tuple);
    xml.leaf("precedence", ranks[f]);
    // Only Multiset becomes <mul/>. Both left-to-right and right-to-left become <lex/>, because a
    // reversal is written separately as a permuting argument filter.
    xml.empty(status_of(status, f) == Status::Multiset ? "mul" : "lex");
    xml.close("statusPrecedenceEntry");
  }
  xml.close("statusPrecedence");
}

// Changes: appends the entry of f keeping the arguments kept (counted from 0), in that order.
void write_kept(Xml& xml, const Signature& signature, SymbolId f, const std::vector<int>& kept,
                SymbolId first_tuple) {
  xml.open("argumentFilterEntry");
  write_symbol(xml, signature, f, first_tuple);
  xml.open("nonCollapsing");
  // CPF counts argument positions from 1, so a kept list {2,0} writes the positions 3 and then 1.
  for (int i : kept) xml.leaf("position", i + 1);
  xml.close("nonCollapsing").close("argumentFilterEntry");
}

void write_coefficient(Xml& xml, long long value) {
  xml.open("polynomial").open("coefficient").leaf("integer", value);
  xml.close("coefficient").close("polynomial");
}

void write_variable(Xml& xml, int index) {
  xml.open("polynomial").leaf("variable", index + 1).close("polynomial");
}

void write_vector(Xml& xml, const Vector& v) {
  xml.open("vector");
  for (std::int64_t entry : v) xml.open("coefficient").leaf("integer", entry).close("coefficient");
  xml.close("vector");
}

// Changes: appends the square matrix m (row-major, dimension d) as its columns.
void write_square(Xml& xml, const Matrix& m, int d) {
  // The entry in a given row and column sits at row * d + column. For d = 2 and m = {a,b,c,e}, the
  // columns (a,c) and then (b,e) are written, one <vector> each.
  xml.open("matrix");
  for (int column = 0; column < d; ++column) {
    Vector v;
    for (int row = 0; row < d; ++row) v.push_back(m[row * d + column]);
    write_vector(xml, v);
  }
  xml.close("matrix");
}

}  // namespace

void write_path_order(Xml& xml, const Signature& signature, const LpoProof& proof,
                      SymbolId first_tuple) {
  xml.open("pathOrder");
  write_status_precedence(xml, signature, proof.levels, proof.status, first_tuple);
  // The filter is written only if at least one symbol has a right-to-left status. Otherwise the
  // <pathOrder> holds just the status precedence.
  bool reversed = false;
  for (SymbolId f = 0; f < signature.size(); ++f)
    reversed = reversed || status_of(proof.status, f) == Status::RightToLeft;
  if (reversed) {
    xml.open("argumentFilter");
    for (SymbolId f = 0; f < signature.size(); ++f) {
      if (status_of(proof.status, f) != Status::RightToLeft) continue;
      std::vector<int> kept;
      // The positions count down from arity-1 to 0. For arity 3 the list is {2,1,0}, written as
      // positions 3, 2, 1, so a left-to-right lexicographic comparison of the permuted arguments
      // matches the right-to-left one. Symbols with another status get no filter entry.
      for (int i = signature.arity(f); i-- > 0;) kept.push_back(i);
      write_kept(xml, signature, f, kept, first_tuple);
    }
    xml.close("argumentFilter");
  }
  xml.close("pathOrder");
}

void write_filtered_path_order(Xml& xml, const Signature& signature, const FilteredLpo& order,
                               SymbolId first_tuple) {
  xml.open("pathOrder");
  std::vector<Status> lexicographic;  // the reversals are in the filter
  // Since status_of reads an empty vector as left-to-right, every entry here is written <lex/>.
  write_status_precedence(xml, signature, order.levels, lexicographic, first_tuple);
  xml.open("argumentFilter");
  for (SymbolId f = 0; f < signature.size(); ++f) {
    // A collapse value of 0 or more names the single argument kept (counted from 0 and written
    // from 1). A negative value means the symbol keeps its kept list instead. In either case each
    // symbol gets exactly one filter entry.
    if (order.filter.collapse[f] >= 0) {
      xml.open("argumentFilterEntry");
      write_symbol(xml, signature, f, first_tuple);
      xml.leaf("collapsing", order.filter.collapse[f] + 1).close("argumentFilterEntry");
      continue;
    }
    std::vector<int> kept = order.filter.kept[f];
    // The list is reversed in a copy, so a kept list {0,2} under a right-to-left status is written
    // as positions 3 and then 1.
    if (status_of(order.status, f) == Status::RightToLeft) std::reverse(kept.begin(), kept.end());
    write_kept(xml, signature, f, kept, first_tuple);
  }
  xml.close("argumentFilter").close("pathOrder");
}

void write_kbo(Xml& xml, const Signature& signature, const KboProof& proof) {
  // The precedence numbers come from total_ranks rather than dense_ranks, so that symbols on equal
  // levels still receive distinct numbers.
  std::vector<int> ranks = total_ranks(proof.levels);
  xml.open("knuthBendixOrder").leaf("w0", 1).open("precedenceWeight");
  for (SymbolId f = 0; f < signature.size(); ++f) {
    xml.open("precedenceWeightEntry");
    write_symbol(xml, signature, f);
    xml.leaf("precedence", ranks[f]).leaf("weight", proof.weights[f]);
    xml.close("precedenceWeightEntry");
  }
  xml.close("precedenceWeight").close("knuthBendixOrder");
}

void write_linear(Xml& xml, const Signature& signature, const LinearInterpretation& interpretation,
                  SymbolId first_tuple) {
  xml.open("interpretation").open("type").open("polynomial");
  xml.open("domain").empty("naturals").close("domain").leaf("degree", 1);
  xml.close("polynomial").close("type");
  for (SymbolId f = 0; f < signature.size(); ++f) {
    xml.open("interpret");
    write_symbol(xml, signature, f, first_tuple);
    xml.open("polynomial").open("sum");
    // Each symbol is written as its constant plus one product per argument, with variable i
    // written as i+1. For example, constant 3 and coefficients {2,0} give 3 + 2*x1 + 0*x2, and
    // zero coefficients are still written.
    write_coefficient(xml, interpretation.constants[f]);
    for (int i = 0; i < signature.arity(f); ++i) {
      xml.open("polynomial").open("product");
      write_coefficient(xml, interpretation.coefficients[f][i]);
      write_variable(xml, i);
      xml.close("product").close("polynomial");
    }
    xml.close("sum").close("polynomial").close("interpret");
  }
  xml.close("interpretation");
}

void write_matrix(Xml& xml, const Signature& signature, const MatrixInterpretation& interpretation,
                  SymbolId first_tuple) {
  const int d = interpretation.dimension;
  xml.open("interpretation").open("type").open("matrixInterpretation");
  xml.open("domain").empty("naturals").close("domain");
  // Every symbol is interpreted by a constant vector of length d plus, for each argument, a d-by-d
  // matrix (written by columns) times that argument's variable.
  xml.leaf("dimension", d).leaf("strictDimension", 1);
  xml.close("matrixInterpretation").close("type");
  for (SymbolId f = 0; f < signature.size(); ++f) {
    xml.open("interpret");
    write_symbol(xml, signature, f, first_tuple);
    xml.open("polynomial").open("sum");
    xml.open("polynomial").open("coefficient");
    write_vector(xml, interpretation.constants[f]);
    xml.close("coefficient").close("polynomial");
    for (int i = 0; i < signature.arity(f); ++i) {
      xml.open("polynomial").open("product").open("polynomial").open("coefficient");
      write_square(xml, interpretation.matrices[f][i], d);
      xml.close("coefficient").close("polynomial");
      write_variable(xml, i);
      xml.close("product").close("polynomial");
    }
    xml.close("sum").close("polynomial").close("interpret");
  }
  xml.close("interpretation");
}

}  // namespace Termination::Cpf
