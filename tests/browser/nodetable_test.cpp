// The table the passes over a whole world note nodes in: the same answers
// as a standard map over a long run of insertions, look-ups and removals
// (keys that crowd into neighbouring slots, growths, removals that leave
// holes in a run of keys).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "NodeTable.h"

namespace {

TEST(NodeTableTest, AnswersAsAStandardMapDoes) {
  // Keys as allocations lie: 16 bytes apart, in runs, from a few thousand.
  std::vector<char> block(16 * 5000);
  std::vector<const void *> keys;
  for (size_t i = 0; i < 5000; i++) keys.push_back(block.data() + 16 * i);
  std::mt19937 random(7);
  NodeTable<int> table;
  std::unordered_map<const void *, int> expected;
  for (int step = 0; step < 200000; step++) {
    const void *key = keys[random() % (step < 100000 ? keys.size() : 300)];
    const int value = static_cast<int>(random() % 1000);
    switch (random() % 4) {
      case 0:
      case 1: {
        const auto put = table.emplace(key, value);
        const auto want = expected.emplace(key, value);
        ASSERT_EQ(put.second, want.second);
        ASSERT_EQ(*put.first, want.first->second);
        break;
      }
      case 2:
        ASSERT_EQ(table.erase(key), expected.erase(key) == 1);
        break;
      default: {
        const int *got = table.find(key);
        const auto want = expected.find(key);
        ASSERT_EQ(got != nullptr, want != expected.end());
        ASSERT_EQ(table.contains(key), want != expected.end());
        if (got != nullptr) {
          ASSERT_EQ(*got, want->second);
          table[key] += 1;
          want->second += 1;
        }
        break;
      }
    }
    ASSERT_EQ(table.size(), expected.size());
  }
  for (const void *key : keys) {
    const int *got = table.find(key);
    const auto want = expected.find(key);
    ASSERT_EQ(got != nullptr, want != expected.end());
    if (got != nullptr) {
      EXPECT_EQ(*got, want->second);
    }
  }
}

}  // namespace
