/*
 * Speaks the DevTools protocol for a set of tabs without doing any input or output itself: Feed
 * takes the browser's bytes and commands gather in outgoing_. A tab becomes usable in steps: it
 * gets a target id, attaching gives it a session id, and the reply to Page.enable marks it
 * enabled. Calls made earlier wait in the tab and are sent then. Replies find their handlers
 * through inFlight_ by command id, and events find their tab by session id. When a page, a tab or
 * the browser goes, the calls that depended on it are answered with a made-up failure.
 */
#include "devtools/session.h"

#include <algorithm>
#include <utility>

#include "devtools/page_address.h"
#include "devtools/text_encoding.h"

namespace tagloom::devtools {

namespace {

constexpr const char kEnded[] = "The browser has ended.";
constexpr const char kPageLost[] = "The browser's page has gone.";
constexpr const char kTabClosed[] = "The browser's tab was closed.";
constexpr const char kNoSuchTab[] = "There is no such tab.";

// Tells only whether the browser accepted the command. Callers lower Ok themselves when an
// accepted command reports trouble in its body.
BrowserResult Outcome(const DevToolsMessage& reply) {
    BrowserResult result;
    result.Ok = !reply.Failed;
    result.Error = reply.Error;
    return result;
}

void Report(const BrowserCallback& done, const BrowserResult& result) {
    if (done) {
        done(result);
    }
}

// Lets calls that get no real answer run through the same handlers. Body stays null here, so
// handlers must read it with the member readers or find, which treat a null value as having no
// members.
DevToolsMessage FailedReply(const char* why) {
    DevToolsMessage reply;
    reply.Type = DevToolsMessage::Kind::Reply;
    reply.Failed = true;
    reply.Error = why;
    return reply;
}

}  // namespace

// Both commands are only queued; they reach the browser when the owner writes out outgoing_.
DevToolsSession::DevToolsSession() {
    tabs_.emplace_back();  // the first tab
    // Target events tell us of the page the browser opens, of new ones and of their
    // addresses; the list of targets covers a page that is there before discovery starts.
    Call("Target.setDiscoverTargets", {{"discover", true}}, "", {});
    Call("Target.getTargets", Json::object(), "", [this](const DevToolsMessage& reply) {
        auto infos = reply.Body.find("targetInfos");
        if (infos != reply.Body.end() && infos->is_array()) {
            for (const Json& info : *infos) {
                NoteTarget(info);
            }
        }
    });
}

// A TabId is an index into tabs_. Closed tabs keep their place there, so an id is not handed out
// again.
DevToolsSession::Tab* DevToolsSession::Find(TabId tab) {
    return tab >= 0 && static_cast<std::size_t>(tab) < tabs_.size() ? &tabs_[tab] : nullptr;
}

const DevToolsSession::Tab* DevToolsSession::Find(TabId tab) const {
    return tab >= 0 && static_cast<std::size_t>(tab) < tabs_.size() ? &tabs_[tab] : nullptr;
}

TabId DevToolsSession::TabOfSession(const std::string& sessionId) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        // A tab not yet attached has an empty SessionId, so an empty id would otherwise match the
        // first of those.
        if (!sessionId.empty() && tabs_[i].SessionId == sessionId) {
            return static_cast<TabId>(i);
        }
    }
    return -1;
}

TabId DevToolsSession::TabOfTarget(const std::string& targetId) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        if (!targetId.empty() && tabs_[i].TargetId == targetId) {
            return static_cast<TabId>(i);
        }
    }
    return -1;
}

// Both parts are needed: between the replies to the attach and to Page.enable a session exists,
// but calls must still wait for the page's events to be on.
bool DevToolsSession::TabAttached(TabId tab) const {
    const Tab* t = Find(tab);
    return t != nullptr && !t->SessionId.empty() && t->Enabled;
}

// An id that was never given out counts as closed.
bool DevToolsSession::TabClosed(TabId tab) const {
    const Tab* t = Find(tab);
    return t == nullptr || t->Closed || ended_;
}

