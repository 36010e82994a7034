#pragma once
// The DevTools conversation with one browser, without any I/O: bytes the browser wrote go
// in through Feed, the commands for it collect in Outgoing. It finds the browser's page
// target, attaches to it and keeps the page's address up to date from the browser's
// events; the operations of the viewer are commands on that page, and further tabs can be
// opened and driven the same way. Replies arrive later: each operation reports through
// its callback, never by waiting.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/message.h"

namespace tagloom::devtools {

struct BrowserResult {
    bool Ok = false;
    std::string Error;  // why it failed, in the browser's words or ours
    std::string Text;   // FetchSource: the page source; Evaluate: the value
};
using BrowserCallback = std::function<void(const BrowserResult&)>;

// A tab of the browser as the session knows it. The first is the page the browser opens
// on its own; further ones are those OpenTab asks for.
using TabId = int;
inline constexpr TabId kFirstTab = 0;

class DevToolsSession {
  public:
    DevToolsSession();
    // Its callbacks hold on to it: it stays where it was made.
    DevToolsSession(const DevToolsSession&) = delete;
    DevToolsSession& operator=(const DevToolsSession&) = delete;

    // Bytes the browser wrote.
    void Feed(std::string_view bytes);
    // Bytes for the browser, in order; the writer erases what it has written.
    std::string& Outgoing() { return outgoing_; }
    bool HasOutgoing() const { return !outgoing_.empty(); }
    // The browser is gone: every operation still waiting fails.
    void BrowserEnded();

    // The first tab. Should its page go, the session takes the browser's next page.
    bool PageAttached() const { return TabAttached(kFirstTab); }
    // The address the page shows, as the browser spells it; "" before the page is known.
    const std::string& CurrentUrl() const { return Url(kFirstTab); }
    // From a navigation or reload we asked for until the page has stopped loading.
    bool Loading() const { return Loading(kFirstTab); }
    std::size_t MalformedMessages() const { return malformed_; }

    // Opens another tab on the address (as Navigate takes it). Its id is usable at once:
    // operations on it wait until it is there. `done` tells whether it was made.
    TabId OpenTab(std::string_view address, BrowserCallback done = {});
    bool TabAttached(TabId tab) const;
    // Closed by the person, or the browser has ended; a first tab is never closed.
    bool TabClosed(TabId tab) const;
    const std::string& Url(TabId tab) const;
    bool Loading(TabId tab) const;

    // Operations on a tab (the first when none is named); asked before the tab is
    // attached they wait for it. Navigate takes an address as PageAddressToUrl does
    // (devtools/page_address.h).
    void Navigate(std::string_view address, BrowserCallback done = {}) {
        Navigate(kFirstTab, address, std::move(done));
    }
    void Navigate(TabId tab, std::string_view address, BrowserCallback done = {});
    // Loads the page again as the browser's own reload does, scroll position kept.
    void Reload(BrowserCallback done = {}) { Reload(kFirstTab, std::move(done)); }
    void Reload(TabId tab, BrowserCallback done = {});
    // The main frame's resource as the browser received it: its bytes, not the document.
    // Text the browser decoded is encoded again in the page's character set; only a
    // byte-order mark at the start, which the browser drops, cannot come back.
    void FetchSource(BrowserCallback done);
    // Runs a script expression in the tab's page; the value comes back as Text, a string
    // as it is and anything else as JSON.
    void Evaluate(TabId tab, std::string_view expression, BrowserCallback done);
    void BringToFront(BrowserCallback done = {});
    // Asks the browser to close; its process then ends.
    void CloseBrowser(BrowserCallback done = {});

    // Called whenever the first tab's CurrentUrl changes. It must not destroy the session.
    std::function<void()> OnUrlChanged;
    // Called when a tab's page has loaded, with what it links (its load event).
    std::function<void(TabId)> OnLoaded;
    // Called when the person closed a tab.
    std::function<void(TabId)> OnTabClosed;

  private:
    using ReplyHandler = std::function<void(const DevToolsMessage&)>;
    struct InFlight {
        std::string SessionId;
        ReplyHandler Handler;
    };
    struct PageCall {
        std::string Method;
        Json Params;
        ReplyHandler Handler;
    };
    struct Tab {
        std::string TargetId;   // the page it is attached to, or attaching to
        std::string SessionId;  // its session once attached
        bool Enabled = false;
        bool Closed = false;
        std::string MainFrameId;
        std::string Url;
        bool Loading = false;
        std::deque<PageCall> Waiting;
    };

    void Call(std::string_view method, Json params, std::string_view sessionId,
              ReplyHandler handler);
    void CallOnPage(TabId tab, std::string method, Json params, ReplyHandler handler);
    void Dispatch(DevToolsMessage message);
    void HandleEvent(const DevToolsMessage& event);
    void NoteTarget(const Json& info);
    void ForgetTarget(const std::string& targetId);
    bool Claimed(const std::string& targetId) const;
    void AttachToNextPage();
    void Attach(TabId tab);
    void TabLost(TabId tab);
    void CloseTab(TabId tab, const char* why);
    void SetUrl(TabId tab, std::string url);
    void SourceArrived(const DevToolsMessage& content, const BrowserCallback& done);
    void FailInFlight(const std::string& sessionId, bool all);
    Tab* Find(TabId tab);
    const Tab* Find(TabId tab) const;
    TabId TabOfSession(const std::string& sessionId) const;
    TabId TabOfTarget(const std::string& targetId) const;

    MessageFramer framer_;
    std::string outgoing_;
    std::int64_t nextId_ = 1;
    std::map<std::int64_t, InFlight> inFlight_;
    std::vector<std::pair<std::string, std::string>> pageTargets_;  // id, address
    std::deque<Tab> tabs_;  // by TabId; callbacks may add tabs while one is in hand
    bool ended_ = false;
    std::size_t malformed_ = 0;
};

}  // namespace tagloom::devtools
