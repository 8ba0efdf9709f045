/*
 * Tests List, which hands out integer ListId handles for its elements, uses 0 as the no-element
 * handle and reuses freed handles. A reused handle comes back most recently freed first, but its
 * new element is still appended at the end of the iteration order. Clearing or emptying the list
 * resets handle reuse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tarn/List.h"

namespace {

// Walks forwards with the range iterator.
std::vector<int> values(const List<int>& list) {
  std::vector<int> result;
  for (int v : list) result.push_back(v);
  return result;
}

// Walks backwards by handle from last_id through prev_id until it reaches 0.
std::vector<int> valuesBackwards(const List<int>& list) {
  std::vector<int> result;
  for (ListId id = list.last_id(); id != 0; id = list.prev_id(id)) result.push_back(list[id]);
  return result;
}

TEST(List, HandlesAreStableAndFreedHandlesComeBackMostRecentFirst) {
  List<int> list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.first_id(), 0);
  std::vector<ListId> ids;
  // The first handle is 1, since 0 is the no-element handle.
  for (int i = 0; i < 25; i++) ids.push_back(list.push_back(i * 10));  // grows twice
  EXPECT_EQ(ids.front(), 1);
  for (int i = 0; i < 25; i++) EXPECT_EQ(list[ids[i]], i * 10);
  EXPECT_EQ(list.size(), 25);

  list.erase(ids[3]);
  list.erase(ids[7]);
  list.erase(ids[24]);
  EXPECT_EQ(list.size(), 22);
  // Freed handles come back in reverse order of freeing: 24, then 7, then 3.
  EXPECT_EQ(list.push_back(-1), ids[24]);
  EXPECT_EQ(list.push_back(-2), ids[7]);
  EXPECT_EQ(list.push_back(-3), ids[3]);

  std::vector<int> expected;
  for (int i = 0; i < 24; i++) {
    if (i != 3 && i != 7) expected.push_back(i * 10);
  }
  // The reused handles 24, 7 and 3 hold values that iterate after every older element, in push
  // order.
  expected.insert(expected.end(), {-1, -2, -3});
  EXPECT_EQ(values(list), expected);
  EXPECT_EQ(valuesBackwards(list), std::vector<int>(expected.rbegin(), expected.rend()));
}

TEST(List, EmptiedAndClearedListsStartAgain) {
  List<std::string> list;
  ListId a = list.push_back("a");
  list.erase(a);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
  // The one freed handle is handed out again.
  EXPECT_EQ(list.push_back("b"), a);

  list.push_back("c");
  // After clear, numbering restarts, so the next handle is 1 again.
  list.clear();
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.first_id(), 0);
  EXPECT_EQ(list.push_back("d"), 1);
  int count = 0;
  for (auto it = list.begin(); it != list.end(); ++it) {
    EXPECT_EQ(*it, "d");
    EXPECT_EQ(it.id(), 1);
    count++;
  }
  EXPECT_EQ(count, 1);
}

}  // namespace
