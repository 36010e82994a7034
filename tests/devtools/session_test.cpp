// The session against a scripted browser: what it sends, and what it makes of replies
// and events, including those a real browser sends only now and then.
#include "devtools/session.h"

#include <gtest/gtest.h>

namespace tagloom::devtools {
namespace {

// Plays the browser's part in memory. Commands are taken from the session's outgoing buffer and
// answers are fed in as bytes, so each test decides exactly what arrives and in which order. No
// process, pipe or waiting is involved, and callbacks run inside the call that causes them.
class ScriptedBrowser : public ::testing::Test {
  protected:
    // The commands the session has sent since the last call, parsed.
    std::vector<Json> Sent() {
        std::vector<std::string> texts;
        MessageFramer framer;
        framer.Feed(session.Outgoing(), texts);
        // Emptied after reading, so each command is seen once and a later check finds only what
        // was sent since.
        session.Outgoing().clear();
        std::vector<Json> commands;
        for (const std::string& text : texts) {
            commands.push_back(Json::parse(text));
        }
        return commands;
    }
    // Requires exactly one command since the last look, so it also catches any extra one the
    // session sent.
    Json SentOne(const std::string& method) {
        std::vector<Json> commands = Sent();
        EXPECT_EQ(commands.size(), 1u);
        if (commands.empty()) {
            return Json::object();
        }
        EXPECT_EQ(commands[0]["method"], method);
        return commands[0];
    }
    void Send(Json message) {
        std::string text = message.dump();
        text.push_back('\0');
        session.Feed(text);
    }
    // Answers under the command's own id, and on its session if it had one, because the id is how
    // the session matches a reply to its callback.
    void Reply(const Json& command, Json result) {
        Json reply = {{"id", command["id"]}, {"result", std::move(result)}};
        if (command.contains("sessionId")) {
            reply["sessionId"] = command["sessionId"];
        }
        Send(reply);
    }
    // Sends an event on S1, the session of the first tab. Events for other tabs or for the browser
    // as a whole are written out with Send.
    void PageEvent(const char* method, Json params) {
        Send({{"method", method}, {"params", std::move(params)}, {"sessionId", "S1"}});
    }
    static Json Page(const char* id, const char* url) {
        return {{"targetId", id}, {"type", "page"}, {"url", url}};
    }
    // The opening commands answered with one page, attached as session S1.
    void Attach() {
        // Nothing was asked of the session before this, apart from calls that wait for a page, so
        // these two commands are what it sends on its own when created.
        std::vector<Json> opening = Sent();
        ASSERT_EQ(opening.size(), 2u);
        EXPECT_EQ(opening[0]["method"], "Target.setDiscoverTargets");
        EXPECT_EQ(opening[1]["method"], "Target.getTargets");
        Reply(opening[0], Json::object());
        // Listed before the page on purpose: the session must choose by type and not simply take
        // the first target.
        Json service = {{"targetId", "W"}, {"type", "service_worker"}, {"url", "x"}};
        Reply(opening[1], {{"targetInfos", {service, Page("P1", "about:blank")}}});
        Json attach = SentOne("Target.attachToTarget");
        EXPECT_EQ(attach["params"]["targetId"], "P1");
        // In flat mode the messages of a page travel on the same pipe, marked with a sessionId,
        // which is what Reply and PageEvent imitate.
        EXPECT_EQ(attach["params"]["flatten"], true);
        Reply(attach, {{"sessionId", "S1"}});
        // Must be the only command here, even when a test asked for a navigation earlier. Waiting
        // calls are held until this one is answered, so that no event of the page is missed.
        Json enable = SentOne("Page.enable");
        EXPECT_EQ(enable["sessionId"], "S1");
        Reply(enable, Json::object());
        ASSERT_TRUE(session.PageAttached());
    }

