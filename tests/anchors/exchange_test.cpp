/*
 * Checks how anchor lists leave and enter the program: as quoted text records, as clipboard text
 * and as an HTML list page. The writers are compared byte for byte with literal output, and the
 * parser is compared record by record with tables of expected pairs. Plain string pairs sit on
 * both sides: ListOf turns them into a list for the writers, and RecordsOf turns a parsed list
 * back into pairs. ParseAnchorText appends to whatever the list holds, so a check that expects
 * only the parsed records starts from a new list. Tests that need files run on the scratch
 * fixture, the others work in memory.
 */
#include "anchors/exchange.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "anchors/list_page.h"
#include "base/byte_source.h"
#include "base/sink.h"
#include "tests/support/byte_by_byte.h"
#include "tests/support/scratch.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;
using Records = std::vector<std::pair<std::string, std::string>>;  // Target, Text

// Copies the fields out in list order, so an equality check on the result also catches records
// that come out in the wrong order.
Records RecordsOf(const AnchorList& list) {
    Records records;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        records.emplace_back(list.At(i).Target(), list.At(i).Text());
    }
    return records;
}

// Append's result is not looked at: a table with more than kMaxCount records would give a shorter
// list without a word.
AnchorList ListOf(const Records& records) {
    AnchorList list;
    for (const auto& [target, text] : records) {
        list.Append({target, text});
    }
    return list;
}

using ScratchDir = test::ScratchTest;

TEST(WriteAnchorText, OneQuotedRecordPerAnchorNothingEscaped) {
    AnchorList list = ListOf({
        {"index.htm#Intro", "Introduction"},
        {"", "no target"},
        {"t.htm", ""},
        {"a\"b,c#d", "x, \"y\""},  // written unchanged, whatever it does to the reader
    });
    StringSink sink;
    WriteAnchorText(list, sink);
    EXPECT_EQ(sink.Bytes,
              "\"index.htm#Intro\",\"Introduction\"\r\n"
              "\"\",\"no target\"\r\n"
              "\"t.htm\",\"\"\r\n"
              "\"a\"b,c#d\",\"x, \"y\"\"\r\n");

    // An empty list writes no bytes at all, not even a line break.
    StringSink none;
    WriteAnchorText(AnchorList(), none);
    EXPECT_EQ(none.Bytes, "");
}

TEST(WriteAnchorText, LongListsAndOverlongFieldsComeOutWhole) {
    // Records of every length cross the writer's gathering buffer at every place; a field
    // longer than that buffer (the list does not stop one) goes out as it is.
    AnchorList list;
    std::string expected;
    // Target lengths run from 0 to 299 and start over, while the text is the record's number, so a
    // lost, doubled or swapped record shows. Record 299, for example, has 299 target bytes, 3 text
    // bytes and 7 of quotes, comma and CR LF, 309 in all.
    for (std::size_t i = 0; i < 2000; ++i) {
        std::string target(i % 300, static_cast<char>('a' + i % 26));
        std::string text = std::to_string(i);
        // The long field stands between ordinary records, so the comparison also shows that bytes
        // gathered before it go out ahead of it and that gathering goes on properly after it.
        if (i == 1000) {
            text = std::string(40000, 'L');
        }
        list.Append({target, text});
        expected += "\"" + target + "\",\"" + text + "\"\r\n";
    }
    StringSink sink;
    WriteAnchorText(list, sink);
    EXPECT_EQ(sink.Bytes, expected);
}

