/*
 * Joins a browser process to a DevTools session so that an event loop can drive both. Bytes read
 * from the process go into the session, which runs callbacks and queues commands; Flush then
 * writes the queue back to the process. Each operation follows the same pattern: hand it to the
 * session, then flush. Once the process is seen to have ended, the session fails whatever is still
 * pending and the client stays inert.
 */
#include "devtools/client.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace tagloom::devtools {

namespace {

// Reading stops after this much in one Pump, so a flood from the browser cannot hold the
// loop; the descriptor stays ready and the loop comes back.
constexpr int kReadsPerPump = 16;
constexpr std::size_t kReadSize = 64 * 1024;

}  // namespace

std::unique_ptr<DevToolsClient> DevToolsClient::Start(const BrowserOptions& options,
                                                      std::string& error) {
    std::unique_ptr<BrowserProcess> process = BrowserProcess::Start(options, error);
    if (!process) {
        return nullptr;
    }
    std::unique_ptr<DevToolsClient> client(new DevToolsClient());
    client->process_ = std::move(process);
    DevToolsClient* self = client.get();
    // The public callback is looked up when the event comes, so the owner may set it after Start
    // has returned. The raw pointer holds because the client sits on the heap and owns the session
    // that keeps these lambdas.
    client->session_.OnUrlChanged = [self] {
        if (self->OnUrlChanged) {
            self->OnUrlChanged();
        }
    };
    client->session_.OnLoaded = [self](TabId tab) {
        if (self->OnLoaded) {
            self->OnLoaded(tab);
        }
    };
    client->session_.OnTabClosed = [self](TabId tab) {
        if (self->OnTabClosed) {
            self->OnTabClosed(tab);
        }
    };
    // The session's constructor has already queued its discovery commands; without this write they
    // would wait for the first Pump.
    client->Flush();
    return client;
}

std::vector<DevToolsClient::Watch> DevToolsClient::Descriptors() const {
    std::vector<Watch> watches;
    if (ended_) {
        return watches;
    }
    if (process_->ReadDescriptor() >= 0) {
        watches.push_back({process_->ReadDescriptor(), false});
    }
    // Watched only while bytes are waiting: a pipe with room is ready at once, and the loop would
    // spin.
    if (process_->WriteDescriptor() >= 0 && session_.HasOutgoing()) {
        watches.push_back({process_->WriteDescriptor(), true});
    }
    if (process_->ExitDescriptor() >= 0) {
        watches.push_back({process_->ExitDescriptor(), false});
    }
    return watches;
}

bool DevToolsClient::NeedsTimer() const {
    return !ended_ && process_->ExitDescriptor() < 0;
}

void DevToolsClient::Pump() {
    if (ended_) {
        return;
    }
    std::string buffer(kReadSize, '\0');
    for (int i = 0; i < kReadsPerPump; ++i) {
        long n = process_->Read(buffer.data(), buffer.size());
        if (n <= 0) {
            break;
        }
        session_.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    // Handlers run by Feed may have queued further commands. The end is looked for last, so
    // replies read in this round reach their callbacks before the rest are failed.
    Flush();
    NoticeEnd();
}

void DevToolsClient::Flush() {
    std::string& outgoing = session_.Outgoing();
    while (!outgoing.empty()) {
        long n = process_->Write(outgoing);
        // A full pipe leaves the remainder queued. With 10 bytes waiting and 6 taken, 4 stay for
        // the next Flush.
        if (n <= 0) {
            break;
        }
        outgoing.erase(0, static_cast<std::size_t>(n));
    }
}

void DevToolsClient::NoticeEnd() {
    if (ended_ || !process_->CheckEnded()) {
        return;
    }
    ended_ = true;
    session_.BrowserEnded();
    if (OnEnded) {
        OnEnded();
    }
}

// With the browser ended or the tab closed, `done` runs before this returns.
void DevToolsClient::Navigate(TabId tab, std::string_view address, BrowserCallback done) {
    session_.Navigate(tab, address, std::move(done));
    Flush();
}

void DevToolsClient::Reload(TabId tab, BrowserCallback done) {
    session_.Reload(tab, std::move(done));
    Flush();
}

TabId DevToolsClient::OpenTab(std::string_view address, BrowserCallback done) {
    TabId tab = session_.OpenTab(address, std::move(done));
    Flush();
    return tab;
}

void DevToolsClient::Evaluate(TabId tab, std::string_view expression, BrowserCallback done) {
    session_.Evaluate(tab, expression, std::move(done));
    Flush();
}

void DevToolsClient::FetchSource(BrowserCallback done) {
    session_.FetchSource(std::move(done));
    Flush();
}

void DevToolsClient::BringToFront(BrowserCallback done) {
    session_.BringToFront(std::move(done));
    Flush();
}

void DevToolsClient::Close(BrowserCallback done) {
    session_.CloseBrowser(std::move(done));
    Flush();
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds,
               const std::function<void(int slice)>& step) {
    using Clock = std::chrono::steady_clock;
    // A span of 120 ms gives steps of at most 50, 50 and 20 ms when each uses its whole slice. A
    // condition that already holds succeeds even with no time left.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Short slices: without an end descriptor the end is seen only by looking.
        step(static_cast<int>(std::min<long long>(left.count(), 50)));
    }
    return true;
}

bool DevToolsClient::PumpUntil(const std::function<bool()>& done, int milliseconds) {
    return devtools::PumpUntil(done, milliseconds, [this](int slice) {
        std::vector<pollfd> fds;
        // Collected anew for each slice, as Pump changes what is worth waiting for. After the end
        // the list is empty and poll merely sleeps.
        for (const Watch& watch : Descriptors()) {
            fds.push_back({watch.Fd, static_cast<short>(watch.ForWriting ? POLLOUT : POLLIN), 0});
        }
        ::poll(fds.data(), fds.size(), slice);
        Pump();
    });
}

}  // namespace tagloom::devtools
