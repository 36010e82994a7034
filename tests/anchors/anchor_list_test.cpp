#include "anchors/anchor_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tagloom {
namespace {

std::vector<std::string> Texts(const AnchorList& list) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        texts.emplace_back(list.At(i).Text());
    }
    return texts;
}

// A record with bytes of its own, to append and to compare with.
struct Record {
    std::string Target;
    std::string Text;
    operator Anchor() const { return {Target, Text}; }
};

std::string Joined(const Anchor& a) {
    return std::string(a.Target) + "|" + std::string(a.Text);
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

TEST(AnchorList, SortDropsEqualRecordsAndAppendingMovesNothing) {
    AnchorList list;
    list.Append({"b.htm#1", "beta"});
    list.Append({"z.htm#1", "Zeta"});
    const AnchorRecord* zeta = &list.At(1);
    const char* bytes = zeta->Text().data();
    // A scan holds records while it appends: a growing list moves neither them nor the
    // bytes they view.
    for (int i = 0; i < 2000; ++i) {
        list.Append({"a.htm#1", "alpha"});
        list.Append({"z.htm#1", "Zeta"});
    }
    EXPECT_EQ(&list.At(1), zeta);
    EXPECT_EQ(list.At(1).Text().data(), bytes);
    EXPECT_EQ(list.SortUnique(), 3999u);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Zeta", "alpha", "beta"}));
}

// Texts that often share their first eight bytes or more and differ after them or only in
// the target, many records repeated, empty fields, bytes above 127 and zero bytes that a
// shorter text's end must not pass for: every way the sort's keys and its ties can go wrong.
std::vector<Record> TiedRecords(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    const std::vector<std::string> stems = {
        "", "a", "abcdefgh", "abcdefg", "abcdefghi", "\xe9t\xe9", "Zeta", "abcdefgh\xff",
        std::string("ab\0", 3), std::string("ab\0\0\0\0\0\0\0\0", 10),
        "Chapter twelve, part", "Chapter twelve, part one"};
    std::vector<Record> records;
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = stems[rng() % stems.size()];
        switch (rng() % 4) {
            case 0:
                text += static_cast<char>('a' + rng() % 3);
                break;
            case 1:
                text += '\0';
                break;
        }
        std::string target = rng() % 5 == 0 ? "" : "p" + std::to_string(rng() % 4) + ".htm";
        records.push_back({target, text});
    }
    return records;
}

TEST(AnchorList, SortUniqueMatchesAStableSortThatKeepsTheFirstOfEqualRecords) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::vector<Record> records = TiedRecords(300, seed);
        AnchorList list;
        for (const Record& record : records) {
            list.Append(record);
        }
        // The plain way: indexes sorted stably by the records, then the first of each run.
        std::vector<std::size_t> order(records.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return CompareAnchors(records[a], records[b]) < 0;
        });
        order.erase(std::unique(order.begin(), order.end(),
                                [&](std::size_t a, std::size_t b) {
                                    return CompareAnchors(records[a], records[b]) == 0;
                                }),
                    order.end());

        EXPECT_EQ(list.SortUnique(), records.size() - order.size()) << "seed " << seed;
        ASSERT_EQ(list.Count(), order.size()) << "seed " << seed;
        for (std::size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(CompareAnchors(list.At(i), records[order[i]]), 0)
                << "seed " << seed << " at " << i;
        }
    }
}

TEST(AnchorList, FillingAndSortingAgainKeepsTheRecordsAndBoundsTheBytes) {
    // As the window does it: the list is filled, sorted, filled again, many times over,
    // with whole records and with fields that are copied in, most of them there already.
    // The fields are long, so that the bytes of dropped records soon call for the fields
    // to be packed anew.
    AnchorList list;
    bool packed = false;
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> before;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            before.push_back(Joined(list.At(i)));
        }
        std::vector<Record> added;
        for (const Record& record : TiedRecords(200, 100 + round % 3)) {
            if (list.Count() < 600) {
                Record longer{record.Target + std::string(100 + round % 3 * 10, 'x'), record.Text};
                ASSERT_TRUE(round % 2 == 0 ? list.Append(longer)
                                           : list.Append(longer.Target, longer.Text));
                added.push_back(longer);
            }
        }
        ASSERT_EQ(list.Count(), before.size() + added.size());
        for (std::size_t i = 0; i < list.Count(); ++i) {
            std::string expected = i < before.size() ? before[i] : Joined(added[i - before.size()]);
            ASSERT_EQ(Joined(list.At(i)), expected) << "round " << round;
        }
        std::size_t held = list.FieldBytes();
        list.SortUnique();
        std::size_t live = 0;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            live += list.At(i).Target().size() + list.At(i).Text().size();
        }
        packed = packed || list.FieldBytes() < held;
        EXPECT_LE(list.FieldBytes(), live + std::max<std::size_t>(live, 64 * 1024))
            << "round " << round;
    }
    EXPECT_TRUE(packed);
}

TEST(AnchorList, EmptyFieldsViewRealBytes) {
    // Writers copy fields with memcpy, which must not be handed null even for no bytes:
    // in a new list, after a clear and after the fields were packed anew.
    AnchorList list;
    auto expectReal = [&](const char* when) {
        for (std::size_t i = 0; i < list.Count(); ++i) {
            EXPECT_NE(list.At(i).Target().data(), nullptr) << when << " " << i;
            EXPECT_NE(list.At(i).Text().data(), nullptr) << when << " " << i;
        }
    };
    list.Append({"", ""});
    list.Append({"t", ""});
    expectReal("new list");
    list.Clear();
    list.Append({"", "x"});
    expectReal("after a clear");
    for (int i = 0; i < 300; ++i) {
        list.Append({std::string(250, 't'), ""});
    }
    list.Append({"", ""});
    std::size_t held = list.FieldBytes();
    list.SortUnique();
    EXPECT_LT(list.FieldBytes(), held);  // packed anew
    expectReal("after packing");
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