TEST(ClipboardText, LengthRuleMatchesTheTextAndItsLimit) {
    AnchorList two = ListOf({{std::string(10, 't'), std::string(20, 'x')},
                             {std::string(10, 'u'), std::string(20, 'y')}});
    // Each record takes its fields plus 7 bytes: four quotes, a comma, CR and LF. Here that is 10
    // + 20 + 7 = 37, twice 37 is 74, and the closing zero byte makes 75.
    EXPECT_EQ(ClipboardTextLength(two), 75u);
    std::string text = ClipboardText(two);
    EXPECT_EQ(text.size(), 75u);
    EXPECT_EQ(text.back(), '\0');
    StringSink file;
    WriteAnchorText(two, file);
    // The clipboard form is the file form plus one zero byte. It is built with a count because a
    // "\0" literal would convert to an empty string and the check would miss the byte.
    EXPECT_EQ(text, file.Bytes + std::string(1, '\0'));

    // The zero byte is there even with no records, so the shortest clipboard text is 1 byte where
    // the file form has 0.
    EXPECT_EQ(ClipboardTextLength(AnchorList()), 1u);
    EXPECT_EQ(ClipboardText(AnchorList()), std::string(1, '\0'));

    // 126 records of 517 bytes and one of 392 make exactly 65,535 with the zero byte.
    // One byte more does not fit.
    AnchorList edge;
    AnchorList over;
    for (int i = 0; i < 126; ++i) {
        edge.Append({std::string(255, 't'), std::string(255, 'x')});
        over.Append({std::string(255, 't'), std::string(255, 'x')});
    }
    edge.Append({std::string(255, 't'), std::string(130, 'x')});
    // The last record is 255 + 131 + 7 = 393 bytes, so the whole comes to 126 * 517 + 393 + 1 =
    // 65,536, one past the limit. The limit itself still fits.
    over.Append({std::string(255, 't'), std::string(131, 'x')});
    EXPECT_EQ(ClipboardTextLength(edge), kMaxClipboardText);
    EXPECT_TRUE(FitsOnClipboard(edge));
    EXPECT_FALSE(FitsOnClipboard(over));
}

// Each case is read from memory (the clipboard's kind of source) and from a file: both
// end in one zero byte, so a last record without a line break is taken from either.
struct ParseCase {
    const char* what;
    // A std::string, not a char pointer, because a case may hold a zero byte in its middle; such a
    // case must give its length explicitly.
    std::string text;
    Records expected;
};

