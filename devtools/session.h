#pragma once
// The DevTools conversation with one browser, without any I/O: bytes the browser wrote go
// in through Feed, the commands for it collect in Outgoing. It finds the browser's page
// target, attaches to it and keeps the page's address up to date from the browser's
// events; the operations of the viewer are commands on that page. Replies arrive later:
// each operation reports through its callback, never by waiting.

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
    std::string Text;   // FetchSource: the page source
};
using BrowserCallback = std::function<void(const BrowserResult&)>;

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

    bool PageAttached() const { return !sessionId_.empty() && pageEnabled_; }
    // The address the page shows, as the browser spells it; "" before the page is known.
    const std::string& CurrentUrl() const { return currentUrl_; }
    // From a navigation or reload we asked for until the page has stopped loading.
    bool Loading() const { return loading_; }
    std::size_t MalformedMessages() const { return malformed_; }

    // Operations on the page; asked before the page is attached they wait for it.
    // Navigate takes an address as PageAddressToUrl does (devtools/page_address.h).
    void Navigate(std::string_view address, BrowserCallback done = {});
    void Reload(BrowserCallback done = {});
    // The main frame's resource as the browser received it: its bytes, not the document.
    // Text the browser decoded is encoded again in the page's character set; only a
    // byte-order mark at the start, which the browser drops, cannot come back.
    void FetchSource(BrowserCallback done);
    void BringToFront(BrowserCallback done = {});
    // Asks the browser to close; its process then ends.
    void CloseBrowser(BrowserCallback done = {});

    // Called whenever CurrentUrl changes. It must not destroy the session.
    std::function<void()> OnUrlChanged;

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

    void Call(std::string_view method, Json params, std::string_view sessionId,
              ReplyHandler handler);
    void CallOnPage(std::string method, Json params, ReplyHandler handler);
    void Dispatch(DevToolsMessage message);
    void HandleEvent(const DevToolsMessage& event);
    void NoteTarget(const Json& info);
    void ForgetTarget(const std::string& targetId);
    void AttachToNextPage();
    void PageLost();
    void SetUrl(std::string url);
    void SourceArrived(const DevToolsMessage& content, const BrowserCallback& done);
    void FailInFlight(const std::string& sessionId, bool all);

    MessageFramer framer_;
    std::string outgoing_;
    std::int64_t nextId_ = 1;
    std::map<std::int64_t, InFlight> inFlight_;
    std::deque<PageCall> waitingForPage_;
    std::vector<std::pair<std::string, std::string>> pageTargets_;  // id, address
    std::string targetId_;   // the page we are attached to, or attaching to
    std::string sessionId_;  // its session once attached
    bool pageEnabled_ = false;
    std::string mainFrameId_;
    std::string currentUrl_;
    bool loading_ = false;
    bool ended_ = false;
    std::size_t malformed_ = 0;
};

}  // namespace tagloom::devtools