// A lost or closed tab keeps its last address. The static string gives unknown ids something to
// refer to.
const std::string& DevToolsSession::Url(TabId tab) const {
    static const std::string none;
    const Tab* t = Find(tab);
    return t != nullptr ? t->Url : none;
}

bool DevToolsSession::Loading(TabId tab) const {
    const Tab* t = Find(tab);
    return t != nullptr && t->Loading;
}

void DevToolsSession::Call(std::string_view method, Json params, std::string_view sessionId,
                           ReplyHandler handler) {
    // The handler runs inside this call, so callers must have their own state in order before
    // calling.
    if (ended_) {
        if (handler) {
            handler(FailedReply(kEnded));
        }
        return;
    }
    std::int64_t id = nextId_++;
    outgoing_ += FrameCommand(id, method, params, sessionId);
    // Recorded even without a handler; Dispatch then just removes the entry when the reply comes.
    inFlight_[id] = InFlight{std::string(sessionId), std::move(handler)};
}

// Sends at once when the tab is ready, fails at once when it can never be, and otherwise queues.
// Queued calls end in one of two places: Attach sends them or CloseTab fails them.
void DevToolsSession::CallOnPage(TabId tab, std::string method, Json params, ReplyHandler handler) {
    Tab* t = Find(tab);
    if (TabAttached(tab)) {
        Call(method, std::move(params), t->SessionId, std::move(handler));
    } else if (ended_ || t == nullptr || t->Closed) {
        if (handler) {
            handler(FailedReply(ended_ ? kEnded : t == nullptr ? kNoSuchTab : kTabClosed));
        }
    } else {
        t->Waiting.push_back({std::move(method), std::move(params), std::move(handler)});
    }
}

void DevToolsSession::Feed(std::string_view bytes) {
    std::vector<std::string> texts;
    framer_.Feed(bytes, texts);
    for (const std::string& text : texts) {
        std::optional<DevToolsMessage> message = ParseDevToolsMessage(text);
        // A bad text costs only itself; the messages after it are still dispatched.
        if (!message) {
            ++malformed_;
            continue;
        }
        Dispatch(std::move(*message));
    }
}

void DevToolsSession::Dispatch(DevToolsMessage message) {
    if (message.Type == DevToolsMessage::Kind::Event) {
        HandleEvent(message);
        return;
    }
    auto it = inFlight_.find(message.Id);
    if (it == inFlight_.end()) {
        return;  // not ours, or already given up
    }
    ReplyHandler handler = std::move(it->second.Handler);
    // Taken out before the handler runs, because the handler may add calls to the map or lose its
    // tab, and FailInFlight would then answer this same call again.
    inFlight_.erase(it);
    if (handler) {
        handler(message);
    }
}

void DevToolsSession::NoteTarget(const Json& info) {
    if (StringMember(info, "type") != "page") {
        return;
    }
    std::string id = StringMember(info, "targetId");
    if (id.empty()) {
        return;
    }
    std::string url = StringMember(info, "url");
    // The same page can arrive both as an event and in the list of targets, so it is updated by id
    // rather than added twice.
    auto known = std::find_if(pageTargets_.begin(), pageTargets_.end(),
                              [&](const auto& target) { return target.first == id; });
    if (known == pageTargets_.end()) {
        pageTargets_.emplace_back(id, url);
    } else {
        known->second = url;
    }
    TabId tab = TabOfTarget(id);
    // Until the tab is enabled the address is only kept in pageTargets_; the Page.enable handler
    // in Attach picks it up from there.
    if (tab >= 0 && TabAttached(tab)) {
        SetUrl(tab, url);
    }
    // True at the start and again whenever the first tab has lost its page, so a page that appears
    // later is taken up then.
    if (tabs_[kFirstTab].TargetId.empty()) {
        AttachToNextPage();
    }
}

void DevToolsSession::ForgetTarget(const std::string& targetId) {
    // Must come before TabLost: that clears the tab's claim and looks for another page, and would
    // pick the vanished one again if it were still listed.
    std::erase_if(pageTargets_, [&](const auto& target) { return target.first == targetId; });
    if (TabId tab = TabOfTarget(targetId); tab >= 0) {
        TabLost(tab);
    }
}

