#pragma once
// A real browser driven over its DevTools pipe, for a message loop: the
// loop watches Descriptors() and calls Pump() when one is ready; Pump reads what the
// browser wrote, runs the callbacks of the replies and events, writes what is waiting and
// notices the browser's end. Nothing here waits for the browser, except PumpUntil, which
// tests use.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/browser_process.h"
#include "devtools/session.h"

namespace tagloom::devtools {

// Calls `step` with how long it may wait (a short slice) until `done` holds or the time is
// up; says whether it holds. The loops of tests and benchmarks.
bool PumpUntil(const std::function<bool()>& done, int milliseconds,
               const std::function<void(int slice)>& step);

class DevToolsClient {
  public:
    static std::unique_ptr<DevToolsClient> Start(const BrowserOptions& options, std::string& error);
    // A browser still running is closed (see ~BrowserProcess).
    ~DevToolsClient() = default;
    DevToolsClient(const DevToolsClient&) = delete;
    DevToolsClient& operator=(const DevToolsClient&) = delete;

    struct Watch {
        int Fd = -1;
        bool ForWriting = false;  // wait until it takes bytes, else until it has some
    };
    // What the loop should wait on now; it changes after every Pump and operation.
    std::vector<Watch> Descriptors() const;
    // True when the system gives no descriptor for the browser's end: the loop then also
    // calls Pump from a timer.
    bool NeedsTimer() const;
    void Pump();

    bool Running() const { return !ended_; }
    // Called once, from Pump, when the browser has ended (closed by us or by the user, or
    // killed). It must not destroy the client.
    std::function<void()> OnEnded;
    // Called from Pump whenever the page's address changes. It must not destroy the client.
    std::function<void()> OnUrlChanged;

    // Called from Pump when a tab's page has loaded, and when the person closed a tab.
    std::function<void(TabId)> OnLoaded;
    std::function<void(TabId)> OnTabClosed;

    // The operations of the viewer and on tabs (devtools/session.h).
    bool PageAttached() const { return session_.PageAttached(); }
    const std::string& CurrentUrl() const { return session_.CurrentUrl(); }
    bool Loading() const { return session_.Loading(); }
    void Navigate(std::string_view address, BrowserCallback done = {}) {
        Navigate(kFirstTab, address, std::move(done));
    }
    void Navigate(TabId tab, std::string_view address, BrowserCallback done = {});
    void Reload(BrowserCallback done = {}) { Reload(kFirstTab, std::move(done)); }
    void Reload(TabId tab, BrowserCallback done = {});
    TabId OpenTab(std::string_view address, BrowserCallback done = {});
    bool TabAttached(TabId tab) const { return session_.TabAttached(tab); }
    bool TabClosed(TabId tab) const { return session_.TabClosed(tab); }
    const std::string& Url(TabId tab) const { return session_.Url(tab); }
    bool Loading(TabId tab) const { return session_.Loading(tab); }
    void Evaluate(TabId tab, std::string_view expression, BrowserCallback done);
    void FetchSource(BrowserCallback done);
    void BringToFront(BrowserCallback done = {});
    void Close(BrowserCallback done = {});

    // Pumps until `done` holds or the time is up; says whether it holds. For tests.
    bool PumpUntil(const std::function<bool()>& done, int milliseconds);

    const BrowserProcess& Process() const { return *process_; }

  private:
    DevToolsClient() = default;
    void Flush();
    void NoticeEnd();

    std::unique_ptr<BrowserProcess> process_;
    DevToolsSession session_;
    bool ended_ = false;
};

}  // namespace tagloom::devtools
