// A map from 64-bit integers to values, for caches asked millions of times (module IntMap).
//
// Open addressing with linear probing over a power-of-two table that is never more than half
// full; the home slot of a key is the top bits of the key times a large odd constant, so keys
// that differ only in their low or high half still spread.  One key value, all bits set, marks a
// free slot and cannot be stored.  Nothing is ever erased one by one: a cache that grows too
// large is cleared as a whole, which frees one array instead of a node per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace IntMap {

template <class Value>
class Map {
 public:
  static constexpr uint64_t kFree = ~uint64_t(0);

  // returns: the value stored for key, or nullptr.
  const Value* find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(key);; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (s.key == key) return &s.value;
      if (s.key == kFree) return nullptr;
    }
  }

  // needs: key != kFree.  changes: value stored for key (replacing an earlier one).
  // returns: the stored value, valid until the next put or clear.
  Value& put(uint64_t key, Value value) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    size_t i = home(key);
    while (slots_[i].key != key && slots_[i].key != kFree) i = (i + 1) & mask();
    if (slots_[i].key == kFree) {
      slots_[i].key = key;
      ++used_;
    }
    slots_[i].value = std::move(value);
    return slots_[i].value;
  }

  size_t size() const { return used_; }

  // changes: the table, grown at once so that count entries in all fit without growing again.
  void reserve(size_t count) {
    size_t n = slots_.empty() ? 64 : slots_.size();
    while (2 * count > n) n *= 2;
    if (n > slots_.size()) rehash(n);
  }

  void clear() {
    slots_ = std::vector<Slot>();
    used_ = 0;
  }

 private:
  struct Slot {
    uint64_t key = kFree;
    Value value{};
  };

  size_t mask() const { return slots_.size() - 1; }
  size_t home(uint64_t key) const {
    return static_cast<size_t>((key * 0x9e3779b97f4a7c15ULL) >> shift_);
  }

  void grow() { rehash(slots_.empty() ? 64 : 2 * slots_.size()); }

  // needs: n a power of two that holds every entry with room to spare.
  void rehash(size_t n) {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(n);
    shift_ = 64;
    for (size_t k = n; k > 1; k >>= 1) --shift_;
    used_ = 0;
    for (Slot& s : old)
      if (s.key != kFree) put(s.key, std::move(s.value));
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  int shift_ = 64;
};

}  // namespace IntMap
