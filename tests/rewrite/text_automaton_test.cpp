// The automaton against trying every text at every place, on lists shaped to reach each
// part of its layout: rows, blocks of one child and of many, blocks searched by halves, a
// node with 256 children below the rows and one with 256 in the level under them, every
// byte value, long shared prefixes, equal texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "rewrite/text_automaton.h"

namespace tagloom {
namespace {

TextAutomaton Over(const std::vector<std::string>& texts) {
    TextAutomaton::Texts adding(texts.size());
    for (const std::string& text : texts) {
        adding.Add(text);
    }
    return TextAutomaton(std::move(adding));
}

// At every place of `run`, the texts that end there (numbers and lengths) as the chain of
// ends tells them, and whether the state Completes.
void ExpectEndsMatch(const std::vector<std::string>& texts, std::string_view run,
                     const char* shape) {
    TextAutomaton automaton = Over(texts);
    std::uint32_t state = TextAutomaton::kRoot;
    for (std::size_t end = 0; end < run.size(); ++end) {
        state = automaton.Step(state, static_cast<unsigned char>(run[end]));
        std::vector<std::pair<std::size_t, std::uint32_t>> expected;
        for (std::uint32_t i = 0; i < texts.size(); ++i) {
            const std::string& text = texts[i];
            if (!text.empty() && text.size() <= end + 1 &&
                run.substr(end + 1 - text.size(), text.size()) == text) {
                expected.emplace_back(text.size(), i);
            }
        }
        std::vector<std::pair<std::size_t, std::uint32_t>> found;
        std::uint32_t node = automaton.IsEnd(state) ? state : automaton.ShorterEnd(state);
        for (; node != TextAutomaton::kNone; node = automaton.ShorterEnd(node)) {
            std::span<const std::uint32_t> numbers = automaton.Ends(node);
            ASSERT_FALSE(numbers.empty()) << shape << " at " << end;
            ASSERT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << shape << " at " << end;
            for (std::uint32_t number : numbers) {
                found.emplace_back(automaton.EndLength(node), number);
            }
        }
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << shape << " at " << end;
        ASSERT_EQ(TextAutomaton::Completes(state), !expected.empty()) << shape << " at " << end;
    }
}

TEST(TextAutomaton, ReportsEveryEndAtEveryPlace) {
    std::mt19937 rng(7);
    auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    auto over = [&](std::string_view alphabet, std::size_t size) {
        std::string s;
        while (s.size() < size) {
            s += alphabet[below(alphabet.size())];
        }
        return s;
    };
    std::string allBytes;
    for (int b = 0; b < 256; ++b) {
        allBytes += static_cast<char>(b);
    }

    struct Shape {
        const char* name;
        std::vector<std::string> texts;
        std::string run;
    };
    std::vector<Shape> shapes;
    {
        Shape s{"two letters, deep and overlapping", {}, over("abc", 3000)};
        for (int i = 0; i < 300; ++i) {
            s.texts.push_back(over("ab", 1 + below(12)));
        }
        shapes.push_back(s);
    }
    {
        Shape s{"every byte value", {}, over(allBytes, 4000)};
        for (int i = 0; i < 600; ++i) {
            s.texts.push_back(over(allBytes, 1 + below(3)));
        }
        shapes.push_back(s);
    }
    {
        // "qqq" sits below the rows with a child for every byte, found by halving.
        Shape s{"256 children below the rows", {"q", "qq"}, {}};
        for (int b = 0; b < 256; ++b) {
            s.texts.push_back("qqq" + std::string(1, static_cast<char>(b)));
            s.run += "qqq" + std::string(1, static_cast<char>(255 - b)) + over(allBytes, 2);
        }
        shapes.push_back(s);
    }
    {
        // "p" is the one node of the last level with rows, and its children below the rows
        // take every byte value; half of them end at a shorter text, found through rows.
        Shape s{"every byte below the rows", {}, {}};
        for (int b = 0; b < 256; ++b) {
            s.texts.push_back("p" + std::string(1, static_cast<char>(b)));
            if (b % 2 == 0) {
                s.texts.push_back(std::string(1, static_cast<char>(b)));
            }
            s.run += "p" + std::string(1, static_cast<char>(255 - b)) + over(allBytes, 1);
        }
        shapes.push_back(s);
    }
    {
        // Enough words for rows over three levels and deep levels of blocks below them.
        Shape s{"thousands of words", {}, {}};
        for (int i = 0; i < 3000; ++i) {
            s.texts.push_back(over("abcdefghijklmnopqrstuvwxyz", 3 + below(10)));
        }
        for (int i = 0; i < 400; ++i) {
            s.texts.push_back(s.texts[below(s.texts.size())]);
        }
        while (s.run.size() < 3000) {
            s.run +=
                below(3) ? s.texts[below(s.texts.size())] : over("abcdefghijklmnopqrstuvwxyz", 2);
            s.run += below(4) ? "" : " ";
        }
        shapes.push_back(s);
    }
    {
        Shape s{"long texts sharing long prefixes", {}, std::string(600, 'a') + "bcaab"};
        for (int i = 0; i < 120; ++i) {
            s.texts.push_back(std::string(200 + below(56), 'a') + over("abc", below(2)));
        }
        shapes.push_back(s);
    }
    shapes.push_back({"equal texts and prefixes",
                      {"abc", "a", "ab", "abc", "b", "bc", "c", "a", "abcd"},
                      "abcabcdab"});

    for (const Shape& shape : shapes) {
        ExpectEndsMatch(shape.texts, shape.run, shape.name);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(TextAutomaton, EmptyTextsTakeANumberAndNeverEnd) {
    TextAutomaton none = Over({"", ""});
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.Step(TextAutomaton::kRoot, 'a'), TextAutomaton::kRoot);

    TextAutomaton some = Over({"", "a"});
    std::uint32_t state = some.Step(TextAutomaton::kRoot, 'a');
    ASSERT_TRUE(some.IsEnd(state));
    EXPECT_EQ(std::vector<std::uint32_t>(some.Ends(state).begin(), some.Ends(state).end()),
              std::vector<std::uint32_t>{1});
}

TEST(TextAutomaton, RefusesMoreBytesThanItCanNumber) {
    const std::string text(255, 'x');
    TextAutomaton::Texts texts(0);
    EXPECT_THROW(
        {
            for (std::size_t added = 0; added <= TextAutomaton::kMaxBytes / text.size(); ++added) {
                texts.Add(text);
            }
        },
        std::length_error);
}

}  // namespace
}  // namespace tagloom
