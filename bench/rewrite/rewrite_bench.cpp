// Times the indexed scans against the plain loops on the largest inputs a command meets:
// a full anchor list (16,380 anchors) and a document of 65,527 bytes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "base/sink.h"
#include "rewrite/auto_link.h"
#include "rewrite/placement_scan.h"
#include "tests/rewrite/reference.h"

namespace tagloom {
namespace {

// Output is thrown away so that only the scan is timed. Every run counts what it found
// (hits or links) under one name, as the CSV output of compare wants.
class NullSink : public Sink {
  public:
    bool Write(std::string_view bytes) override {
        size += bytes.size();
        return true;
    }
    std::size_t size = 0;
};

struct Inputs {
    AnchorList anchors;
    DocumentBuffer text;      // paragraphs, links, named anchors
    DocumentBuffer headings;  // a page of nothing but headings: the most a page can hold

    Inputs() {
        std::mt19937 rng(1996);
        auto below = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
        };
        std::vector<std::string> words;
        for (int i = 0; i < 4000; ++i) {
            std::string w;
            std::size_t length = 3 + below(9);
            for (std::size_t j = 0; j < length; ++j) {
                w.push_back(static_cast<char>((j == 0 && below(4) == 0 ? 'A' : 'a') + below(26)));
            }
            words.push_back(w);
        }
        auto phrase = [&] {
            std::string p = words[below(words.size())];
            for (std::size_t n = below(3); n > 0; --n) {
                p += " " + words[below(words.size())];
            }
            return p;
        };
        while (!anchors.Full()) {
            std::string text = phrase();
            anchors.Append(Anchor{"terms.htm#" + text, text});
        }
        auto fill = [&](std::string& doc, auto&& piece) {
            while (doc.size() < kMaxDocumentSize) {
                doc += piece();
            }
            doc.resize(kMaxDocumentSize);
        };
        std::string body;
        fill(body, [&]() -> std::string {
            switch (below(12)) {
                case 0:
                    return "<P>";
                case 1:
                    return "</P>\r\n";
                case 2:
                    return "<A HREF=\"x.htm\">" + phrase() + "</A> ";
                case 3:
                    return "<A NAME=\"" + words[below(words.size())] + "\">" + phrase() + "</A> ";
                case 4:
                    return "<B>" + phrase() + "</B> ";
                default:
                    return phrase() + (below(5) == 0 ? ", " : " ");
            }
        });
        text.Bytes = body;
        std::string page;
        fill(page, [&]() -> std::string {
            // Most headings name anchors of the list; the rest find it full.
            std::string heading =
                below(4) == 0 ? phrase() : std::string(anchors.At(below(anchors.Count())).Text());
            return "<H2>" + heading + "</H2>\r\n";
        });
        headings.Bytes = page;
    }
};

const Inputs& Max() {
    static const Inputs inputs;
    return inputs;
}

void AnchorTexts(benchmark::State& state) {
    const Inputs& in = Max();
    for (auto _ : state) {
        HitList hits;
        ScanAnchorTexts(in.text, in.anchors, hits);
        benchmark::DoNotOptimize(hits.data());
        state.counters["found"] = static_cast<double>(hits.size());
    }
}

void AnchorTextsPlain(benchmark::State& state) {
    const Inputs& in = Max();
    for (auto _ : state) {
        HitList hits;
        reference::ScanAnchorTexts(in.text, in.anchors, hits);
        benchmark::DoNotOptimize(hits.data());
        state.counters["found"] = static_cast<double>(hits.size());
    }
}

// The list is full, so the heading scan appends nothing and every run sees the same list.
void Headings(benchmark::State& state) {
    Inputs& in = const_cast<Inputs&>(Max());
    for (auto _ : state) {
        HitList hits;
        ScanHeadings(in.headings, "page.htm#", in.anchors, hits);
        benchmark::DoNotOptimize(hits.data());
        state.counters["found"] = static_cast<double>(hits.size());
    }
}

void HeadingsPlain(benchmark::State& state) {
    Inputs& in = const_cast<Inputs&>(Max());
    for (auto _ : state) {
        HitList hits;
        reference::ScanHeadings(in.headings, "page.htm#", in.anchors, hits);
        benchmark::DoNotOptimize(hits.data());
        state.counters["found"] = static_cast<double>(hits.size());
    }
}

void Links(benchmark::State& state) {
    const Inputs& in = Max();
    for (auto _ : state) {
        NullSink out;
        std::uint64_t links = AutoLink(in.text, in.anchors, "page.htm#", "*", out);
        benchmark::DoNotOptimize(out.size);
        state.counters["found"] = static_cast<double>(links);
    }
}

void LinksPlain(benchmark::State& state) {
    const Inputs& in = Max();
    for (auto _ : state) {
        std::string out;
        std::uint64_t links = reference::AutoLink(in.text, in.anchors, "page.htm#", "*", out);
        benchmark::DoNotOptimize(out.data());
        state.counters["found"] = static_cast<double>(links);
    }
}

// The shipped anchor-text scan at its worst: every position walks 254 bytes of a text that
// never completes. The page ends in each text's last four bytes, so that no text can be
// ruled out before the walk.
void AnchorTextsWorstCase(benchmark::State& state) {
    AnchorList anchors;
    for (std::size_t i = 0; !anchors.Full(); ++i) {
        anchors.Append(
            Anchor{"t", std::string(254 - i % 200, 'a') + static_cast<char>('b' + i % 20)});
    }
    std::string page;
    for (char last = 'b'; last < 'b' + 20; ++last) {
        page += std::string("aaa") + last;
    }
    DocumentBuffer doc{std::string(kMaxDocumentSize - page.size(), 'a') + page};
    for (auto _ : state) {
        HitList hits;
        ScanAnchorTexts(doc, anchors, hits);
        benchmark::DoNotOptimize(hits.data());
        state.counters["found"] = static_cast<double>(hits.size());
    }
}

BENCHMARK(AnchorTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(AnchorTextsPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Headings)->Unit(benchmark::kMillisecond);
BENCHMARK(HeadingsPlain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Links)->Unit(benchmark::kMillisecond);
BENCHMARK(LinksPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AnchorTextsWorstCase)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tagloom

BENCHMARK_MAIN();
