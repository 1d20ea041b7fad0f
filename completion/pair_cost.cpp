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
// from keys.  The last total is remembered with the rules and the table it was found for, since
// the same node is often asked for twice in a row (before it yields, and when it is queued).  The
// numbering holds its rules alive; when it grows very large everything is dropped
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
constexpr size_t kMatrixRules = 512;  // rules of a node up to which a fresh total uses a matrix

uint64_t key_of(uint32_t inner, uint32_t outer) {
  return (uint64_t(inner) << 32) | outer;
}

struct SizeTable {
  Rules constraints;
  IntMap::Map<long> sizes;
  uint64_t serial;  // tells this table from every other one ever made
};

// The last total asked for: the same node is often asked twice in a row.
struct LastTotal {
  uint64_t table = 0;  // serial of its table; 0 before the first total
  std::vector<uint32_t> unmarked, rules;
  long total = 0;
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
    tables_.push_front(SizeTable{constraints, {}, ++serials_});
    return tables_.front();
  }

  // needs: every number of unmarked is among numbers.
  // returns: the sizes contributed by the critical pairs of ([a], [a]), ([a], [b]) and ([b], [a])
  // for every a of unmarked and b of numbers under the table's constraints, summed.
  // changes: the table learns the sizes of the rule pairs it did not know.  Those pairs are
  // normalized together, in one pass over the constraints.
  long total(SizeTable& table, const std::vector<uint32_t>& unmarked,
             const std::vector<uint32_t>& numbers) {
    if (table.sizes.size() == 0 && fresh_total(unmarked, numbers)) {
      table.sizes.reserve(missing_.size());
      return fill_in(table);
    }
    const size_t asked = unmarked.size() * (2 * numbers.size() + 1);
    if (table.sizes.size() + asked > kSizeLimit) table.sizes.clear();
    table.sizes.reserve(table.sizes.size() + asked);
    missing_.clear();
    long known = 0;
    for (uint32_t a : unmarked) {
      known += look_up(table, a, a);
      for (uint32_t b : numbers) known += look_up(table, a, b) + look_up(table, b, a);
    }
    return known + fill_in(table);
  }

 private:
  // A rule pair whose size is being found: asked for count times in this total.
  struct Missing {
    uint64_t key;
    long count;
  };

  // The size of the pair if known; otherwise 0, with the pair noted as missing (its table entry
  // then holds -1 - its place among the missing ones until fill_in replaces it).
  long look_up(SizeTable& table, uint32_t inner, uint32_t outer) {
    const uint64_t key = key_of(inner, outer);
    if (const long* known = table.sizes.find(key)) {
      if (*known >= 0) return *known;
      ++missing_[static_cast<size_t>(-1 - *known)].count;
      return 0;
    }
    table.sizes.put(key, -1 - static_cast<long>(missing_.size()));
    missing_.push_back(Missing{key, 1});
    return 0;
  }

  // For a table that knows nothing yet (nearly every table: most nodes bring a new constraint
  // list), the rule pairs of a total are counted in a small matrix over the rules involved rather
  // than looked up one by one.
  // returns: false (nothing done) when too many rules are involved; otherwise true, with every
  // rule pair of the total in missing_, each once with the number of times it is asked for.
  bool fresh_total(const std::vector<uint32_t>& unmarked, const std::vector<uint32_t>& numbers) {
    ids_.clear();
    for (uint32_t b : numbers) place(b);
    for (uint32_t a : unmarked) place(a);
    const size_t n = ids_.size();
    if (n <= kMatrixRules) {
      counts_.assign(n * n, 0);
      for (uint32_t a : unmarked) {
        const size_t i = place_[a];
        ++counts_[i * n + i];
        for (uint32_t b : numbers) {
          const size_t j = place_[b];
          ++counts_[i * n + j];
          ++counts_[j * n + i];
        }
      }
      missing_.clear();
      for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
          if (const long count = counts_[i * n + j])
            missing_.push_back(Missing{key_of(ids_[i], ids_[j]), count});
    }
    for (uint32_t id : ids_) place_[id] = kUnplaced;
    return n <= kMatrixRules;
  }

  // Gives the rule number a row of the matrix unless it has one.
  void place(uint32_t id) {
    if (id >= place_.size()) place_.resize(rule_of_.size(), kUnplaced);
    if (place_[id] != kUnplaced) return;
    place_[id] = static_cast<uint32_t>(ids_.size());
    ids_.push_back(id);
  }

  // Normalizes the critical pairs of the missing rule pairs and stores their sizes.
  // returns: those sizes, each times its count, summed.
  long fill_in(SizeTable& table) {
    sides_.clear();
    ends_.clear();
    for (const Missing& m : missing_) {
      for (const Cp::Pair& pair : pairs(m.key)) {
        sides_.push_back(pair.second);
        sides_.push_back(pair.first);
      }
      ends_.push_back(sides_.size());
    }
    const std::vector<Terms::Term> normal = Rewriting::norm_all(table.constraints, sides_);
    long total = 0;
    size_t i = 0;
    for (size_t m = 0; m < missing_.size(); ++m) {
      long size = 0;
      for (; i < ends_[m]; i += 2)
        if (!(normal[i] == normal[i + 1])) size += normal[i].size() + normal[i + 1].size();
      table.sizes.put(missing_[m].key, size);
      total += size * missing_[m].count;
    }
    return total;
  }

  // The critical pairs of the rule pair with that key.
  const std::vector<Cp::Pair>& pairs(uint64_t key) {
    if (const uint32_t* index = pairs_of_.find(key)) return pairs_[*index];
    if (pairs_.size() >= kPairLimit) {
      pairs_of_.clear();
      pairs_.clear();
    }
    pairs_of_.put(key, static_cast<uint32_t>(pairs_.size()));
    const Rule& inner = rule_of_[key >> 32];
    const Rule& outer = rule_of_[key & 0xffffffffu];
    pairs_.push_back(Cp::critical_pairs({inner}, {outer}));
    return pairs_.back();
  }

  std::unordered_map<Rule, uint32_t, Terms::RuleHash> number_of_;
  Rules rule_of_;
  IntMap::Map<uint32_t> pairs_of_;
  std::vector<std::vector<Cp::Pair>> pairs_;
  std::list<SizeTable> tables_;
  uint64_t serials_ = 0;
  // Working storage of total.
  std::vector<Missing> missing_;
  std::vector<Terms::Term> sides_;
  std::vector<size_t> ends_;  // where the sides of each missing pair end in sides_
  // Working storage of fresh_total: the matrix row of each rule number (kUnplaced between
  // calls), the rule number of each row, and the matrix of counts.
  static constexpr uint32_t kUnplaced = ~uint32_t(0);
  std::vector<uint32_t> place_;
  std::vector<uint32_t> ids_;
  std::vector<long> counts_;
};

}  // namespace

long nontrivial_size(const Rules& unmarked, const Rules& rules, const Rules& constraints) {
  // Process-wide memos of values (the same sizes whatever run asks), not state of a run.
  static Cache* cache = new Cache();  // never destroyed: holds terms until the very end
  static LastTotal* last = new LastTotal();
  cache->make_room(rules.size() + unmarked.size());
  std::vector<uint32_t> numbers, unmarked_numbers;
  numbers.reserve(rules.size());
  for (const Rule& s : rules) numbers.push_back(cache->number(s));
  unmarked_numbers.reserve(unmarked.size());
  for (const Rule& r : unmarked) unmarked_numbers.push_back(cache->number(r));
  SizeTable& table = cache->table_for(constraints);
  if (last->table == table.serial && last->rules == numbers && last->unmarked == unmarked_numbers)
    return last->total;
  const long total = cache->total(table, unmarked_numbers, numbers);
  *last = LastTotal{table.serial, std::move(unmarked_numbers), std::move(numbers), total};
  return total;
}

}  // namespace PairCost