bool DevToolsSession::Claimed(const std::string& targetId) const {
    return TabOfTarget(targetId) >= 0;
}

// Takes the page noted earliest. If none is free, the first tab stays without a target and its
// queued calls wait until NoteTarget sees a new page.
void DevToolsSession::AttachToNextPage() {
    if (ended_) {
        return;
    }
    // The first tab takes a page no other tab of ours shows.
    for (const auto& target : pageTargets_) {
        if (!Claimed(target.first)) {
            tabs_[kFirstTab].TargetId = target.first;
            Attach(kFirstTab);
            return;
        }
    }
}

// The tab's TargetId must be set already. Both replies arrive later, when the tab may have lost
// this page or moved to another, so each handler compares what it captured with the tab's present
// state and gives up on a mismatch.
void DevToolsSession::Attach(TabId tab) {
    std::string target = tabs_[tab].TargetId;
    // With "flatten" the page's messages share this pipe and carry their sessionId at the top
    // level, which is what Call writes and HandleEvent looks up.
    Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, "",
         [this, tab, target](const DevToolsMessage& reply) {
             if (target != tabs_[tab].TargetId) {
                 return;  // the target went away meanwhile
             }
             std::string session = StringMember(reply.Body, "sessionId");
             if (reply.Failed || session.empty()) {
                 // Drops the page from the list as well, so the first tab goes on to another page
                 // instead of trying this one forever; any other tab is closed.
                 ForgetTarget(target);
                 return;
             }
             tabs_[tab].SessionId = session;
             tabs_[tab].MainFrameId = target;  // a page's main frame bears the target's id
             // Page events (navigations, loading) flow only once the domain is enabled.
             Call("Page.enable", Json::object(), session,
                  [this, tab, session, target](const DevToolsMessage&) {
                      Tab& t = tabs_[tab];
                      if (session != t.SessionId) {
                          return;
                      }
                      t.Enabled = true;
                      // Events may have named the address before the tab was enabled, when
                      // NoteTarget did not pass it on.
                      for (const auto& known : pageTargets_) {
                          if (known.first == target) {
                              SetUrl(tab, known.second);
                          }
                      }
                      std::deque<PageCall> waiting = std::move(t.Waiting);
                      t.Waiting.clear();
                      // Sent in the order they were made, so a navigation queued before a script
                      // still goes first.
                      for (PageCall& call : waiting) {
                          Call(call.Method, std::move(call.Params), session,
                               std::move(call.Handler));
                      }
                  });
         });
}

// Losing its page does not close the first tab: it keeps its waiting calls and looks for another
// page. Other tabs stand for one page only and are closed.
void DevToolsSession::TabLost(TabId tab) {
    Tab& t = tabs_[tab];
    std::string lostSession = t.SessionId;
    t.TargetId.clear();
    // Cleared before any handler runs, so a call made from one is queued or refused instead of
    // going to the dead session.
    t.SessionId.clear();
    t.Enabled = false;
    t.MainFrameId.clear();
    t.Loading = false;
    // Commands to the browser itself are filed under an empty session id, so passing an empty one
    // on would fail those instead.
    if (!lostSession.empty()) {
        FailInFlight(lostSession, false);
    }
    if (tab == kFirstTab) {
        AttachToNextPage();
    } else {
        CloseTab(tab, kTabClosed);
        if (OnTabClosed) {
            OnTabClosed(tab);
        }
    }
}

void DevToolsSession::CloseTab(TabId tab, const char* why) {
    Tab& t = tabs_[tab];
    // Set before the handlers run: a call one of them makes on this tab then fails at once instead
    // of joining a queue nobody will send.
    t.Closed = true;
    t.Loading = false;
    // The queue is emptied first, so closing the tab a second time answers nobody twice.
    std::deque<PageCall> waiting = std::move(t.Waiting);
    t.Waiting.clear();
    DevToolsMessage reply = FailedReply(why);
    for (PageCall& call : waiting) {
        if (call.Handler) {
            call.Handler(reply);
        }
    }
}

