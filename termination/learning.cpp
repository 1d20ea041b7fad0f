// The termination knowledge cache.
//
// Every rule list is turned into a key first: each rule is canonicalised on its own (variables
// are local to a rule) and the canonical rules are gathered into a set, so order, repetition and
// variable names do not matter.  Recall works by subsumption: a subset of a terminating set
// terminates, a superset of a non-terminating set does not.  A registration drops from its store
// the keys that the new key makes redundant for that recall (subsets of a new terminating key,
// supersets of a new non-terminating key), then adds the key.
//
// Recall and registration scan a whole store and test set inclusion against every stored key, so
// that test has to be cheap.  Each distinct canonical rule gets a number the first time it is
// met, and a key is held as the increasing list of its rules' numbers with a 128-bit signature
// (each number sets one bit in each half).  A set can only be contained in another when its
// signature's bits are all among the other's and it is not larger, which rules out nearly every
// stored key with a few word operations; the lists of the remaining ones are compared by a merge
// of small integers.  Rules are hash-consed, so the number of a rule as it comes (before
// canonicalisation) is remembered too: the same rules are asked about again and again as rule
// lists grow.
#include "termination/learning.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "base/debug.hpp"
#include "io/print.hpp"
#include "terms/substitution.hpp"

namespace Learning {

KeyStore terminating_store;
KeyStore nonterminating_store;

namespace {

// The numbering of canonical rules.  Lives for the whole run; never destroyed, since it holds
// terms until the very end.
struct Numbering {
  std::unordered_map<Terms::Rule, uint32_t, Terms::RuleHash> number_of_canonical;
  std::vector<Terms::Rule> canonical_of_number;
  // Bounded: emptied when it grows past kRememberedLimit rules.
  std::unordered_map<Terms::Rule, uint32_t, Terms::RuleHash> number_of_rule;
  static constexpr size_t kRememberedLimit = size_t(1) << 16;
};

Numbering& numbering() {
  static Numbering* table = new Numbering();
  return *table;
}

// The number of rule's canonical form.
uint32_t number_of(const Terms::Rule& rule) {
  Numbering& n = numbering();
  auto found = n.number_of_rule.find(rule);
  if (found != n.number_of_rule.end()) return found->second;
  const Terms::Rule canonical = Terms::canon_rule(rule);
  auto [entry, fresh] = n.number_of_canonical.try_emplace(
      canonical, static_cast<uint32_t>(n.canonical_of_number.size()));
  if (fresh) n.canonical_of_number.push_back(canonical);
  if (n.number_of_rule.size() >= Numbering::kRememberedLimit) n.number_of_rule.clear();
  n.number_of_rule.emplace(rule, entry->second);
  return entry->second;
}

Key key_of(const std::vector<Terms::Rule>& rules) {
  Key key;
  key.rules.reserve(rules.size());
  for (const Terms::Rule& rule : rules) key.rules.push_back(number_of(rule));
  std::sort(key.rules.begin(), key.rules.end());
  key.rules.erase(std::unique(key.rules.begin(), key.rules.end()), key.rules.end());
  for (uint32_t number : key.rules) {
    const uint64_t h = (uint64_t(number) + 1) * 0x9e3779b97f4a7c15ULL;
    key.signature[0] |= uint64_t(1) << (h >> 58);
    key.signature[1] |= uint64_t(1) << ((h >> 52) & 63);
  }
  return key;
}

// Whether every rule of a is a rule of b.
bool contained(const Key& a, const Key& b) {
  if (a.rules.size() > b.rules.size()) return false;
  if ((a.signature[0] & ~b.signature[0]) != 0 || (a.signature[1] & ~b.signature[1]) != 0)
    return false;
  return std::includes(b.rules.begin(), b.rules.end(), a.rules.begin(), a.rules.end());
}

std::vector<Terms::Rule> canonical_rules(const Key& key) {
  std::vector<Terms::Rule> out;
  out.reserve(key.rules.size());
  for (uint32_t number : key.rules) out.push_back(numbering().canonical_of_number[number]);
  return out;
}

void trace_learning(const char* text, bool trace) {
  if (trace) Debug::maybe_debug(Debug::Level::trace, text);
}

// The registration shared by both stores: label is "terminating" or "nonterminating", tag is
// "term" or "nonterm", drop removes the stored keys the new key makes redundant.
void register_key(KeyStore& store, const std::vector<Terms::Rule>& rules, const char* label,
                  const char* tag, size_t (KeyStore::*drop)(const Key& key), bool trace) {
  Key key = key_of(rules);
  if (trace)
    Debug::debug_l(Debug::Level::trace, [&] {
      std::vector<Terms::Rule> canonical;
      for (const Terms::Rule& rule : rules) canonical.push_back(Terms::canon_rule(rule));
      return std::string("[ Registering ") + label + " TRS: " + Print::string_of_rules(canonical);
    });
  const size_t subsumed = (store.*drop)(key);
  if (trace)
    Debug::debug_l(Debug::Level::trace, [&] {
      return std::string(" ") + tag + " subsumed=" + std::to_string(subsumed) +
             ", card=" + std::to_string(store.size() + 1) + " ]";
    });
  store.insert(std::move(key));
}

}  // namespace

Terms::TrsSet KeyStore::keys() const {
  Terms::TrsSet out;
  for (const Key& key : keys_) out.insert(Terms::trs_of_rules(canonical_rules(key)));
  return out;
}

bool KeyStore::holds_superset_of(const Key& key) const {
  return std::any_of(keys_.begin(), keys_.end(),
                     [&](const Key& stored) { return contained(key, stored); });
}

bool KeyStore::holds_subset_of(const Key& key) const {
  return std::any_of(keys_.begin(), keys_.end(),
                     [&](const Key& stored) { return contained(stored, key); });
}

template <class Drop>
size_t KeyStore::erase_if(Drop drop) {
  const size_t before = keys_.size();
  keys_.erase(std::remove_if(keys_.begin(), keys_.end(), drop), keys_.end());
  return before - keys_.size();
}

size_t KeyStore::erase_subsets_of(const Key& key) {
  return erase_if([&](const Key& stored) { return contained(stored, key); });
}

size_t KeyStore::erase_supersets_of(const Key& key) {
  return erase_if([&](const Key& stored) { return contained(key, stored); });
}

Terms::Trs key_of_rules(const std::vector<Terms::Rule>& rules) {
  return Terms::trs_of_rules(canonical_rules(key_of(rules)));
}

Terms::TrsSet remove_all(const std::function<bool(const Terms::Trs&)>& drop,
                         const Terms::TrsSet& store) {
  Terms::TrsSet kept;
  for (const Terms::Trs& key : store)
    if (!drop(key)) kept.insert(kept.end(), key);
  return kept;
}

void register_terminating_trs(const std::vector<Terms::Rule>& rules, bool trace) {
  register_key(terminating_store, rules, "terminating", "term", &KeyStore::erase_subsets_of, trace);
}

void register_nonterminating_trs(const std::vector<Terms::Rule>& rules, bool trace) {
  register_key(nonterminating_store, rules, "nonterminating", "nonterm",
               &KeyStore::erase_supersets_of, trace);
}

bool recall_terminating_trs(const std::vector<Terms::Rule>& rules, bool trace) {
  const bool known = terminating_store.holds_superset_of(key_of(rules));
  if (known) trace_learning("Recall: terminating", trace);
  return known;
}

bool recall_nonterminating_trs(const std::vector<Terms::Rule>& rules, bool trace) {
  const bool known = nonterminating_store.holds_subset_of(key_of(rules));
  if (known) trace_learning("Recall: nonterminating", trace);
  return known;
}

}  // namespace Learning
