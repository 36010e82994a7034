#include "devtools/session.h"

#include <algorithm>
#include <utility>

#include "devtools/page_address.h"
#include "devtools/text_encoding.h"

namespace tagloom::devtools {

namespace {

constexpr const char kEnded[] = "The browser has ended.";
constexpr const char kPageLost[] = "The browser's page has gone.";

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

DevToolsMessage FailedReply(const char* why) {
    DevToolsMessage reply;
    reply.Type = DevToolsMessage::Kind::Reply;
    reply.Failed = true;
    reply.Error = why;
    return reply;
}

}  // namespace

DevToolsSession::DevToolsSession() {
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

void DevToolsSession::Call(std::string_view method, Json params, std::string_view sessionId,
                           ReplyHandler handler) {
    if (ended_) {
        if (handler) {
            handler(FailedReply(kEnded));
        }
        return;
    }
    std::int64_t id = nextId_++;
    outgoing_ += FrameCommand(id, method, params, sessionId);
    inFlight_[id] = InFlight{std::string(sessionId), std::move(handler)};
}

void DevToolsSession::CallOnPage(std::string method, Json params, ReplyHandler handler) {
    if (PageAttached()) {
        Call(method, std::move(params), sessionId_, std::move(handler));
    } else if (ended_) {
        if (handler) {
            handler(FailedReply(kEnded));
        }
    } else {
        waitingForPage_.push_back({std::move(method), std::move(params), std::move(handler)});
    }
}

void DevToolsSession::Feed(std::string_view bytes) {
    std::vector<std::string> texts;
    framer_.Feed(bytes, texts);
    for (const std::string& text : texts) {
        std::optional<DevToolsMessage> message = ParseDevToolsMessage(text);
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
    auto known = std::find_if(pageTargets_.begin(), pageTargets_.end(),
                              [&](const auto& target) { return target.first == id; });
    if (known == pageTargets_.end()) {
        pageTargets_.emplace_back(id, url);
    } else {
        known->second = url;
    }
    if (id == targetId_ && PageAttached()) {
        SetUrl(url);
    }
    if (targetId_.empty()) {
        AttachToNextPage();
    }
}

void DevToolsSession::ForgetTarget(const std::string& targetId) {
    std::erase_if(pageTargets_, [&](const auto& target) { return target.first == targetId; });
    if (targetId == targetId_) {
        PageLost();
    }
}

void DevToolsSession::AttachToNextPage() {
    if (ended_ || pageTargets_.empty()) {
        return;
    }
    targetId_ = pageTargets_.front().first;
    std::string target = targetId_;
    Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, "",
         [this, target](const DevToolsMessage& reply) {
             if (target != targetId_) {
                 return;  // the target went away meanwhile
             }
             std::string session = StringMember(reply.Body, "sessionId");
             if (reply.Failed || session.empty()) {
                 ForgetTarget(target);
                 return;
             }
             sessionId_ = session;
             mainFrameId_ = target;  // a page's main frame bears the target's id
             // Page events (navigations, loading) flow only once the domain is enabled.
             Call("Page.enable", Json::object(), sessionId_,
                  [this, session, target](const DevToolsMessage&) {
                      if (session != sessionId_) {
                          return;
                      }
                      pageEnabled_ = true;
                      for (const auto& known : pageTargets_) {
                          if (known.first == target) {
                              SetUrl(known.second);
                          }
                      }
                      std::deque<PageCall> waiting = std::move(waitingForPage_);
                      waitingForPage_.clear();
                      for (PageCall& call : waiting) {
                          Call(call.Method, std::move(call.Params), sessionId_,
                               std::move(call.Handler));
                      }
                  });
         });
}

void DevToolsSession::PageLost() {
    std::string lostSession = sessionId_;
    targetId_.clear();
    sessionId_.clear();
    pageEnabled_ = false;
    mainFrameId_.clear();
    loading_ = false;
    if (!lostSession.empty()) {
        FailInFlight(lostSession, false);
    }
    AttachToNextPage();
}

void DevToolsSession::FailInFlight(const std::string& sessionId, bool all) {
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
            if (!sessionId_.empty() && StringMember(params, "sessionId") == sessionId_) {
                PageLost();
            }
        }
        return;
    }
    if (event.SessionId != sessionId_) {
        return;
    }
    if (method == "Page.frameNavigated") {
        const Json* frame = ObjectMember(params, "frame");
        if (frame != nullptr && !frame->contains("parentId")) {
            mainFrameId_ = StringMember(*frame, "id");
            // The frame's address leaves out the fragment; the page's address has it.
            SetUrl(StringMember(*frame, "url") + StringMember(*frame, "urlFragment"));
        }
    } else if (method == "Page.navigatedWithinDocument") {
        if (StringMember(params, "frameId") == mainFrameId_) {
            SetUrl(StringMember(params, "url"));
        }
    } else if (method == "Page.frameStartedLoading") {
        if (StringMember(params, "frameId") == mainFrameId_) {
            loading_ = true;
        }
    } else if (method == "Page.frameStoppedLoading") {
        if (StringMember(params, "frameId") == mainFrameId_) {
            loading_ = false;
        }
    }
}

