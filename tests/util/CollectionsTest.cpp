/*
 * Pins down the list and map helpers of CollectionExt: tolerant reads, slicing, rotation, index
 * sorting, text dumps, callback walks and a dictionary with two keys. The tests build small
 * literal containers and compare results by value, so nothing passes from one test to the next. A
 * read or slice outside the list is expected to give a default value or an empty list, not an
 * error.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/Collections.h"

namespace {

using namespace CollectionExt;

TEST(Collections, SafeReads) {
    const std::vector<int> v{4, 5, 6};
    EXPECT_EQ(GetSafe(v, 1), 5);
    // A miss gives the element type's default, 0 here and "" for strings below, so a caller cannot
    // tell it from a stored default.
    EXPECT_EQ(GetSafe(v, 3), 0);
    EXPECT_EQ(GetSafe(v, -1), 0);
    EXPECT_EQ(GetLast(v), 6);
    EXPECT_EQ(GetLast(std::vector<std::string>{}), "");
    EXPECT_EQ(IndexOf(v, 6), 2);
    EXPECT_EQ(IndexOf(v, 9), -1);
    EXPECT_TRUE(HasItem(v, 4));
    EXPECT_FALSE(Contains(v, 7));
    EXPECT_EQ(GetSum(v), 15);
}

TEST(Collections, SubArrayCutsToTheList) {
    const std::vector<int> v{1, 2, 3, 4, 5};
    EXPECT_EQ(SubArray(v, 1, 3), (std::vector<int>{2, 3, 4}));
    // Only two elements remain from index 3, so a request for 10 is cut to those two.
    EXPECT_EQ(SubArray(v, 3, 10), (std::vector<int>{4, 5}));
    EXPECT_TRUE(SubArray(v, 9, 2).empty());
}

TEST(Collections, ShiftElementsWrapsAround) {
    std::vector<int> v{1, 2, 3, 4};
    ShiftElements(v, 1);
    EXPECT_EQ(v, (std::vector<int>{4, 1, 2, 3}));
    // Starts from the already rotated {4, 1, 2, 3}; a negative count moves left, so 4 and 1 wrap
    // to the back.
    ShiftElements(v, -2);
    EXPECT_EQ(v, (std::vector<int>{2, 3, 4, 1}));
    ShiftElements(v, 4);
    EXPECT_EQ(v, (std::vector<int>{2, 3, 4, 1}));
}

TEST(Collections, SortedIndexesKeepTiesInOrder) {
    // The two 10s sit at indexes 1 and 3 and must come out in that order, which needs a stable
    // sort.
    EXPECT_EQ(SortedIndexes(std::vector<int>{30, 10, 20, 10}), (std::vector<int>{1, 3, 2, 0}));
}

TEST(Collections, Dumps) {
    const std::vector<int> v{1, 2, 3};
    EXPECT_EQ(GetDump(v), "1\n2\n3\n");
    EXPECT_EQ(GetDumpSL(v), "[1,2,3]");
    EXPECT_EQ(GetDumpFormatted(v, " | ", "<", ">"), "<1 | 2 | 3>");
    const std::string a = "a";
    const std::vector<const std::string*> withMissing{&a, nullptr};
    EXPECT_EQ(GetDump(withMissing), "a\nNULL\n");
    EXPECT_EQ(GetDumpSL(std::vector<std::optional<double>>{0.5, std::nullopt}), "[0.5,NULL]");
    const std::map<std::string, int> m{{"x", 1}, {"y", 2}};
    EXPECT_EQ(GetDump(m), "x 1\ny 2\n");
    EXPECT_EQ(ToStringArray(std::vector<bool>{true, false}), (std::vector<std::string>{"true", "false"}));
}

TEST(Collections, ForEachSafeSkipsMissingAndRereadsTheLength) {
    int a = 1, b = 2, c = 3;
    std::vector<int*> items{&a, nullptr, &b};
    std::vector<int> seen;
    ForEachSafe(items, [&](int* p) {
        seen.push_back(*p);
        // push_back may reallocate the vector, so held iterators would dangle; the walk has to
        // index afresh and check the size at each step to reach c.
        if (*p == 2) items.push_back(&c);  // grows while walking
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    int total = 0;
    std::vector<int> plain{1, 2, 3};
    ForEachItem(plain, [&](int& x) { total += x; });
    EXPECT_EQ(total, 6);
}

TEST(Collections, SetOrAddAndMultiKeyDictionary) {
    std::map<std::string, int> m;
    SetOrAdd(m, std::string("k"), 1);
    SetOrAdd(m, std::string("k"), 2);
    EXPECT_EQ(m.at("k"), 2);

    MultiKeyDictionary<std::string, int, double> d;
    d("seat", 1) = 0.5;
    d("seat", 2) = 1.5;
    EXPECT_TRUE(d.ContainsKey("seat", 2));
    EXPECT_FALSE(d.ContainsKey("seat", 3));
    EXPECT_FALSE(d.ContainsKey("table", 1));
    EXPECT_DOUBLE_EQ(d("seat", 1), 0.5);
    EXPECT_EQ(d.Count(), 2u);
    EXPECT_TRUE(d.Remove("seat", 1));
    EXPECT_FALSE(d.Remove("seat", 1));
    EXPECT_EQ(d.Count(), 1u);
}

}  // namespace
