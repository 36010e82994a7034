// The heap of the console programs. They run for a few milliseconds and touch a megabyte or
// two of memory; taken a 4 KB page at a time, that memory costs a page fault for every page,
// and together those faults cost as much as the program's own work. So `operator new` serves
// from one region that the kernel is asked to back by 2 MB pages where it has them: a handful
// of faults for the whole run.
//
// The region is cut in the order of the requests, by any thread, and what is given back stays
// cut. That fits these programs, which reserve what they need once and keep it to the end.
// What the region cannot hold, and everything once it is used up, comes from malloc, so at
// most the region itself is ever held without use. Linked only into the console programs,
// never into a library: sanitizer builds keep their own allocator.

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

class Region {
public:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kSize = 2 * kHugePage;

    Region() {
        // Room for the region at a huge page boundary; what lies outside it goes back.
        void* mapped = ::mmap(nullptr, kSize + kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) {
            return;  // everything from malloc
        }
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > start) {
            ::munmap(mapped, aligned - start);
        }
        // The boundary lies less than a huge page past the start: some room is always left.
        ::munmap(reinterpret_cast<void*>(aligned + kSize), start + kHugePage - aligned);
        base_ = reinterpret_cast<char*>(aligned);
        // Without huge pages (switched off, or none free) the region still serves, by small pages.
        (void)::madvise(base_, kSize, MADV_HUGEPAGE);
    }

    void* Take(std::size_t size) {
        // The alignment operator new promises.
        constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
        if (base_ == nullptr || size > kSize) {
            return nullptr;
        }
        const std::size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
        std::size_t used = used_.load(std::memory_order_relaxed);
        do {
            if (rounded > kSize - used) {
                return nullptr;
            }
        } while (!used_.compare_exchange_weak(used, used + rounded, std::memory_order_relaxed));
        return base_ + used;
    }

    bool Holds(const void* block) const {
        const char* const at = static_cast<const char*>(block);
        return base_ != nullptr && at >= base_ && at < base_ + kSize;
    }

private:
    char* base_ = nullptr;
    std::atomic<std::size_t> used_{0};
};

// Made on the first request, which may come before any other static object is made.
Region& TheRegion() {
    static Region region;
    return region;
}

// A block from the region, or from malloc once it cannot serve; nullptr when neither can.
void* AllocateOrNull(std::size_t size) noexcept {
    if (void* block = TheRegion().Take(size)) {
        return block;
    }
    return std::malloc(size != 0 ? size : 1);
}

void* Allocate(std::size_t size) {
    if (void* block = AllocateOrNull(size)) {
        return block;
    }
    throw std::bad_alloc();
}

void Release(void* block) noexcept {
    if (block != nullptr && !TheRegion().Holds(block)) {
        std::free(block);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}

void operator delete(void* block) noexcept {
    Release(block);
}

void operator delete[](void* block) noexcept {
    Release(block);
}

void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    Release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
