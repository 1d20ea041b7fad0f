// The flat integer map behind the engine's caches: every stored key is found with its latest
// value through growth, keys that differ in either half only are told apart, and clear empties.
#include "base/int_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

TEST(IntMap, AgreesWithAnOrderedMapThroughGrowthAndOverwrites) {
  IntMap::Map<long> map;
  std::map<uint64_t, long> expected;
  // Keys with only the high half, only the low half, or both set; 0 is an ordinary key.
  for (uint64_t i = 0; i < 3000; ++i) {
    const uint64_t key = i % 3 == 0 ? i << 32 : i % 3 == 1 ? i : (i << 32) | (i * 7);
    map.put(key, static_cast<long>(i));
    expected[key] = static_cast<long>(i);
    if (i % 5 == 0) {  // an overwrite keeps one entry
      map.put(key, -static_cast<long>(i));
      expected[key] = -static_cast<long>(i);
    }
  }
  EXPECT_EQ(map.size(), expected.size());
  for (const auto& [key, value] : expected) {
    const long* found = map.find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, value) << key;
  }
  EXPECT_EQ(map.find(uint64_t(5) << 33), nullptr);
  EXPECT_EQ(map.find(uint64_t(1) << 63), nullptr);
}

TEST(IntMap, ReserveKeepsTheEntriesAndTheirValues) {
  IntMap::Map<long> map;
  for (uint64_t key = 0; key < 40; ++key) map.put(key << 32 | key, static_cast<long>(key));
  map.reserve(5000);
  map.reserve(10);  // never shrinks
  EXPECT_EQ(map.size(), 40u);
  for (uint64_t key = 0; key < 40; ++key) {
    const long* found = map.find(key << 32 | key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, static_cast<long>(key));
  }
  for (uint64_t key = 40; key < 5000; ++key) map.put(key << 32 | key, static_cast<long>(key));
  EXPECT_EQ(map.size(), 5000u);
  EXPECT_EQ(*map.find(uint64_t(4999) << 32 | 4999), 4999);
}

TEST(IntMap, ClearForgetsEverything) {
  IntMap::Map<int> map;
  EXPECT_EQ(map.find(0), nullptr);
  map.put(0, 1);
  map.put(42, 2);
  map.clear();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(map.find(0), nullptr);
  EXPECT_EQ(map.find(42), nullptr);
  map.put(42, 3);
  ASSERT_NE(map.find(42), nullptr);
  EXPECT_EQ(*map.find(42), 3);
}

}  // namespace
