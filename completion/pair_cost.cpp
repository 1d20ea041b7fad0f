// The critical-pair part of a node's cost: the total size of the critical pairs whose sides still
// differ after normalizing with the constraint rules.
//
// Only that total counts, so it is summed rule pair by rule pair: the pairs of ([r], rules) are
// those of ([r], [s]) for each s, and the pairs of (rules, [r]) are, up to the names of r's
// renamed-apart variables, those of ([s], [r]) for each s (the offset that renames the outer rule
// apart only has to exceed the inner rules' suffixes, and unification and normalization treat
// renamed variables alike).  A node's cost is asked for several times with unchanged constraints,
// and most rule pairs carry over from one node to the next, so two things are kept: the critical
// pairs of each rule pair, and for the few most recently used constraint lists the size each rule
// pair contributes under that list.
//
// A node has tens of rules, so one cost makes hundreds of lookups.  They go through integers:
// every distinct rule (rules are hash-consed, so a rule is its two nodes) gets a number the first
// time it is met, a rule pair is the 64-bit key of its two numbers, and the tables are flat maps
// from keys.  The numbering holds its rules alive; when it grows very large everything is dropped
// and numbering starts again, which only costs recomputation.
#include "completion/pair_cost.hpp"

#include <list>
#include <unordered_map>

#include "base/int_map.hpp"
#include "terms/cp.hpp"
#include "terms/rewriting.hpp"

namespace PairCost {

using Terms::Rule;
using Rules = std::vector<Rule>;

namespace {

constexpr size_t kRuleLimit = size_t(1) << 20;
constexpr size_t kPairLimit = size_t(1) << 16;  // rule pairs whose critical pairs are kept
constexpr size_t kTables = 32;                  // constraint lists whose sizes are kept
constexpr size_t kSizeLimit = size_t(1) << 16;  // sizes kept per constraint list

uint64_t key_of(uint32_t inner, uint32_t outer) {
  return (uint64_t(inner) << 32) | outer;
}

struct SizeTable {
  Rules constraints;
  IntMap::Map<long> sizes;
};

class Cache {
 public:
  // changes: drops everything when numbering count more rules would pass the limit.
  void make_room(size_t count) {
    if (rule_of_.size() + count <= kRuleLimit) return;
    number_of_.clear();
    rule_of_.clear();
    pairs_of_.clear();
    pairs_.clear();
    tables_.clear();
  }

  uint32_t number(const Rule& rule) {
    auto [entry, fresh] = number_of_.try_emplace(rule, static_cast<uint32_t>(rule_of_.size()));
    if (fresh) rule_of_.push_back(rule);
    return entry->second;
  }

  // The table of the list, moved to the front; a new one (the least recently used dropped) when
  // the list is not among the recent ones.  The reference stays valid until the next call.
  SizeTable& table_for(const Rules& constraints) {
    if (!tables_.empty() && tables_.front().constraints == constraints) return tables_.front();
    for (auto it = tables_.begin(); it != tables_.end(); ++it)
      if (it->constraints == constraints) {
        tables_.splice(tables_.begin(), tables_, it);
        return tables_.front();
      }
    if (tables_.size() >= kTables) tables_.pop_back();
    tables_.push_front(SizeTable{constraints, {}});
    return tables_.front();
  }

  // returns: the size contributed by the critical pairs of ([inner], [outer]) under the table's
  // constraints.
  long size(SizeTable& table, uint32_t inner, uint32_t outer) {
    const uint64_t key = key_of(inner, outer);
    if (const long* known = table.sizes.find(key)) return *known;
    long total = 0;
    for (const Cp::Pair& pair : pairs(key, inner, outer)) {
      Terms::Term t = Rewriting::norm(table.constraints, pair.second);
      Terms::Term s = Rewriting::norm(table.constraints, pair.first);
      if (!(s == t)) total += s.size() + t.size();
    }
    if (table.sizes.size() >= kSizeLimit) table.sizes.clear();
    table.sizes.put(key, total);
    return total;
  }

 private:
  const std::vector<Cp::Pair>& pairs(uint64_t key, uint32_t inner, uint32_t outer) {
    if (const uint32_t* index = pairs_of_.find(key)) return pairs_[*index];
    if (pairs_.size() >= kPairLimit) {
      pairs_of_.clear();
      pairs_.clear();
    }
    pairs_of_.put(key, static_cast<uint32_t>(pairs_.size()));
    pairs_.push_back(Cp::critical_pairs({rule_of_[inner]}, {rule_of_[outer]}));
    return pairs_.back();
  }

  std::unordered_map<Rule, uint32_t, Terms::RuleHash> number_of_;
  Rules rule_of_;
  IntMap::Map<uint32_t> pairs_of_;
  std::vector<std::vector<Cp::Pair>> pairs_;
  std::list<SizeTable> tables_;
};

}  // namespace

long nontrivial_size(const Rules& unmarked, const Rules& rules, const Rules& constraints) {
  static Cache* cache = new Cache();  // never destroyed: holds terms until the very end
  cache->make_room(rules.size() + unmarked.size());
  std::vector<uint32_t> numbers;
  numbers.reserve(rules.size());
  for (const Rule& s : rules) numbers.push_back(cache->number(s));
  SizeTable& table = cache->table_for(constraints);
  long total = 0;
  for (const Rule& r : unmarked) {
    const uint32_t a = cache->number(r);
    total += cache->size(table, a, a);
    for (uint32_t b : numbers) total += cache->size(table, a, b) + cache->size(table, b, a);
  }
  return total;
}

}  // namespace PairCost