void DevToolsSession::SetUrl(std::string url) {
    if (url == currentUrl_) {
        return;
    }
    currentUrl_ = std::move(url);
    if (OnUrlChanged) {
        OnUrlChanged();
    }
}

void DevToolsSession::BrowserEnded() {
    if (ended_) {
        return;
    }
    ended_ = true;
    loading_ = false;
    pageEnabled_ = false;
    sessionId_.clear();
    targetId_.clear();
    outgoing_.clear();
    std::deque<PageCall> waiting = std::move(waitingForPage_);
    waitingForPage_.clear();
    FailInFlight({}, true);
    DevToolsMessage reply = FailedReply(kEnded);
    for (PageCall& call : waiting) {
        if (call.Handler) {
            call.Handler(reply);
        }
    }
}

void DevToolsSession::Navigate(std::string_view address, BrowserCallback done) {
    loading_ = !ended_;
    CallOnPage("Page.navigate", {{"url", PageAddressToUrl(address)}},
               [this, done = std::move(done)](const DevToolsMessage& reply) {
                   BrowserResult result = Outcome(reply);
                   std::string refused = StringMember(reply.Body, "errorText");
                   if (result.Ok && !refused.empty()) {
                       result.Ok = false;
                       result.Error = refused;
                   }
                   if (!result.Ok) {
                       loading_ = false;
                   }
                   Report(done, result);
               });
}

void DevToolsSession::Reload(BrowserCallback done) {
    loading_ = !ended_;
    // From the file or server again, not from the cache: pages here are edited by hand.
    CallOnPage("Page.reload", {{"ignoreCache", true}},
               [this, done = std::move(done)](const DevToolsMessage& reply) {
                   if (reply.Failed) {
                       loading_ = false;
                   }
                   Report(done, Outcome(reply));
               });
}

void DevToolsSession::FetchSource(BrowserCallback done) {
    // The main frame's id and address, as the resource is filed under both.
    CallOnPage("Page.getResourceTree", Json::object(), [this, done](const DevToolsMessage& tree) {
        const Json* frameTree = ObjectMember(tree.Body, "frameTree");
        const Json* frame = frameTree != nullptr ? ObjectMember(*frameTree, "frame") : nullptr;
        if (tree.Failed || frame == nullptr) {
            BrowserResult result = Outcome(tree);
            result.Ok = false;
            if (result.Error.empty()) {
                result.Error = "The browser did not describe its page.";
            }
            Report(done, result);
            return;
        }
        Json params = {{"frameId", StringMember(*frame, "id")},
                       {"url", StringMember(*frame, "url")}};
        CallOnPage("Page.getResourceContent", std::move(params),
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
    CallOnPage("Runtime.evaluate", std::move(query),
               [done, text = std::move(text)](const DevToolsMessage& reply) {
                   BrowserResult result;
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
        "Page.bringToFront", Json::object(),
        [done = std::move(done)](const DevToolsMessage& reply) { Report(done, Outcome(reply)); });
}

void DevToolsSession::CloseBrowser(BrowserCallback done) {
    Call("Browser.close", Json::object(), "",
         [done = std::move(done)](const DevToolsMessage& reply) { Report(done, Outcome(reply)); });
}

}  // namespace tagloom::devtools
