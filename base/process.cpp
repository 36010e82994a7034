#include "base/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "base/replace_file.h"

namespace tagloom {

namespace {

extern "C" void EndBySignal(int signal) {
    RemoveScratchFiles();
    // The handler was reset when it ran: the signal now ends the program as it would have.
    ::raise(signal);
}

// Blocks held to the end of the program, where the compiler must keep them so that the
// allocations are made.
void* volatile heldBlocks[2];

}  // namespace

// The programs take a megabyte or two of fresh memory and keep it to the end. In pages of
// 4 KB, each costs the kernel a fault, a page to clear and later to free; in a huge page of
// 2 MB that is one fault. So the heap is made to grow at once, and not to give memory back,
// every allocation is taken from it, and from a boundary of 2 MB on it is in huge pages,
// where the allocations start. Where any of that is not so (another allocator, a limit on
// the address space), the memory comes in small pages as before.
void TakeHeapInHugePages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(M_MMAP_THRESHOLD)
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    constexpr std::size_t kHeap = 3 * kHugePage;
    if (mallopt(M_MMAP_THRESHOLD, 32 << 20) == 0 || mallopt(M_TRIM_THRESHOLD, 1 << 30) == 0) {
        return;
    }
    // Where the next allocation goes, about: the free end of the heap.
    heldBlocks[0] = std::malloc(1);
    char* const next = static_cast<char*>(heldBlocks[0]);
    void* volatile grown = std::malloc(kHeap);
    char* const end = static_cast<char*>(sbrk(0));
    std::free(grown);
    if (next == nullptr || grown == nullptr || end < next + kHeap) {
        return;  // not from this heap
    }
    char* const boundary = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(next) + kHugePage - 1) & ~(kHugePage - 1));
    if (boundary - next < 256 ||
        madvise(boundary, static_cast<std::size_t>(end - boundary), MADV_HUGEPAGE) != 0) {
        return;
    }
    // Held to the end: it takes the small pages before the boundary.
    heldBlocks[1] = std::malloc(static_cast<std::size_t>(boundary - next) - 128);
#endif
}

void PrepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0) {
            int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                ::dup2(null, fd);
                ::close(null);
            }
        }
    }
    ::signal(SIGXFSZ, SIG_IGN);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) {
            continue;  // nohup and the like keep their say
        }
        struct sigaction ending {};
        ending.sa_handler = EndBySignal;
        ending.sa_flags = SA_RESETHAND;
        sigemptyset(&ending.sa_mask);
        ::sigaction(signal, &ending, nullptr);
    }
}

int RunGuarded(const std::function<int()>& body, const std::function<int()>& outOfMemory) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        RemoveScratchFiles();
        return outOfMemory();
    }
}

}  // namespace tagloom
