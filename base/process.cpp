#include "base/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <new>

#include "base/replace_file.h"

namespace tagloom {

namespace {

extern "C" void EndBySignal(int signal) {
    RemoveScratchFiles();
    // The handler was reset when it ran: the signal now ends the program as it would have.
    ::raise(signal);
}

}  // namespace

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
