// tagloom's site check over a generated site of 1,000 pages with 100 links each, on one
// thread and on every core, beside the time cat takes to read the same bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "site/check.h"

// POSIX leaves this declaration to the program. It stands outside the namespaces so that it names
// the C library's variable, which BM_Cat hands to cat.
extern char** environ;

namespace tagloom::site {
namespace {

constexpr int kPages = 1000;
constexpr int kLinksPerPage = 100;
// Must divide kLinksPerPage: each section gets 100 / 20 = 5 links, and a remainder would be
// dropped, so that the link count BM_CheckSite expects would no longer hold.
constexpr int kTargetsPerPage = 20;

// A site in a scratch folder, removed at the end.
class Site {
  public:
    Site() {
        std::string dir = (std::filesystem::temp_directory_path() / "tagloom-site-XXXXXX").string();
        // mkdtemp replaces the X's in place, so dir holds the real name only after the call.
        if (::mkdtemp(dir.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root_ = dir;
        std::filesystem::create_directories(root_ / "docs");
        std::filesystem::create_directories(root_ / "img");
        std::ofstream(root_ / "img/logo.png") << "png";
        for (int page = 0; page < kPages; ++page) {
            // The stylesheet and the script are two links beyond kLinksPerPage, which BM_CheckSite
            // adds to its count. No style.css is written, so that link has no file behind it.
            std::string html =
                "<!DOCTYPE html>\n<html lang=en><head><meta charset=utf-8><title>Page " +
                std::to_string(page) +
                "</title>\n<link rel=stylesheet href=/style.css>\n"
                "<script src=https://cdn.example.org/lib.js></script></head>\n<body>\n";
            for (int t = 0; t < kTargetsPerPage; ++t) {
                html += "<h2 id=section-" + std::to_string(t) + ">Section " + std::to_string(t) +
                        "</h2>\n<p>Some running text of the section, with <em>emphasis</em> and "
                        "<code>code</code>, as a documentation page has it.\n";
                for (int l = 0; l < kLinksPerPage / kTargetsPerPage; ++l) {
                    int n = t * (kLinksPerPage / kTargetsPerPage) + l;
                    int other = (page * 7 + n * 13) % kPages;
                    // Of the 100 links of a page, 10 lead outside, 10 to the image, 20 to a page
                    // and 60 to a section of a page. On page 3, n = 25 gives other = (21 + 325) %
                    // 1000 = 346 and section 25 % 21 = 4, so the link is p346.html#section-4.
                    switch (n % 10) {
                        case 0:
                            html += "<a href=\"https://example.org/ref/" + std::to_string(n) +
                                    "\">an outside reference</a>\n";
                            break;
                        case 1:
                            html += "<img src=\"../img/logo.png\" alt=logo>\n";
                            break;
                        case 2:
                        case 3:
                            html += "<a href=\"p" + std::to_string(other) + ".html\">page " +
                                    std::to_string(other) + "</a>\n";
                            break;
                        default:
                            html += "<a href=\"p" + std::to_string(other) + ".html#section-" +
                                    std::to_string(n % (kTargetsPerPage + 1)) + "\">section " +
                                    std::to_string(n) + " of page " + std::to_string(other) +
                                    "</a>\n";
                    }
                }
            }
            html += "</body></html>\n";
            std::string path = (root_ / "docs" / ("p" + std::to_string(page) + ".html")).string();
            // The temporary stream is closed at the end of the statement, so the page is written
            // out before anything reads it.
            std::ofstream(path, std::ios::binary) << html;
            files_.push_back(path);
            bytes_ += html.size();
        }
    }
    ~Site() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string Root() const { return root_.string(); }
    const std::vector<std::string>& Files() const { return files_; }
    std::size_t Bytes() const { return bytes_; }

  private:
    std::filesystem::path root_;
    std::vector<std::string> files_;
    std::size_t bytes_ = 0;
};

// Built by the first benchmark that asks, before its timed loop, and shared by the later ones. It
// lives until the program exits, when its destructor removes the folder.
const Site& TheSite() {
    static Site site;
    return site;
}

// Gives the bytes with error 0, or no bytes and the errno of a failed open. It keeps no state
// between calls, as CheckSite may use it from several threads.
PageBytes ReadWhole(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {std::nullopt, errno};
    }
    std::string bytes;
    char chunk[65536];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {std::move(bytes), 0};
}

void Count(benchmark::State& state, const Site& site) {
    // The invariant rate multiplies the pages by the iterations before dividing by the time: 10
    // runs in 2 seconds give 5,000 pages/s.
    state.counters["pages/s"] =
        benchmark::Counter(kPages, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(site.Bytes()));
}

void BM_CheckSite(benchmark::State& state) {
    const Site& site = TheSite();
    CheckRequest request{
        {site.Root() + "/docs"}, site.Root(), static_cast<unsigned>(state.range(0))};
    std::size_t links = 0;
    for (auto _ : state) {
        CheckResult result = CheckSite(request, ReadWhole);
        links = result.LinksChecked + result.LinksElsewhere;
        benchmark::DoNotOptimize(result.Broken.data());
    }
    // Guards against timing a check that skipped work: 1,000 pages with 100 + 2 links each must
    // give 102,000, local and outside links together. The figure is that of the last iteration.
    if (links != static_cast<std::size_t>(kPages) * (kLinksPerPage + 2)) {
        state.SkipWithError("the site's links were not all read");
    }
    Count(state, site);
}
// hardware_concurrency may return 0 when it cannot tell, hence the lower bound of 1. Real time is
// used because the default CPU time covers just the main thread and would miss the work of the
// others.
BENCHMARK(BM_CheckSite)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// cat reading the same pages, its output thrown away.
void BM_Cat(benchmark::State& state) {
    const Site& site = TheSite();
    // The pointers lead into the strings of the site, which outlive the loop; posix_spawnp needs
    // the closing null pointer.
    std::vector<char*> argv{const_cast<char*>("cat")};
    for (const std::string& file : site.Files()) {
        argv.push_back(const_cast<char*>(file.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        // A status other than 0 covers both an error exit and death by a signal. Starting the
        // process is part of the measured time.
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || status != 0) {
            state.SkipWithError("cat failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    Count(state, site);
}
// The work happens in a child process, whose CPU time the default clock does not count.
BENCHMARK(BM_Cat)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tagloom::site
BENCHMARK_MAIN();
