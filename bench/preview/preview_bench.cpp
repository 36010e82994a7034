// How soon a page that follows its file shows a save: from the end of the write (the
// rename over the old file has returned) to the browser's load event, as the median of
// 50 saves; beside it the same reload asked for directly over the pipe, which is the
// part the browser takes. The difference is the watch and its quiet period.
// Needs the browser (TAGLOOM_TEST_BROWSER, default chromium), run headless.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "preview/preview.h"

namespace tagloom::preview {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSaves = 50;
constexpr int kPatience = 30000;

devtools::BrowserOptions Browser() {
    devtools::BrowserOptions options;
    const char* chosen = std::getenv("TAGLOOM_TEST_BROWSER");
    options.Program = chosen != nullptr ? chosen : "chromium";
    options.Headless = true;
    return options;
}

class Scratch {
  public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "preview-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    const std::string& Dir() const { return dir_; }

  private:
    std::string dir_;
};

// A page of some size with a stylesheet, saved as editors save: a new file renamed over.
void Save(const std::string& path, int number) {
    std::string page =
        "<link rel=stylesheet href=style.css><h1>Save " + std::to_string(number) + "</h1>";
    for (int i = 0; i < 200; ++i) {
        page += "<p>Paragraph " + std::to_string(i) + " of a page written by hand.</p>\n";
    }
    std::string temporary = path + ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        (void)!::write(fd, page.data(), page.size());
        ::close(fd);
    }
    ::rename(temporary.c_str(), path.c_str());
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs one measured save per iteration (`save` gives its milliseconds, or nothing when it
// was not seen) and reports the median, the 90th percentile and the longest.
void Measure(benchmark::State& state, const std::function<std::optional<double>(int)>& save) {
    std::vector<double> ms;
    int number = 0;
    for (auto _ : state) {
        std::optional<double> elapsed = save(++number);
        if (!elapsed) {
            state.SkipWithError("a save was not shown");
            return;
        }
        ms.push_back(*elapsed);
        state.SetIterationTime(*elapsed / 1000);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["max_ms"] = ms.back();
}

void BM_SaveToLoad(benchmark::State& state) {
    Scratch scratch;
    std::string page = scratch.Dir() + "/page.htm";
    Save(page, 0);
    std::FILE* css = std::fopen((scratch.Dir() + "/style.css").c_str(), "w");
    if (css != nullptr) {
        std::fputs("p { margin: 0 }", css);
        std::fclose(css);
    }
    std::string error;
    std::unique_ptr<Preview> shown = Preview::Start(Browser(), {page}, error);
    bool ready = false;
    int reloads = 0;
    if (shown) {
        shown->OnShown = [&](const std::string&) { ready = true; };
        shown->OnReloaded = [&](const std::string&, const std::vector<std::string>&) { ++reloads; };
    }
    if (!shown || !shown->PumpUntil([&] { return ready; }, kPatience)) {
        state.SkipWithError(("cannot show the page in the browser: " + error).c_str());
        return;
    }
    Measure(state, [&](int number) -> std::optional<double> {
        int before = reloads;
        Save(page, number);
        Clock::time_point written = Clock::now();
        if (!shown->PumpUntil([&] { return reloads > before; }, kPatience)) {
            return std::nullopt;
        }
        return Since(written);
    });
}
BENCHMARK(BM_SaveToLoad)->Iterations(kSaves)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReloadOverThePipe(benchmark::State& state) {
    Scratch scratch;
    std::string page = scratch.Dir() + "/page.htm";
    Save(page, 0);
    std::string error;
    std::unique_ptr<devtools::DevToolsClient> client =
        devtools::DevToolsClient::Start(Browser(), error);
    int loads = 0;
    if (client) {
        client->OnLoaded = [&](devtools::TabId) { ++loads; };
        client->Navigate(page);
    }
    if (!client || !client->PumpUntil([&] { return loads > 0; }, kPatience)) {
        state.SkipWithError(("cannot show the page in the browser: " + error).c_str());
        return;
    }
    Measure(state, [&](int number) -> std::optional<double> {
        int before = loads;
        Save(page, number);
        Clock::time_point asked = Clock::now();
        client->Reload();
        if (!client->PumpUntil([&] { return loads > before; }, kPatience)) {
            return std::nullopt;
        }
        return Since(asked);
    });
}
BENCHMARK(BM_ReloadOverThePipe)->Iterations(kSaves)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tagloom::preview

BENCHMARK_MAIN();
