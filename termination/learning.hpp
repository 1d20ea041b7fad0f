// The termination knowledge cache (module Learning): rule sets known to terminate and rule sets
// known not to terminate, recalled by subsumption.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "terms/terms.hpp"

namespace Learning {

// A key in the form the stores compare: the numbers of its canonical rules, increasing and each
// once, and a 128-bit signature with one bit per number in each half.  A key's signature has
// every bit of the signature of each of its subsets.
struct Key {
  std::vector<uint32_t> rules;
  uint64_t signature[2] = {0, 0};
};

// A store of keys (sets of canonical rules), in no particular order.  Registration never leaves
// two equal keys in a store.
class KeyStore {
 public:
  size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }
  void clear() { keys_.clear(); }
  // returns: the stored keys as sets of canonical rules.
  Terms::TrsSet keys() const;

  // returns: whether some stored key contains key / is contained in key.
  bool holds_superset_of(const Key& key) const;
  bool holds_subset_of(const Key& key) const;
  // changes: drops the stored keys contained in key / containing key.  returns: how many.
  size_t erase_subsets_of(const Key& key);
  size_t erase_supersets_of(const Key& key);
  // changes: key is added as it is.
  void insert(Key key) { keys_.push_back(std::move(key)); }

 private:
  template <class Drop>
  size_t erase_if(Drop drop);
  std::vector<Key> keys_;
};

// The two stores.  A key is the set of a rule list's rules, each in canonical form on its own.
// Both live for the whole process and are never cleared, unlike a run's state: a verdict on a
// rule set is a fact whichever file or search asked for it, so later files profit from it.
extern KeyStore terminating_store;
extern KeyStore nonterminating_store;

// The key of a rule list: its rules canonicalised one by one and gathered into a set.
Terms::Trs key_of_rules(const std::vector<Terms::Rule>& rules);

// Records rules as terminating; drops every stored terminating key contained in the new key.
void register_terminating_trs(const std::vector<Terms::Rule>& rules, bool trace = false);
// Records rules as non-terminating; drops every stored non-terminating key containing the new
// key.
void register_nonterminating_trs(const std::vector<Terms::Rule>& rules, bool trace = false);

// returns: whether some terminating key contains the key of rules (a subset of a terminating
// set terminates).
bool recall_terminating_trs(const std::vector<Terms::Rule>& rules, bool trace = false);
// returns: whether some non-terminating key is contained in the key of rules (a superset of a
// non-terminating set does not terminate).
bool recall_nonterminating_trs(const std::vector<Terms::Rule>& rules, bool trace = false);

// returns: the keys of store for which drop is false.
Terms::TrsSet remove_all(const std::function<bool(const Terms::Trs&)>& drop,
                         const Terms::TrsSet& store);

}  // namespace Learning
