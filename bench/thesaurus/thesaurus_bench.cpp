// The passes of both programs over inputs that fill the lists to capacity, in memory.
// compare.py beside this file times the whole programs against sort -u.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "thesaurus/import.h"
#include "thesaurus/recip.h"

namespace tagloom {
namespace {

std::vector<std::string> Terms(std::size_t count) {
    const char* words[] = {"apple", "pear", "plum", "fig", "quince", "grape", "lime", "melon"};
    std::mt19937 random(1996);
    std::vector<std::string> terms;
    for (std::size_t i = 0; i < count; ++i) {
        std::string term = words[random() % 8];
        term[0] = static_cast<char>(term[0] - 'a' + 'A');
        terms.push_back(term + " " + words[random() % 8] + " " + std::to_string(10000 + i));
    }
    std::shuffle(terms.begin(), terms.end(), random);
    return terms;
}

// Distinct LINK blocks over as many distinct terms: the store and the set fill up.
std::string FullDump() {
    const std::vector<std::string> terms = Terms(kListCapacity);
    const char* codes[] = {"BT", "NT", "RT", "USE", "UF"};
    std::string dump;
    for (std::size_t i = 0; i < kListCapacity; ++i) {
        dump += "LINK\r\n" + terms[i] + "\r\n" + codes[i % 5] + "\r\n" +
                terms[(i * 7919 + 1) % kListCapacity] + "\r\n";
    }
    return dump;
}

// Complete lines, in random order or sorted as the programs write them: the set fills up.
std::string FullLines(bool shuffled) {
    const std::vector<std::string> terms = Terms(kListCapacity / 2 + 1);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kListCapacity / 2; ++i) {
        lines.push_back(terms[i] + "!BT!" + terms[i + 1] + "\r\n");
        lines.push_back(terms[i + 1] + "!NT!" + terms[i] + "\r\n");
    }
    if (shuffled) {
        std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
    } else {
        std::sort(lines.begin(), lines.end());
    }
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
    }
    return bytes;
}

using ReadingPass = RunError (*)(LineReader&, ThesaurusModel&);
using WritingPass = RunError (*)(const ThesaurusModel&, Sink&);

void Reading(benchmark::State& state, RelationTable (*relations)(), ReadingPass read,
             const std::string& input) {
    for (auto _ : state) {
        ThesaurusModel model(relations());
        LineReader reader(input);
        benchmark::DoNotOptimize(read(reader, model));
    }
}

// Writes a model whose order is settled already.
void Writing(benchmark::State& state, RelationTable (*relations)(), ReadingPass read,
             WritingPass write, const std::string& input) {
    ThesaurusModel model(relations());
    LineReader reader(input);
    read(reader, model);
    for (auto _ : state) {
        StringSink sink;
        benchmark::DoNotOptimize(write(model, sink));
    }
}

// Reads into a new model and writes it, as a run of a program does: the order is settled in
// between.
void Whole(benchmark::State& state, RelationTable (*relations)(), ReadingPass read,
           WritingPass write, const std::string& input) {
    for (auto _ : state) {
        ThesaurusModel model(relations());
        LineReader reader(input);
        benchmark::DoNotOptimize(read(reader, model));
        StringSink sink;
        benchmark::DoNotOptimize(write(model, sink));
    }
}

BENCHMARK_CAPTURE(Reading, Import, RelationTable::ForImport, ReadDump, FullDump())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Writing, Import, RelationTable::ForImport, ReadDump, WriteImportLines, FullDump())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Whole, Import, RelationTable::ForImport, ReadDump, WriteImportLines, FullDump())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reading, Recip, RelationTable::ForRecip, ReadThesaurusLines, FullLines(true))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Writing, Recip, RelationTable::ForRecip, ReadThesaurusLines, WriteTriples,
                  FullLines(true))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Whole, Recip, RelationTable::ForRecip, ReadThesaurusLines, WriteTriples,
                  FullLines(true))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Whole, RecipSorted, RelationTable::ForRecip, ReadThesaurusLines, WriteTriples,
                  FullLines(false))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tagloom

BENCHMARK_MAIN();
