#include "thesaurus/model.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tagloom {
namespace {

std::int16_t Find(RelationTable& table, std::string_view code) {
    std::int16_t index = -1;
    EXPECT_FALSE(table.FindRelation(code, index)) << code;
    return index;
}

// The word-wise comparison against the plain loop, for every size a word boundary can split
// differently, with each byte changed in turn.
TEST(SameBytes, AgreesWithAByteLoop) {
    for (std::size_t size = 0; size <= 40; ++size) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i) {
            text.push_back(static_cast<char>('a' + i % 26));
        }
        EXPECT_TRUE(SameBytes(text, std::string(text))) << size;
        for (std::size_t at = 0; at < size; ++at) {
            std::string other = text;
            other[at] = '!';
            EXPECT_FALSE(SameBytes(text, other)) << size << " " << at;
        }
        EXPECT_FALSE(SameBytes(text, text + "x")) << size;
    }
}

TEST(RelationTable, StartRowsAndNewCodesInOrderOfFirstAppearance) {
    RelationTable import = RelationTable::ForImport();
    const std::vector<std::string> codes = {"", "SN", "USE", "UF", "BT", "NT", "RT", "HN"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(Find(import, codes[i]), static_cast<std::int16_t>(i)) << codes[i];
    }
    EXPECT_EQ(Find(import, "bt"), 8);
    EXPECT_EQ(Find(import, "XX"), 9);
    EXPECT_EQ(Find(import, "bt"), 8);
    EXPECT_EQ(import.Count(), 10u);
    EXPECT_EQ(import.CodeOf(8), "bt");

    RelationTable recip = RelationTable::ForRecip();
    EXPECT_EQ(recip.Count(), 7u);
    EXPECT_EQ(Find(recip, "HN"), 7);
    EXPECT_EQ(recip.ReciprocalOf(7), -1);
}

TEST(RelationTable, Reciprocals) {
    RelationTable table = RelationTable::ForImport();
    const std::vector<std::pair<int, int>> cases = {{0, -1}, {1, -1}, {2, 3}, {3, 2},  {4, 5},
                                                    {5, 4},  {6, 6},  {7, 7}, {8, -1}, {-1, -1}};
    for (auto [index, reciprocal] : cases) {
        EXPECT_EQ(table.ReciprocalOf(index), reciprocal) << index;
    }
}

std::vector<std::string> Texts(const TermStore& store) {
    std::vector<std::string> texts;
    for (TermId id : store) {
        texts.emplace_back(store.TextOf(id));
    }
    return texts;
}

TEST(TermStore, StoresEachStringOnceInUnsignedByteOrder) {
    TermStore store;
    TermId none = 99;
    EXPECT_FALSE(store.Intern("", none));
    EXPECT_EQ(none, kNoTerm);
    for (const char* text : {"\xe9t\xe9", "~note", "Apples", "apples", "Apple"}) {
        TermId stored = kNoTerm;
        EXPECT_FALSE(store.Intern(text, stored));
        ASSERT_NE(stored, kNoTerm);
        EXPECT_EQ(store.TextOf(stored), text);
    }
    TermId first = kNoTerm;
    TermId again = kNoTerm;
    EXPECT_FALSE(store.Intern("Apples", first));
    EXPECT_FALSE(store.Intern(std::string("Apples"), again));
    EXPECT_EQ(first, again);
    EXPECT_EQ(Texts(store),
              (std::vector<std::string>{"Apple", "Apples", "apples", "~note", "\xe9t\xe9"}));
}

TEST(TermStore, KeepsTextsOfAnyLength) {
    TermStore store;
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(std::string(1 + i % 255, static_cast<char>('a' + i % 26)) +
                        std::to_string(i));
    }
    texts.push_back(std::string(100000, 'z'));
    texts.push_back("after the long one");
    std::vector<TermId> ids;
    for (const std::string& text : texts) {
        ASSERT_FALSE(store.Intern(text, ids.emplace_back()));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(store.TextOf(ids[i]), texts[i]);
    }
}