    DevToolsSession session;
};

TEST_F(ScriptedBrowser, WaitsForThePageThenNavigates) {
    std::optional<BrowserResult> navigated;
    // Called before there is a page. The session keeps the request, and it comes out after Attach.
    session.Navigate("/web/a b.htm", [&](const BrowserResult& r) { navigated = r; });
    Attach();
    EXPECT_EQ(session.CurrentUrl(), "about:blank");
    Json navigate = SentOne("Page.navigate");
    EXPECT_EQ(navigate["sessionId"], "S1");
    EXPECT_EQ(navigate["params"]["url"], "file:///web/a%20b.htm");
    EXPECT_TRUE(session.Loading());
    Reply(navigate, {{"frameId", "P1"}});
    ASSERT_TRUE(navigated);
    EXPECT_TRUE(navigated->Ok);

    int changes = 0;
    session.OnUrlChanged = [&] { ++changes; };
    // The address and its fragment arrive apart and are joined with nothing added. The event after
    // this one has a parentId, so it concerns an inner frame and must not touch the address.
    PageEvent("Page.frameNavigated",
              {{"frame", {{"id", "P1"}, {"url", "file:///web/a%20b.htm"}, {"urlFragment", "#x"}}}});
    PageEvent("Page.frameNavigated",
              {{"frame", {{"id", "F2"}, {"parentId", "P1"}, {"url", "file:///frame.htm"}}}});
    EXPECT_EQ(session.CurrentUrl(), "file:///web/a%20b.htm#x");
    PageEvent("Page.navigatedWithinDocument", {{"frameId", "P1"}, {"url", "file:///b.htm#y"}});
    EXPECT_EQ(session.CurrentUrl(), "file:///b.htm#y");
    // Sent without a session, as news about targets comes from the browser itself; the page is
    // recognised by its targetId.
    Send({{"method", "Target.targetInfoChanged"},
          {"params", {{"targetInfo", Page("P1", "file:///c")}}}});
    EXPECT_EQ(session.CurrentUrl(), "file:///c");
    // Four events were sent, but the one for the inner frame does not count: the navigation, the
    // move within the document and the target change make 3.
    EXPECT_EQ(changes, 3);
    PageEvent("Page.frameStoppedLoading", {{"frameId", "P1"}});
    EXPECT_FALSE(session.Loading());
}

TEST_F(ScriptedBrowser, RefusedNavigationAndBrowserErrorsFail) {
    Attach();
    std::vector<BrowserResult> results;
    auto keep = [&](const BrowserResult& r) { results.push_back(r); };
    session.Navigate("nowhere", keep);
    // The browser answers a refused address with an ordinary result that contains errorText. It
    // must count as a failure and also end the loading state, as no page will follow.
    Reply(SentOne("Page.navigate"), {{"errorText", "Cannot navigate to invalid URL"}});
    EXPECT_FALSE(session.Loading());
    session.Reload(keep);
    Json reload = SentOne("Page.reload");
    // The other kind of failure, where the reply has an error member in place of a result.
    Send({{"id", reload["id"]}, {"error", {{"message", "Not allowed"}}}, {"sessionId", "S1"}});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].Ok);
    EXPECT_EQ(results[0].Error, "Cannot navigate to invalid URL");
    EXPECT_FALSE(results[1].Ok);
    EXPECT_EQ(results[1].Error, "Not allowed");
}