// The carrying cases rest on one rule: a line end with both fields empty adds no record and leaves
// the field position and the quoting as they were, while an added record resets both. After a lone
// comma the reader is still in the second field, so "t.htm" becomes the text and "Text" is a third
// field, which is ignored. After "a TAB" inside quotes a record was added, so b starts unquoted,
// the next quote opens, and the comma is kept in "b,c".
const std::vector<ParseCase>& ParseCases() {
    static const std::vector<ParseCase> cases = {
        {"written form",
         "\"index.htm#Intro\",\"Introduction\"\r\n",
         {{"index.htm#Intro", "Introduction"}}},
        {"unquoted, space after comma skipped",
         "index.htm#a, Intro\r\n",
         {{"index.htm#a", "Intro"}}},
        {"space before comma kept", "index.htm#a , Intro\r\n", {{"index.htm#a ", "Intro"}}},
        {"inner spaces kept",
         "  my page.htm ,  Some  text \r\n",
         {{"my page.htm ", "Some  text "}}},
        {"quoted spaces kept", "\" a \",\"  b\"\r\n", {{" a ", "  b"}}},
        {"lone comma carries its field count", ",\r\n\"t.htm\",\"Text\"\r\n", {{"", "t.htm"}}},
        {"lone quote carries quoting", "\"\r\nx, y\",\"z\"\r\n", {{"x, y", "z"}}},
        {"blank lines add nothing", "\r\n\r\n  \r\n\"a\",\"b\"\r\n", {{"a", "b"}}},
        {"two empty fields add nothing but carry the comma",
         "\"\",\"\"\r\n\"a\",\"b\"\r\n",
         {{"", "a"}}},
        {"third field ignored", "\"a\",\"b\",\"c\",d\r\n", {{"a", "b"}}},
        {"TAB ends the record even in quotes", "\"a\tb\",\"c\"\r\n", {{"a", ""}, {"b,c", ""}}},
        {"LF alone and CR alone end records",
         "a,b\nc,d\re,f\r\n",
         {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"last line without CR LF", "\"a\",\"b\"\r\n\"c\",\"d\"", {{"a", "b"}, {"c", "d"}}},
        {"text only in the second field", "\"\",\"text\"", {{"", "text"}}},
        {"quote in text dropped, comma then ends it", "\"t\",\"a\"b,c\"\r\n", {{"t", "ab"}}},
        {"zero byte inside ends a record", std::string("a,b\0c,d", 7), {{"a", "b"}, {"c", "d"}}},
        {"fields cut at 255",
         std::string(300, 'T') + "," + std::string(256, 'x') + "\r\n",
         {{std::string(255, 'T'), std::string(255, 'x')}}},
        {"quoted fields cut at 255",
         "\"" + std::string(300, 'T') + "\",\"" + std::string(256, 'x') + "\"\r\n",
         {{std::string(255, 'T'), std::string(255, 'x')}}},
        {"written form after a lone comma",
         ",\r\n\"a\",\"b\"\r\n\"c\",\"d\"\r\n",
         {{"", "a"}, {"c", "d"}}},
        {"empty text", "", {}},
        // Long fields are scanned a word at a time: no byte above 127 and no blank may
        // pass for a quote or a control byte.
        {"bytes above 127 and blanks in long fields",
         "\"\x80\xa2\x9f\xff !#~\x7f\xe9\xc0 0123\",\"\xa2\xa2\xa2\xa2\xa2\xa2\xa2\xa2\xa0 x\"\r\n",
         {{"\x80\xa2\x9f\xff !#~\x7f\xe9\xc0 0123", "\xa2\xa2\xa2\xa2\xa2\xa2\xa2\xa2\xa0 x"}}},
    };
    return cases;
}

TEST_F(ScratchDir, ParseAnchorTextReadsEverySourceByTheTable) {
    for (const ParseCase& c : ParseCases()) {
        AnchorList fromMemory;
        MemorySource memory(c.text);
        AppendTally tally = ParseAnchorText(memory, fromMemory);
        EXPECT_EQ(RecordsOf(fromMemory), c.expected) << c.what << " (memory)";
        // Added counts records that reached the list, not lines read: blank lines and pairs of
        // empty fields do not count.
        EXPECT_EQ(tally.Added, c.expected.size()) << c.what;
        EXPECT_FALSE(tally.ListFull()) << c.what;

        AnchorList fromFile;
        FileSource file(Make("case.anc", c.text));
        ParseAnchorText(file, fromFile);
        EXPECT_EQ(RecordsOf(fromFile), c.expected) << c.what << " (file)";

        // The third reading gets the same text in the smallest pieces, so a field or a CR LF pair
        // split between reads must give the same records.
        AnchorList oneByOne;
        test::ByteByByte bytes(c.text);
        ParseAnchorText(bytes, oneByOne);
        EXPECT_EQ(RecordsOf(oneByOne), c.expected) << c.what << " (byte by byte)";
    }
}

TEST(ParseAnchorText, AQuoteOrControlByteAnywhereInALongFieldReadsAsByteByByte) {
    // The quick reading of written records must stop at the same byte as the reading one
    // byte at a time, wherever in a word of the field that byte falls.
    for (char stop : {'"', '\t', '\x1f', '\0', '\r'}) {
        for (std::size_t at = 0; at < 20; ++at) {
            for (bool inTarget : {true, false}) {
                std::string field(20, 'f');
                // A byte above 127 stands in the field so that the word scan meets one on the way
                // to the stop byte. It is set first, so that at position 1 the stop byte replaces
                // it.
                field[1] = '\xa2';
                field[at] = stop;
                // The second record shows the state left behind: if the two readings disagreed on
                // quoting or field position after the stop byte, it would come out differently.
                std::string text = inTarget ? "\"" + field + "\",\"text\"\r\n\"t\",\"u\"\r\n"
                                            : "\"target\",\"" + field + "\"\r\n\"t\",\"u\"\r\n";
                AnchorList quick;
                MemorySource memory(text);
                ParseAnchorText(memory, quick);
                AnchorList slow;
                test::ByteByByte bytes(text);
                ParseAnchorText(bytes, slow);
                // The readings are held against each other, not against a table, so this proves
                // agreement only; what the records should be is the business of ParseCases.
                EXPECT_EQ(RecordsOf(quick), RecordsOf(slow))
                    << "byte " << static_cast<int>(stop) << " at " << at
                    << (inTarget ? " in target" : " in text");
            }
        }
    }
}

TEST_F(ScratchDir, HandEditedFileAppendsToTheList) {
    AnchorList list = ListOf({{"kept.htm#k", "Kept"}});
    std::string path = Make("edited.anc",
                            "index.htm#a, Intro\r\n"
                            "index.htm#b , Second\r\n"
                            "\r\n"
                            ",\r\n"
                            "\"moved.htm\",\"ignored\"\r\n"
                            "\"t.htm#c\",\"Third\",\"extra\"\r\n"
                            "tab\there,x\r\n"
                            "last.htm#z,Last");
    FileSource source(path);
    AppendTally tally = ParseAnchorText(source, list);
    // The line with only a comma adds nothing but leaves the reader in the second field, so
    // "moved.htm" lands in the text and "ignored" is dropped as a third field. The TAB splits its
    // line into two records, which makes seven added after the one kept.
    EXPECT_EQ(RecordsOf(list), (Records{{"kept.htm#k", "Kept"},
                                        {"index.htm#a", "Intro"},
                                        {"index.htm#b ", "Second"},
                                        {"", "moved.htm"},
                                        {"t.htm#c", "Third"},
                                        {"tab", ""},
                                        {"here", "x"},
                                        {"last.htm#z", "Last"}}));
    EXPECT_EQ(tally.Added, 7u);

    AnchorList none;
    // A file that cannot be opened reads as one without records: nothing is added and the list
    // stays empty.
    FileSource missing(PathOf("missing.anc"));
    EXPECT_EQ(ParseAnchorText(missing, none).Added, 0u);
    EXPECT_EQ(none.Count(), 0u);
}

TEST_F(ScratchDir, SaveAndLoadRoundTripLosesOnlyQuotesAndWhatTheyUnquote) {
    struct Case {
        Records saved;
        Records loaded;
    } cases[] = {
        {{{"index.htm#Intro", "Introduction"}, {"", "no target"}, {"t.htm", ""}},
         {{"index.htm#Intro", "Introduction"}, {"", "no target"}, {"t.htm", ""}}},
        {{{"a.htm#x", " spaced, with comma "}}, {{"a.htm#x", " spaced, with comma "}}},
        {{{"", ""}}, {}},                       // two empty fields read as nothing
        {{{"", ""}, {"a", "b"}}, {{"", "a"}}},  // ... and move the next record along
        {{{"q.htm", "say \"hi\", ok"}}, {{"q.htm", "say hi, ok"}}},  // quotes only
        {{{"t", "a\"b,c"}}, {{"t", "ab"}}},  // the comma now stands outside quotes
        {{{"x\"y", "T"}}, {{"xy,T", ""}}},   // ... or inside, joining the fields
        {{}, {}},
    };
    // Saving puts quotes around fields without escaping those inside. The target x"y is written as
    // "x"y","T": the inner quote closes, the next one opens again, and the comma is then inside
    // quotes, so all of it loads as the one field xy,T.
    for (const Case& c : cases) {
        std::string path = PathOf("list.anc");
        {
            FileSink sink(path);
            WriteAnchorText(ListOf(c.saved), sink);
            ASSERT_TRUE(sink.Close());
        }
        // The empty list comes last, after other cases have filled the same path, so a size of 0
        // also shows that saving replaces the old contents.
        if (c.saved.empty()) {
            EXPECT_TRUE(fs::exists(path));
            EXPECT_EQ(fs::file_size(path), 0u);
        }
        AnchorList loaded;
        FileSource source(path);
        ParseAnchorText(source, loaded);
        EXPECT_EQ(RecordsOf(loaded), c.loaded);
    }
}

TEST(ParseAnchorText, ReportsRecordsRefusedByAFullList) {
    AnchorList list;
    // Append keeps equal records, so repeating one record fills the list; the loop leaves room for
    // exactly one more.
    while (list.Count() < AnchorList::kMaxCount - 1) {
        list.Append({"t", "x"});
    }
    MemorySource source("a,1\r\nb,2\r\nc,3\r\n");
    AppendTally tally = ParseAnchorText(source, list);
    // The first record takes the last place. The parser goes on to the end and counts b and c as
    // refused instead of stopping at the first.
    EXPECT_EQ(tally.Added, 1u);
    EXPECT_EQ(tally.Refused, 2u);
    EXPECT_TRUE(tally.ListFull());
    EXPECT_EQ(list.Count(), AnchorList::kMaxCount);
    EXPECT_EQ(list.At(list.Count() - 1).Target(), "a");
}

TEST(AnchorListPage, OneLinkPerAnchorNothingEscaped) {
    struct Case {
        Records list;
        std::string page;
    } cases[] = {
        {{{"index.htm#Intro", "Introduction"}},
         "<ul>\r\n<li><a href=\"index.htm#Intro\">Introduction</a>\r\n</ul>\r\n"},
        {{}, "<ul>\r\n</ul>\r\n"},
        {{{"", "no target"}, {"t.htm", ""}},
         "<ul>\r\n<li><a href=\"\">no target</a>\r\n<li><a href=\"t.htm\"></a>\r\n</ul>\r\n"},
        {{{"a\"b.htm", "<b>R&D</b>"}},
         "<ul>\r\n<li><a href=\"a\"b.htm\"><b>R&D</b></a>\r\n</ul>\r\n"},
    };
    for (const Case& c : cases) {
        StringSink sink;
        WriteAnchorListPage(ListOf(c.list), sink);
        EXPECT_EQ(sink.Bytes, c.page);
    }
    StringSink empty;
    WriteAnchorListPage(AnchorList(), empty);
    // The frame alone: 6 bytes for the opening tag's line and 7 for the closing one's.
    EXPECT_EQ(empty.Bytes.size(), 13u);
}

TEST_F(ScratchDir, WritersThroughFileSinkReportEveryFailure) {
    AnchorList small = ListOf({{"index.htm#Intro", "Introduction"}});
    AnchorList large;
    for (int i = 0; i < 20; ++i) {
        large.Append({std::string(40, 't'), std::string(40, 'x')});  // past one buffer
    }
    using Writer = void (*)(const AnchorList&, Sink&);
    for (Writer write : {Writer{WriteAnchorText}, Writer{WriteAnchorListPage}}) {
        for (const AnchorList* list : {&small, &large}) {
            // Linux lets /dev/full be opened but fails each write with ENOSPC, so the sink counts
            // as created and the error can only come from writing.
            FileSink full("/dev/full");
            ASSERT_TRUE(full.Created());
            write(*list, full);
            // Writers return nothing, so Close is where a caller learns of a failure, and Error
            // must still hold the cause afterwards.
            EXPECT_FALSE(full.Close());
            EXPECT_EQ(full.Error(), ENOSPC);
        }
        // The directory does not exist, so there is no file to write to; the writer must still run
        // through, and Close reports the failure.
        FileSink nowhere(PathOf("no/such/dir.anc"));
        write(small, nowhere);
        EXPECT_FALSE(nowhere.Close());

        FileSink fine(PathOf("fine"));
        write(large, fine);
        EXPECT_TRUE(fine.Close());
        StringSink expected;
        write(large, expected);
        EXPECT_EQ(Slurp(PathOf("fine")), expected.Bytes);
    }
}

}  // namespace
}  // namespace tagloom