// Strings that keep landing in the same gap of the order, and strings in every order: the
// store and the triples that point into it stay sorted as the store grows.
TEST(TermStore, OrderHoldsAsTheStoreGrows) {
    struct Growth {
        const char* name;
        std::vector<std::string> strings;
    };
    std::vector<Growth> growths = {
        {"same gap", {"a", "b"}}, {"ascending", {}}, {"descending", {}}, {"scattered", {}}};
    for (int i = 1; i < 300; ++i) {
        growths[0].strings.push_back(std::string(i, 'a') + "b");
        growths[1].strings.push_back("t" + std::to_string(10000 + i));
        growths[2].strings.push_back("t" + std::to_string(20000 - i));
        growths[3].strings.push_back("t" + std::to_string((i * 7919) % 300));
    }
    for (const Growth& growth : growths) {
        ThesaurusModel model(RelationTable::ForRecip());
        for (const std::string& text : growth.strings) {
            ASSERT_FALSE(model.AddTriple(4, text, "x")) << growth.name;
        }
        std::vector<std::string> sorted = growth.strings;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        std::vector<std::string> firsts;
        for (const Triple& triple : model.Triples) {
            firsts.emplace_back(model.Terms.TextOf(triple.First));
        }
        EXPECT_EQ(firsts, sorted) << growth.name;
        sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), "x"), "x");
        EXPECT_EQ(Texts(model.Terms), sorted) << growth.name;
    }
}

// A reader of a sorted file offers its terms in order, which spares sorting when they are all
// the strings; offers out of order, of some strings only, or before more strings come must
// still give the byte order.
TEST(TermStore, OffersInOrderGiveTheSameOrderAsSorting) {
    struct Case {
        const char* name;
        std::vector<std::string> interned;
        std::vector<std::string> offered;
    };
    const std::vector<Case> cases = {
        {"all in order", {"b", "a", "c", "ab"}, {"a", "ab", "b", "c"}},
        {"some only", {"b", "a", "c", "ab"}, {"a", "b"}},
        {"one out of order", {"b", "a", "c", "ab"}, {"a", "b", "ab", "c"}},
        {"again and prefix", {"b", "a", "ba"}, {"a", "a", "b", "ba", "b"}},
        {"with high bytes", {"\xff", "z", "\x80"}, {"z", "\x80", "\xff"}},
    };
    for (const Case& test : cases) {
        TermStore store;
        for (const std::string& text : test.interned) {
            TermId id = kNoTerm;
            ASSERT_FALSE(store.Intern(text, id)) << test.name;
        }
        for (const std::string& text : test.offered) {
            TermId id = kNoTerm;
            ASSERT_FALSE(store.Intern(text, id)) << test.name;
            store.OfferInOrder(id);
        }
        std::vector<std::string> sorted = test.interned;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(Texts(store), sorted) << test.name;
        for (std::size_t rank = 1; rank <= sorted.size(); ++rank) {
            EXPECT_EQ(store.RankOf(store.AtRank(static_cast<std::uint16_t>(rank))), rank);
        }
        // Strings added after the walk take their places on the next walk, whether they extend
        // the offered order or not.
        for (const std::string later : {"\xff\xff", "aa"}) {
            TermId id = kNoTerm;
            ASSERT_FALSE(store.Intern(later, id)) << test.name;
            store.OfferInOrder(id);
            sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), later), later);
            EXPECT_EQ(Texts(store), sorted) << test.name << " + " << later;
        }
    }
}

// The order is settled from keys made of a few bytes at a time: strings that agree for long,
// end inside or right after such a key, or hold NUL and high bytes must still come out in byte
// order, in ranges of every size, and again after more strings came in between two walks.
TEST(TermStore, SettledOrderIsByteOrderForStringsOfEveryShape) {
    const std::vector<std::string> stems = {"",
                                            "a",
                                            "abcdef",
                                            "abcdefg",
                                            "abcdefgh",
                                            "abcdefghijklmn",
                                            std::string(250, 'p'),
                                            std::string(300, 'q')};
    const std::string tails[] = {"", std::string(1, '\0'), "\x80", "\xff", "0", "00", "a", "~"};
    std::mt19937 random(1996);
    std::vector<std::string> texts;
    for (int i = 0; i < 4000; ++i) {
        std::string text = stems[random() % stems.size()];
        for (int pieces = random() % 4; pieces > 0; --pieces) {
            text += tails[random() % std::size(tails)];
        }
        if (text.empty() || random() % 3 == 0) {
            text += std::to_string(random() % 500);
        }
        texts.push_back(text);
    }
    // And strings of a few letters, among them NUL and a high byte, whose first bytes differ
    // among most of them.
    const char letters[] = {'a', 'b', '\0', '\xff'};
    for (int i = 0; i < 3000; ++i) {
        std::string text(1 + random() % 20, 'a');
        for (char& c : text) {
            c = letters[random() % std::size(letters)];
        }
        texts.push_back(text);
    }
    ThesaurusModel model(RelationTable::ForRecip());
    auto expectOrder = [&](std::size_t added) {
        std::vector<std::string> sorted(texts.begin(), texts.begin() + added);
        sorted.push_back("x");
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        EXPECT_EQ(Texts(model.Terms), sorted) << added;
        std::vector<std::string> firsts;
        for (const Triple& triple : model.Triples) {
            firsts.emplace_back(model.Terms.TextOf(triple.First));
        }
        sorted.erase(std::find(sorted.begin(), sorted.end(), "x"));
        EXPECT_EQ(firsts, sorted) << added;
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_FALSE(model.AddTriple(4, texts[i], "x"));
        if (i == 20 || i == 1000) {
            expectOrder(i + 1);
        }
    }
    expectOrder(texts.size());
}