// With `all` the session id is ignored and commands to the browser fail too. Calls still waiting
// in a tab are not touched; those are CloseTab's part.
void DevToolsSession::FailInFlight(const std::string& sessionId, bool all) {
    // Handlers are gathered first and run after the loop, since one that makes a new call would
    // change the map while it is being walked.
    std::vector<ReplyHandler> failed;
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        if (all || it->second.SessionId == sessionId) {
            failed.push_back(std::move(it->second.Handler));
            it = inFlight_.erase(it);
        } else {
            ++it;
        }
    }
    DevToolsMessage reply = FailedReply(all ? kEnded : kPageLost);
    for (ReplyHandler& handler : failed) {
        if (handler) {
            handler(reply);
        }
    }
}

void DevToolsSession::HandleEvent(const DevToolsMessage& event) {
    const std::string& method = event.Method;
    const Json& params = event.Body;
    if (event.SessionId.empty()) {
        if (method == "Target.targetCreated" || method == "Target.targetInfoChanged") {
            if (const Json* info = ObjectMember(params, "targetInfo")) {
                NoteTarget(*info);
            }
        } else if (method == "Target.targetDestroyed") {
            ForgetTarget(StringMember(params, "targetId"));
        } else if (method == "Target.detachedFromTarget") {
            // A closing page can be reported both as detached and as destroyed. Whichever comes
            // first clears the tab's ids, so the other no longer finds a tab that was closed by
            // it.
            if (TabId tab = TabOfSession(StringMember(params, "sessionId")); tab >= 0) {
                TabLost(tab);
            }
        }
        return;
    }
    TabId tab = TabOfSession(event.SessionId);
    // Events still under way from a session already given up end here.
    if (tab < 0) {
        return;
    }
    Tab& t = tabs_[tab];
    if (method == "Page.frameNavigated") {
        const Json* frame = ObjectMember(params, "frame");
        // A frame with a parent is embedded in the page, and its navigation leaves the page's
        // address alone.
        if (frame != nullptr && !frame->contains("parentId")) {
            t.MainFrameId = StringMember(*frame, "id");
            // The frame's address leaves out the fragment; the page's address has it.
            SetUrl(tab, StringMember(*frame, "url") + StringMember(*frame, "urlFragment"));
        }
    } else if (method == "Page.navigatedWithinDocument") {
        // Embedded frames send these events as well; only the main frame speaks for the page's
        // address and its loading state.
        if (StringMember(params, "frameId") == t.MainFrameId) {
            SetUrl(tab, StringMember(params, "url"));
        }
    } else if (method == "Page.frameStartedLoading") {
        if (StringMember(params, "frameId") == t.MainFrameId) {
            t.Loading = true;
        }
    } else if (method == "Page.frameStoppedLoading") {
        if (StringMember(params, "frameId") == t.MainFrameId) {
            t.Loading = false;
        }
    } else if (method == "Page.loadEventFired") {
        // Loading is left as it is here; it falls with the main frame's frameStoppedLoading.
        if (OnLoaded) {
            OnLoaded(tab);
        }
    }
}

void DevToolsSession::SetUrl(TabId tab, std::string url) {
    Tab& t = tabs_[tab];
    // One navigation is often reported twice, by a target event and by a page event; the
    // comparison keeps the second from calling OnUrlChanged again.
    if (url == t.Url) {
        return;
    }
    t.Url = std::move(url);
    if (tab == kFirstTab && OnUrlChanged) {
        OnUrlChanged();
    }
}

// Answers every outstanding call exactly once: first those in flight, then those waiting in each
// tab. Further calls do nothing.
void DevToolsSession::BrowserEnded() {
    if (ended_) {
        return;
    }
    // Comes first so that handlers run below, if they make new calls, get a failure at once
    // instead of adding to the maps and queues being emptied.
    ended_ = true;
    outgoing_.clear();
    // Without a TargetId the attach handlers, failed just below, see a mismatch and return before
    // they try to forget the page or attach elsewhere.
    for (Tab& t : tabs_) {
        t.Enabled = false;
        t.SessionId.clear();
        t.TargetId.clear();
    }
    FailInFlight({}, true);
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        CloseTab(static_cast<TabId>(i), kEnded);
    }
}

