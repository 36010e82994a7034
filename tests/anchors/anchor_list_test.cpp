#include "anchors/anchor_list.h"

#include <gtest/gtest.h>

namespace tagloom {
namespace {

std::vector<std::string> Texts(const AnchorList& list) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        texts.push_back(list.At(i).Text);
    }
    return texts;
}

TEST(CompareAnchors, OrdersByUnsignedBytesTextFirst) {
    struct Case {
        Anchor a, b;
        int sign;
    } cases[] = {
        {{"x", "Zeta"}, {"x", "alpha"}, -1},      // capitals before small letters
        {{"x", ""}, {"x", "a"}, -1},              // a missing text comes first
        {{"", "same"}, {"t", "same"}, -1},        // equal texts: by target, missing first
        {{"b", "same"}, {"a", "same"}, 1},
        {{"x", "ab"}, {"x", "abc"}, -1},          // a prefix comes first
        {{"x", "\xe9"}, {"x", "z"}, 1},           // bytes above 127 are large, not negative
        {{"t", "same"}, {"t", "same"}, 0},
    };
    for (const Case& c : cases) {
        int got = CompareAnchors(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a.Text << " vs " << c.b.Text;
        EXPECT_EQ((CompareAnchors(c.b, c.a) > 0) - (CompareAnchors(c.b, c.a) < 0), -c.sign);
    }
}

TEST(AnchorList, SortKeepsFirstOfEqualRecordsAndKeepsIdentity) {
    AnchorList list;
    list.Append({"b.htm#1", "beta"});
    list.Append({"z.htm#1", "Zeta"});
    list.Append({"a.htm#1", "alpha"});
    list.Append({"z.htm#1", "Zeta"});
    const Anchor* zeta = &list.At(1);
    EXPECT_EQ(list.SortUnique(), 1u);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Zeta", "alpha", "beta"}));
    EXPECT_EQ(&list.At(0), zeta);  // the record moved, it was not copied
}

TEST(AnchorList, CapacityGrowsByTenAndStopsAtTheLimit) {
    AnchorList list;
    EXPECT_EQ(list.Capacity(), 10u);
    for (int i = 0; i < 10; ++i) {
        list.Append({"t", "x"});
    }
    EXPECT_EQ(list.Capacity(), 10u);
    list.Append({"t", "x"});
    EXPECT_EQ(list.Capacity(), 20u);
    while (list.Count() < AnchorList::kMaxCount) {
        ASSERT_TRUE(list.Append({"t", "x"}));
    }
    EXPECT_FALSE(list.Append({"t", "y"}));
    EXPECT_EQ(list.Count(), AnchorList::kMaxCount);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), AnchorList::kMaxCount);  // room reached so far stays
}

}  // namespace
}  // namespace tagloom