// Ranges whose strings share a few different first bytes are sorted by counting their keys
// and dealing each string out to the place of its key: in every arrival order, with keys of
// one string and of thousands, the order is the byte order.
TEST(TermStore, FewDifferentPrefixesSortInEveryArrivalOrder) {
    const std::vector<std::string> prefixes = {"Apple ", "Fig ap", "Grape ", "Lime l",
                                               "Melon ", "Nut nu", "Pear p", "Quince"};
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(prefixes[i % prefixes.size()] + std::to_string(100000 - 7 * i));
    }
    texts.push_back("Zebra, alone");
    texts.push_back("Apple ");  // ends where the key does
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> reversed = sorted;
    std::reverse(reversed.begin(), reversed.end());
    std::vector<std::string> shuffled = texts;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1996));
    struct Order {
        const char* name;
        std::vector<std::string> texts;
    };
    for (const Order& order :
         {Order{"round robin", texts}, Order{"reversed", reversed}, Order{"shuffled", shuffled}}) {
        TermStore store;
        for (const std::string& text : order.texts) {
            TermId id = kNoTerm;
            ASSERT_FALSE(store.Intern(text, id));
        }
        EXPECT_EQ(Texts(store), sorted) << order.name;
    }
}

std::vector<std::string> Lines(const ThesaurusModel& model) {
    StringSink sink;
    for (const Triple& triple : model.Triples) {
        EXPECT_FALSE(WriteTriple(sink, model, triple, CodeLocation::WriteTripleLine));
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = sink.Bytes.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(sink.Bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, sink.Bytes.size());
    return lines;
}

TEST(TripleSet, SortsByFirstRelationSecondAndDropsDuplicates) {
    ThesaurusModel model(RelationTable::ForImport());
    std::int16_t newCode = 0;
    ASSERT_FALSE(model.Relations.FindRelation("ZZ", newCode));
    struct Add {
        std::int16_t relation;
        const char* first;
        const char* second;
    };
    const std::vector<Add> adds = {
        {newCode, "Apples", "b"},
        {7, "Apples", "h"},
        {6, "Apples", "Pears"},
        {4, "Apples", "Fruit"},
        {4, "Apples", "Fruit"},
        {1, "Apples", "~z"},
        {1, "Apples", "~a"},
        {0, "Apples", ""},
        {4, "", "Fruit"},
        {0, "", ""},
        {0, "", ""},
        {4, "Apple", "Fruit"},
    };
    for (const Add& add : adds) {
        EXPECT_FALSE(model.AddTriple(add.relation, add.first, add.second));
    }
    EXPECT_EQ(Lines(model), (std::vector<std::string>{
                                "!!",
                                "!BT!Fruit",
                                "Apple!BT!Fruit",
                                "Apples!!",
                                "Apples!SN!~a",
                                "Apples!SN!~z",
                                "Apples!BT!Fruit",
                                "Apples!RT!Pears",
                                "Apples!HN!h",
                                "Apples!ZZ!b",
                            }));
}

// One first term with thousands of relations, between terms with few: the large group keeps
// its order and turns duplicates away like a small one.
TEST(TripleSet, LargeGroupStaysSortedAndFreeOfDuplicates) {
    ThesaurusModel model(RelationTable::ForImport());
    std::vector<std::string> expected;
    ASSERT_FALSE(model.AddTriple(6, "B", "x"));
    ASSERT_FALSE(model.AddTriple(6, "0", "x"));
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3000; ++i) {
            int n = (i * 7919) % 3000;
            ASSERT_FALSE(model.AddTriple(static_cast<std::int16_t>(1 + n % 7), "A",
                                         "s" + std::to_string(n)));
        }
    }
    std::vector<std::string> second[8];
    for (int n = 0; n < 3000; ++n) {
        second[1 + n % 7].push_back("s" + std::to_string(n));
    }
    expected.push_back("0!RT!x");
    const char* codes[] = {"", "SN", "USE", "UF", "BT", "NT", "RT", "HN"};
    for (int relation = 1; relation < 8; ++relation) {
        std::sort(second[relation].begin(), second[relation].end());
        for (const std::string& text : second[relation]) {
            expected.push_back(std::string("A!") + codes[relation] + "!" + text);
        }
    }
    expected.push_back("B!RT!x");
    EXPECT_EQ(model.Triples.Count(), 3002u);
    EXPECT_EQ(Lines(model), expected);
}