// The id is usable at once, before the browser has made the tab; calls on it wait. `done` tells of
// the tab's creation, not of the address having loaded.
TabId DevToolsSession::OpenTab(std::string_view address, BrowserCallback done) {
    TabId tab = static_cast<TabId>(tabs_.size());
    tabs_.emplace_back();
    // The tab opens empty and is shown the address once we hear its page's events, so
    // that no load of it goes unheard.
    Call("Target.createTarget", {{"url", "about:blank"}}, "",
         [this, tab, done = std::move(done)](const DevToolsMessage& reply) {
             BrowserResult result = Outcome(reply);
             std::string target = StringMember(reply.Body, "targetId");
             // A success that names no target leaves nothing to attach to, so it counts as a
             // failure.
             if (result.Ok && target.empty()) {
                 result.Ok = false;
                 result.Error = "The browser made no tab.";
             }
             if (!result.Ok) {
                 CloseTab(tab, ended_ ? kEnded : kTabClosed);
             } else {
                 // Claimed before the first tab lets go, because TabLost makes that tab look for
                 // an unclaimed page at once and it would take this one back.
                 tabs_[tab].TargetId = target;
                 // Should the first tab have taken the new page meanwhile, it lets go.
                 if (tabs_[kFirstTab].TargetId == target) {
                     TabLost(kFirstTab);
                 }
                 Attach(tab);
             }
             Report(done, result);
         });
    // The tab has no session yet, so this lands in its waiting queue and Attach sends it after
    // Page.enable.
    Navigate(tab, address);
    if (ended_) {
        CloseTab(tab, kEnded);
    }
    return tab;
}

void DevToolsSession::Navigate(TabId tab, std::string_view address, BrowserCallback done) {
    if (Tab* t = Find(tab)) {
        // Raised here and not only by the browser's event, so that a caller asking right after the
        // call does not take the old page for the new one loaded.
        t->Loading = !ended_ && !t->Closed;
    }
    CallOnPage(tab, "Page.navigate", {{"url", PageAddressToUrl(address)}},
               [this, tab, done = std::move(done)](const DevToolsMessage& reply) {
                   BrowserResult result = Outcome(reply);
                   // The browser accepts the command even when the address cannot be loaded and
                   // puts the reason in errorText.
                   std::string refused = StringMember(reply.Body, "errorText");
                   if (result.Ok && !refused.empty()) {
                       result.Ok = false;
                       result.Error = refused;
                   }
                   if (!result.Ok) {
                       tabs_[tab].Loading = false;
                   }
                   Report(done, result);
               });
}

void DevToolsSession::Reload(TabId tab, BrowserCallback done) {
    if (Tab* t = Find(tab)) {
        t->Loading = !ended_ && !t->Closed;
    }
    // From the file or server again, not from the cache: pages here are edited by hand.
    CallOnPage(tab, "Page.reload", {{"ignoreCache", true}},
               [this, tab, done = std::move(done)](const DevToolsMessage& reply) {
                   if (reply.Failed) {
                       tabs_[tab].Loading = false;
                   }
                   Report(done, Outcome(reply));
               });
}

// The text of a string is given bare, other values as JSON: 1+1 gives 2 and ({a:1}) gives {"a":1}.
// An undefined result has no "value" member, so Text stays empty while Ok is true.
void DevToolsSession::Evaluate(TabId tab, std::string_view expression, BrowserCallback done) {
    Json query = {{"expression", std::string(expression)}, {"returnByValue", true}};
    CallOnPage(tab, "Runtime.evaluate", std::move(query),
               [done = std::move(done)](const DevToolsMessage& reply) {
                   BrowserResult result = Outcome(reply);
                   const Json* value = ObjectMember(reply.Body, "result");
                   // A script that throws still gets a successful reply, with the exception
                   // described beside the result.
                   if (result.Ok && ObjectMember(reply.Body, "exceptionDetails") != nullptr) {
                       result.Ok = false;
                       result.Error = "The page's script failed.";
                   } else if (value != nullptr && value->contains("value")) {
                       const Json& v = (*value)["value"];
                       result.Text = v.is_string()
                                         ? v.get<std::string>()
                                         : v.dump(-1, ' ', false, Json::error_handler_t::replace);
                   }
                   Report(done, result);
               });
}