TEST_F(ScriptedBrowser, SourceIsTheMainFramesResourceInItsOwnBytes) {
    Attach();
    struct Case {
        Json Content;
        const char* Charset;  // the page's set, asked for decoded text only
        bool Ok;
        std::string Text;
    };
    // Decoded text is turned back into the page's own character set: in windows-1252, C3 A9
    // becomes E9 and C2 81 becomes 81. A set that is not known leaves the text in UTF-8. Base64
    // content already is the original bytes, so no set is asked for, and a damaged one fails with
    // empty text.
    const Case cases[] = {
        {{{"content", "<P>caf\xc3\xa9"}, {"base64Encoded", false}},
         "UTF-8",
         true,
         "<P>caf\xc3\xa9"},
        {{{"content", "<P>caf\xc3\xa9\xc2\x81"}, {"base64Encoded", false}},
         "windows-1252",
         true,
         "<P>caf\xe9\x81"},
        {{{"content", "caf\xc3\xa9"}, {"base64Encoded", false}},
         "x-no-such-set",
         true,
         "caf\xc3\xa9"},
        {{{"content", "Y2Fm6Q=="}, {"base64Encoded", true}}, nullptr, true, "caf\xe9"},
        {{{"content", "Y2Fm6Q="}, {"base64Encoded", true}}, nullptr, false, ""},
    };
    for (const Case& c : cases) {
        std::optional<BrowserResult> fetched;
        session.FetchSource([&](const BrowserResult& r) { fetched = r; });
        // Fetching takes several steps. The tree names the main frame and its address, and both
        // must come back in the request for the content.
        Reply(SentOne("Page.getResourceTree"),
              {{"frameTree", {{"frame", {{"id", "P1"}, {"url", "file:///s.htm"}}}}}});
        Json content = SentOne("Page.getResourceContent");
        EXPECT_EQ(content["params"]["frameId"], "P1");
        EXPECT_EQ(content["params"]["url"], "file:///s.htm");
        Reply(content, c.Content);
        // The character set is asked for only after decoded text has arrived; the fetch stays
        // unfinished until this answer is in.
        if (c.Charset != nullptr) {
            Json query = SentOne("Runtime.evaluate");
            EXPECT_EQ(query["params"]["expression"], "document.characterSet");
            Reply(query, {{"result", {{"type", "string"}, {"value", c.Charset}}}});
        }
        ASSERT_TRUE(fetched);
        EXPECT_EQ(fetched->Ok, c.Ok);
        EXPECT_EQ(fetched->Text, c.Text) << c.Charset;
    }
}

TEST_F(ScriptedBrowser, ALostPageFailsItsCallsAndTheNextPageIsTaken) {
    Attach();
    Send({{"method", "Target.targetCreated"},
          {"params", {{"targetInfo", Page("P2", "about:blank")}}}});
    // A page is already attached, so a second one is only remembered and no command goes out for
    // it.
    EXPECT_TRUE(Sent().empty());
    std::optional<BrowserResult> fetched;
    session.FetchSource([&](const BrowserResult& r) { fetched = r; });
    SentOne("Page.getResourceTree");
    // The fetch was left unanswered on purpose. Losing its page has to fail it at once, since no
    // reply can come any more, and the session then turns to the remembered P2.
    Send({{"method", "Target.targetDestroyed"}, {"params", {{"targetId", "P1"}}}});
    ASSERT_TRUE(fetched);
    EXPECT_FALSE(fetched->Ok);
    EXPECT_FALSE(session.PageAttached());
    Json attach = SentOne("Target.attachToTarget");
    EXPECT_EQ(attach["params"]["targetId"], "P2");
}