// Two strings with a relation for each of many codes: more triples than strings, in the
// order of the codes' rows.
TEST(TripleSet, ManyRelationsBetweenFewStrings) {
    ThesaurusModel model(RelationTable::ForImport());
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        std::int16_t code = 0;
        ASSERT_FALSE(model.Relations.FindRelation("c" + std::to_string(i), code));
        ASSERT_FALSE(model.AddTriple(code, "b", "a"));
        ASSERT_FALSE(model.AddTriple(code, "a", "b"));
        ASSERT_FALSE(model.AddTriple(code, "a", "a"));
    }
    for (const char* pair : {"a!", "b!"}) {
        for (int i = 0; i < 300; ++i) {
            const std::string line = pair + ("c" + std::to_string(i)) + "!";
            if (pair[0] == 'a') {
                expected.push_back(line + "a");
                expected.push_back(line + "b");
            } else {
                expected.push_back(line + "a");
            }
        }
    }
    EXPECT_EQ(model.Triples.Count(), 900u);
    EXPECT_EQ(Lines(model), expected);
}

// Triples go in unchecked until the set could be full; when it could, the equal ones taken so
// far are dropped, and the list is full only at its limit of different triples.
TEST(Capacity, EqualTriplesDoNotFillTheSet) {
    ThesaurusModel model(RelationTable::ForRecip());
    const std::size_t half = kListCapacity / 2;
    for (std::size_t i = 0; i < half; ++i) {
        ASSERT_FALSE(model.AddTriple(0, "t" + std::to_string(i), "x"));
        ASSERT_FALSE(model.AddTriple(0, "t" + std::to_string(i), "x"));
    }
    for (std::size_t i = half; i < kListCapacity - 1; ++i) {
        ASSERT_FALSE(model.AddTriple(0, "t" + std::to_string(i), "x")) << i;
    }
    EXPECT_EQ(model.Triples.Count(), kListCapacity - 1);
    EXPECT_FALSE(model.AddTriple(1, "t0", "x"));
    EXPECT_FALSE(model.AddTriple(1, "t0", "x"));
    EXPECT_FALSE(model.AddTriple(0, "t5", "x"));
    EXPECT_EQ(model.AddTriple(1, "t1", "x").Location, CodeLocation::AddTriple);
    EXPECT_EQ(model.Triples.Count(), kListCapacity);
}

TEST(Capacity, EachListEndsWithErrorTwoHundredFourteenPastItsLimit) {
    ThesaurusModel model(RelationTable::ForRecip());
    for (std::size_t i = 0; i < kListCapacity; ++i) {
        ASSERT_FALSE(model.AddTriple(0, "t" + std::to_string(i), ""));
    }
    // Present strings and duplicate triples still go in a full list.
    EXPECT_FALSE(model.AddTriple(0, "t7", ""));
    RunError full = model.AddTriple(1, "t7", "");
    EXPECT_EQ(full.Code, RunErrorCode::CollectionOverflow);
    EXPECT_EQ(full.Location, CodeLocation::AddTriple);
    full = model.AddTriple(0, "new", "");
    EXPECT_EQ(full.Code, RunErrorCode::CollectionOverflow);
    EXPECT_EQ(full.Location, CodeLocation::InternString);

    RelationTable table = RelationTable::ForRecip();
    std::int16_t index = 0;
    for (std::size_t i = table.Count(); i < kListCapacity; ++i) {
        ASSERT_FALSE(table.FindRelation("c" + std::to_string(i), index));
    }
    EXPECT_EQ(index, static_cast<std::int16_t>(kListCapacity - 1));
    EXPECT_FALSE(table.FindRelation("BT", index));
    full = table.FindRelation("one more", index);
    EXPECT_EQ(full.Code, RunErrorCode::CollectionOverflow);
    EXPECT_EQ(full.Location, CodeLocation::AppendRelation);
}

}  // namespace
}  // namespace tagloom