// Works in a chain, each reply making the next call: the resource tree, then the content, then for
// decoded text the character set. `done` is copied from step to step and runs once, at the step
// that fails or finishes.
void DevToolsSession::FetchSource(BrowserCallback done) {
    // The main frame's id and address, as the resource is filed under both.
    CallOnPage(
        kFirstTab, "Page.getResourceTree", Json::object(),
        [this, done](const DevToolsMessage& tree) {
            const Json* frameTree = ObjectMember(tree.Body, "frameTree");
            const Json* frame = frameTree != nullptr ? ObjectMember(*frameTree, "frame") : nullptr;
            if (tree.Failed || frame == nullptr) {
                BrowserResult result = Outcome(tree);
                result.Ok = false;
                // The browser's own message is kept when there is one; the general text serves a
                // reply that succeeded without describing a frame.
                if (result.Error.empty()) {
                    result.Error = "The browser did not describe its page.";
                }
                Report(done, result);
                return;
            }
            Json params = {{"frameId", StringMember(*frame, "id")},
                           {"url", StringMember(*frame, "url")}};
            CallOnPage(
                kFirstTab, "Page.getResourceContent", std::move(params),
                [this, done](const DevToolsMessage& content) { SourceArrived(content, done); });
        });
}

void DevToolsSession::SourceArrived(const DevToolsMessage& content, const BrowserCallback& done) {
    BrowserResult result = Outcome(content);
    if (!result.Ok) {
        Report(done, result);
        return;
    }
    std::string text = StringMember(content.Body, "content");
    // Base64 content is the resource's bytes, so it is complete once decoded and needs no
    // character set.
    if (BoolMember(content.Body, "base64Encoded")) {
        std::optional<std::string> bytes = DecodeBase64(text);
        if (bytes) {
            result.Text = std::move(*bytes);
        } else {
            result.Ok = false;
            result.Error = "The browser sent the page source garbled.";
        }
        Report(done, result);
        return;
    }
    // Text the browser decoded goes back into the page's own character set.
    Json query = {{"expression", "document.characterSet"}, {"returnByValue", true}};
    CallOnPage(kFirstTab, "Runtime.evaluate", std::move(query),
               [done, text = std::move(text)](const DevToolsMessage& reply) {
                   BrowserResult result;
                   // The source is already in hand, so this last question can only refine it. If
                   // the reply fails, names no character set, or the conversion gives nothing, the
                   // UTF-8 text is reported as it came.
                   result.Ok = true;
                   result.Text = text;
                   const Json* value = ObjectMember(reply.Body, "result");
                   std::string charset = value != nullptr ? StringMember(*value, "value") : "";
                   if (!charset.empty() && !IsUtf8CharacterSet(charset)) {
                       if (std::optional<std::string> bytes = EncodeFromUtf8(text, charset)) {
                           result.Text = std::move(*bytes);
                       }
                   }
                   Report(done, result);
               });
}

void DevToolsSession::BringToFront(BrowserCallback done) {
    CallOnPage(
        kFirstTab, "Page.bringToFront", Json::object(),
        [done = std::move(done)](const DevToolsMessage& reply) { Report(done, Outcome(reply)); });
}

// Goes to the browser and not to a page, so it needs no attached tab. If the browser ends before
// replying, `done` gets the failure from BrowserEnded.
void DevToolsSession::CloseBrowser(BrowserCallback done) {
    Call("Browser.close", Json::object(), "",
         [done = std::move(done)](const DevToolsMessage& reply) { Report(done, Outcome(reply)); });
}

}  // namespace tagloom::devtools