TEST_F(ScriptedBrowser, AnOpenedTabIsDrivenOnItsOwnSessionUntilItIsClosed) {
    Attach();
    std::vector<TabId> loaded;
    std::vector<TabId> closed;
    session.OnLoaded = [&](TabId tab) { loaded.push_back(tab); };
    session.OnTabClosed = [&](TabId tab) { closed.push_back(tab); };
    std::optional<BrowserResult> made;
    // The tab's id is given out at once, before the browser has made the page, so calls can
    // already be queued for it.
    TabId tab = session.OpenTab("/web/b.htm", [&](const BrowserResult& r) { made = r; });
    EXPECT_NE(tab, kFirstTab);
    Json create = SentOne("Target.createTarget");
    // The tab starts on an empty page and gets its real address only after Page.enable is
    // answered; otherwise its first events could be missed.
    EXPECT_EQ(create["params"]["url"], "about:blank");
    std::optional<BrowserResult> reloaded;
    session.Reload(tab, [&](const BrowserResult& r) { reloaded = r; });  // waits for the tab
    // The browser tells of the new page before it answers; the first tab keeps its own.
    Send({{"method", "Target.targetCreated"},
          {"params", {{"targetInfo", Page("P2", "about:blank")}}}});
    // P2 cannot yet be told from a page the browser opened by itself. Only the reply to the create
    // command links it to the tab, so nothing may be attached before that.
    EXPECT_TRUE(Sent().empty());
    Reply(create, {{"targetId", "P2"}});
    // The callback reports that the page was made, which is earlier than attaching to it or
    // loading the address.
    ASSERT_TRUE(made && made->Ok);
    Json attach = SentOne("Target.attachToTarget");
    EXPECT_EQ(attach["params"]["targetId"], "P2");
    Reply(attach, {{"sessionId", "S2"}});
    Reply(SentOne("Page.enable"), Json::object());
    EXPECT_TRUE(session.TabAttached(tab));
    // Once its events are heard, the tab is shown the address; then what waited for it.
    std::vector<Json> waited = Sent();
    // The order counts: the address goes first and the reload that was queued earlier comes
    // second, or it would reload the empty page.
    ASSERT_EQ(waited.size(), 2u);
    EXPECT_EQ(waited[0]["method"], "Page.navigate");
    EXPECT_EQ(waited[0]["params"]["url"], "file:///web/b.htm");
    EXPECT_EQ(waited[0]["sessionId"], "S2");
    Reply(waited[0], {{"frameId", "P2"}});
    Send({{"method", "Page.frameNavigated"},
          {"params", {{"frame", {{"id", "P2"}, {"url", "file:///web/b.htm"}}}}},
          {"sessionId", "S2"}});
    EXPECT_EQ(session.Url(tab), "file:///web/b.htm");
    Json reload = waited[1];
    EXPECT_EQ(reload["method"], "Page.reload");
    EXPECT_EQ(reload["sessionId"], "S2");
    Reply(reload, Json::object());
    ASSERT_TRUE(reloaded && reloaded->Ok);
    // Both tabs send the same event, and only the sessionId tells them apart. S2 comes first here,
    // so the list must read tab, then first tab.
    Send({{"method", "Page.loadEventFired"}, {"params", {{"timestamp", 1}}}, {"sessionId", "S2"}});
    PageEvent("Page.loadEventFired", {{"timestamp", 2}});
    EXPECT_EQ(loaded, (std::vector<TabId>{tab, kFirstTab}));

    Send({{"method", "Target.targetDestroyed"}, {"params", {{"targetId", "P2"}}}});
    EXPECT_EQ(closed, std::vector<TabId>{tab});
    EXPECT_TRUE(session.TabClosed(tab));
    // Losing the second tab must leave the first one attached, unlike the loss of the first page
    // in the test above.
    EXPECT_TRUE(session.PageAttached());
    std::optional<BrowserResult> late;
    // A closed tab does not queue calls, as it will never attach again. The failure is reported at
    // once and nothing is sent.
    session.Reload(tab, [&](const BrowserResult& r) { late = r; });
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->Ok);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ScriptedBrowser, TheBrowsersEndFailsEverythingWaiting) {
    std::vector<BrowserResult> results;
    auto keep = [&](const BrowserResult& r) { results.push_back(r); };
    session.Navigate("/a.htm", keep);  // still waiting for the page
    // Needs no page, so it goes to the outgoing buffer directly while the navigation before it is
    // held back.
    session.CloseBrowser(keep);        // sent
    session.BrowserEnded();
    session.BringToFront(keep);  // after the end
    ASSERT_EQ(results.size(), 3u);
    for (const BrowserResult& r : results) {
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Error, "The browser has ended.");
    }
    // Nobody took the opening commands or the close command out of the buffer, so this shows that
    // unsent bytes are dropped at the end.
    EXPECT_TRUE(session.Outgoing().empty());
}

TEST_F(ScriptedBrowser, ReplyToNoCommandAndGarbageAreIgnored) {
    // The length is given because of the zero bytes: 22 for the reply, 8 for the other text and
    // one zero after each make 32. The unknown id is well formed, so only the second message
    // counts as malformed.
    session.Feed(std::string("{\"id\":999,\"result\":{}}\0not json\0", 32));
    EXPECT_EQ(session.MalformedMessages(), 1u);
    // Goes through the whole opening exchange to show that the session still works after the bad
    // input.
    Attach();
}

}  // namespace
}  // namespace tagloom::devtools
