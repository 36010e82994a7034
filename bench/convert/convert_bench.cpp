// The converters over documents of the largest size a command loads.
#include <benchmark/benchmark.h>

#include <string>

#include "convert/index.h"
#include "convert/outline.h"
#include "convert/thesaurus_page.h"

namespace tagloom {
namespace {

// Lines at four depths, with escapes and URL tags, up to the document size limit.
std::string Outline() {
    const std::string lines[] = {"Fruit & \"nuts\"\r\n", "\tApples apples.htm\r\n",
                                 "\t\tPears <b>pears.htm</b>\r\n", "   Plums plums.htm\r\n"};
    std::string text;
    // The longest of the four lines has 26 characters, so a margin of 64 keeps the text below the
    // limit; a line added above must fit that margin.
    for (std::size_t i = 0; text.size() + 64 < kMaxDocumentSize; ++i) {
        text += lines[i % 4];
    }
    return text;
}

void BM_Outline(benchmark::State& state) {
    DocumentBuffer document{Outline()};
    for (auto _ : state) {
        // A new sink for each run, so that the growth of the output string is timed too and no run
        // adds to the bytes of the one before.
        StringSink out;
        ConvertIndentedOutline(document, 1, out);
        benchmark::DoNotOptimize(out.Bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * document.Size());
}
BENCHMARK(BM_Outline);

void BM_Index(benchmark::State& state) {
    DocumentBuffer document{Outline()};
    for (auto _ : state) {
        StringSink out;
        ConvertIndex(document, IndexOptions{' ', 1}, out);
        benchmark::DoNotOptimize(out.Bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * document.Size());
}
BENCHMARK(BM_Index);

void BM_ThesaurusPage(benchmark::State& state) {
    std::string text;
    for (int i = 0; text.size() < kMaxDocumentSize; ++i) {
        // Four lines go to a term: i = 4 to 7 give Term1 with SN, RT, SN, RT, so each line comes
        // twice.
        text += "Term" + std::to_string(i / 4) + (i % 2 ? "!RT!Other+Another\r\n" : "!SN!Note\r\n");
    }
    for (auto _ : state) {
        LineReader in(text);
        // Opening the device is timed with the conversion, but no disk is written.
        FileSink out("/dev/null");
        ConvertThesaurus(in, out);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ThesaurusPage);

}  // namespace
}  // namespace tagloom

BENCHMARK_MAIN();
