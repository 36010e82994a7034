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

// Complete lines in random order: the set fills up.
std::string FullLines() {
    const std::vector<std::string> terms = Terms(kListCapacity / 2 + 1);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kListCapacity / 2; ++i) {
        lines.push_back(terms[i] + "!BT!" + terms[i + 1] + "\r\n");
        lines.push_back(terms[i + 1] + "!NT!" + terms[i] + "\r\n");
    }
    std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
    }
    return bytes;
}

void ImportRead(benchmark::State& state) {
    const std::string dump = FullDump();
    for (auto _ : state) {
        ThesaurusModel model(RelationTable::ForImport());
        LineReader reader(dump);
        benchmark::DoNotOptimize(ReadDump(reader, model));
    }
}
BENCHMARK(ImportRead)->Unit(benchmark::kMillisecond);

void ImportWrite(benchmark::State& state) {
    const std::string dump = FullDump();
    ThesaurusModel model(RelationTable::ForImport());
    LineReader reader(dump);
    ReadDump(reader, model);
    for (auto _ : state) {
        StringSink sink;
        benchmark::DoNotOptimize(WriteImportLines(model, sink));
    }
}
BENCHMARK(ImportWrite)->Unit(benchmark::kMillisecond);

void RecipRead(benchmark::State& state) {
    const std::string lines = FullLines();
    for (auto _ : state) {
        ThesaurusModel model(RelationTable::ForRecip());
        LineReader reader(lines);
        benchmark::DoNotOptimize(ReadThesaurusLines(reader, model));
    }
}
BENCHMARK(RecipRead)->Unit(benchmark::kMillisecond);

void RecipWrite(benchmark::State& state) {
    const std::string lines = FullLines();
    ThesaurusModel model(RelationTable::ForRecip());
    LineReader reader(lines);
    ReadThesaurusLines(reader, model);
    for (auto _ : state) {
        StringSink sink;
        benchmark::DoNotOptimize(WriteTriples(model, sink));
    }
}
BENCHMARK(RecipWrite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tagloom

BENCHMARK_MAIN();
