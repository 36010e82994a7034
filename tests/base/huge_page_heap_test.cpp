// The console programs' heap: blocks from one region in huge pages, then from malloc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool Aligned(const void* block) {
    return reinterpret_cast<std::uintptr_t>(block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0;
}

TEST(HugePageHeap, ServesPastItsRegion) {
    // Twice the region in blocks of odd sizes, and one block larger than the region: every one
    // aligned, writable and apart from the others.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::size_t total = 0; total < (std::size_t{8} << 20); total += 65'537) {
        blocks.push_back(std::make_unique<char[]>(65'537));
        ASSERT_TRUE(Aligned(blocks.back().get()));
        std::memset(blocks.back().get(), static_cast<int>(blocks.size()), 65'537);
    }
    blocks.push_back(std::make_unique<char[]>(std::size_t{6} << 20));
    std::memset(blocks.back().get(), 0xA5, std::size_t{6} << 20);
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i][0], static_cast<char>(i + 1));
        EXPECT_EQ(blocks[i][65'536], static_cast<char>(i + 1));
    }
    char* small = new (std::nothrow) char[3];
    EXPECT_TRUE(Aligned(small));
    delete[] small;
}

TEST(HugePageHeap, ThreadsGetBlocksApart) {
    // Each thread fills its blocks with its own number; a block cut twice would show another.
    constexpr int kThreads = 8;
    constexpr int kBlocks = 2000;
    std::vector<std::vector<std::unique_ptr<std::uint32_t[]>>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kBlocks; ++i) {
                taken[t].push_back(std::make_unique<std::uint32_t[]>(16));
                std::fill_n(taken[t].back().get(), 16, static_cast<std::uint32_t>(t));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        for (const auto& block : taken[t]) {
            ASSERT_TRUE(std::all_of(block.get(), block.get() + 16, [t](std::uint32_t value) {
                return value == static_cast<std::uint32_t>(t);
            }));
        }
    }
}

// The kB of huge pages behind the mapping that holds `block`.
long HugeKbBehind(const void* block) {
    std::ifstream maps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
        } else if (inside && line.starts_with("AnonHugePages:")) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

TEST(HugePageHeap, ItsRegionIsBackedByHugePagesWhereTheSystemOffersThem) {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes((std::istreambuf_iterator<char>(setting)), {});
    if (modes.find("[never]") != std::string::npos || modes.empty()) {
        GTEST_SKIP() << "this system has no transparent huge pages";
    }
    auto block = std::make_unique<char[]>(4096);
    std::memset(block.get(), 1, 4096);
    EXPECT_GE(HugeKbBehind(block.get()), 2048);
}

}  // namespace
