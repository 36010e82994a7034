// Times reading a full anchor list (16,380 records "terms.htm#word","word", about 524 KB)
// from memory, sorting it and writing it, and the window's round of clearing and reading
// the list again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "anchors/anchor_list.h"
#include "anchors/exchange.h"
#include "base/byte_source.h"
#include "base/sink.h"

namespace tagloom {
namespace {

// Distinct words of 3 to 12 small letters in no order, one record each; with a
// prefix, every text begins with the same words, as the headings of one document may.
std::string ListText(const std::string& prefix) {
    std::mt19937 rng(1996);
    std::set<std::string> found;
    while (found.size() < AnchorList::kMaxCount) {
        std::string word(3 + rng() % 10, 'a');
        for (char& c : word) {
            c = static_cast<char>('a' + rng() % 26);
        }
        found.insert(word);
    }
    std::vector<std::string> words(found.begin(), found.end());
    std::shuffle(words.begin(), words.end(), rng);
    std::string all;
    for (const std::string& word : words) {
        all += "\"terms.htm#" + word + "\",\"" + prefix + word + "\"\r\n";
    }
    return all;
}

const std::string& FullListText() {
    static const std::string text = ListText("");
    return text;
}

const std::string& SharedPrefixText() {
    static const std::string text = ListText("Chapter twelve, ");
    return text;
}

void Load(AnchorList& list, const std::string& text = FullListText()) {
    MemorySource source(text);
    ParseAnchorText(source, list);
}

void LoadFullList(benchmark::State& state) {
    for (auto _ : state) {
        AnchorList list;
        Load(list);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(LoadFullList)->Unit(benchmark::kMillisecond);

// The window reads into the list it has: cleared, or sorted with everything repeated.
void ReloadFullList(benchmark::State& state) {
    AnchorList list;
    Load(list);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            list.Clear();
        }
        Load(list);
        list.SortUnique();
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(ReloadFullList)->Arg(0)->Arg(1)->ArgNames({"kept"})->Unit(benchmark::kMillisecond);

void SortFullList(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        AnchorList list;
        Load(list, state.range(0) == 0 ? FullListText() : SharedPrefixText());
        state.ResumeTiming();
        list.SortUnique();
        benchmark::DoNotOptimize(list.Count());
        state.PauseTiming();
        list.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(SortFullList)->Arg(0)->Arg(1)->ArgNames({"shared"})->Unit(benchmark::kMillisecond);

void WriteFullList(benchmark::State& state) {
    AnchorList list;
    Load(list);
    StringSink sink;
    sink.Bytes.reserve(FullListText().size());
    for (auto _ : state) {
        sink.Bytes.clear();
        WriteAnchorText(list, sink);
        benchmark::DoNotOptimize(sink.Bytes.data());
    }
}
BENCHMARK(WriteFullList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tagloom

BENCHMARK_MAIN();
