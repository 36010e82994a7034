/*
 * Tests the layer between raw pipe bytes and the session, without a browser. Incoming bytes are
 * split into messages at zero bytes and then parsed into replies or events, while outgoing
 * commands are framed in the same way. The remaining tests cover two conversions: base64 to bytes,
 * and a typed page address to a URL. Every function is called directly and keeps no state between
 * calls, except the framer, which holds an unfinished message until its zero byte arrives.
 */
#include "devtools/message.h"

#include <gtest/gtest.h>

#include "devtools/page_address.h"

namespace tagloom::devtools {
namespace {

using namespace std::string_literals;

TEST(MessageFramer, SplitsAtZeroBytesAcrossReads) {
    MessageFramer framer;
    std::vector<std::string> messages;
    // The s suffix keeps the embedded zero bytes; a plain literal would end at the first one. The
    // half message after the zero stays in the framer.
    framer.Feed("{\"a\":1}\0{\"b\""s, messages);
    ASSERT_EQ(messages, std::vector<std::string>{"{\"a\":1}"});
    // Completes the held half and appends it to the list. The second zero directly after it gives
    // an empty message, which is passed on and not skipped.
    framer.Feed(":2}\0\0"s, messages);
    EXPECT_EQ(messages, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", ""}));
}

TEST(MessageFramer, DropsAMessageOverTheLimitAndGoesOn) {
    MessageFramer framer(8);
    std::vector<std::string> messages;
    framer.Feed("12345", messages);
    // 5 and 4 bytes make 9, over the limit of 8, before any zero byte was seen. The rest of that
    // message, "more", is skipped up to its zero, and it counts as one discarded message.
    framer.Feed("6789", messages);  // now over the limit
    framer.Feed("more\0ok\0"s, messages);
    EXPECT_EQ(messages, std::vector<std::string>{"ok"});
    EXPECT_EQ(framer.Discarded(), 1u);
}

TEST(ParseDevToolsMessage, RepliesEventsAndErrors) {
    auto reply = ParseDevToolsMessage(R"({"id":7,"result":{"x":"y"},"sessionId":"S"})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Type, DevToolsMessage::Kind::Reply);
    EXPECT_EQ(reply->Id, 7);
    EXPECT_FALSE(reply->Failed);
    EXPECT_EQ(reply->SessionId, "S");
    EXPECT_EQ(StringMember(reply->Body, "x"), "y");

    auto error = ParseDevToolsMessage(R"({"id":8,"error":{"code":-32000,"message":"No"}})");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->Failed);
    EXPECT_EQ(error->Error, "No");

    auto event = ParseDevToolsMessage(R"({"method":"Page.loadEventFired","params":[1]})");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->Type, DevToolsMessage::Kind::Event);
    EXPECT_EQ(event->Method, "Page.loadEventFired");
    EXPECT_TRUE(event->Body.is_object());  // params of the wrong type read as empty

    // In order: empty text, broken JSON, not an object, an id that is no number, neither id nor
    // method, cut off, and a byte that is not valid UTF-8.
    for (const char* bad : {"", "nul", "[1]", "{\"id\":\"7\"}", "{\"params\":{}}", "{\"id\":1,",
                            "{\"method\":\"\xff\"}"}) {
        EXPECT_FALSE(ParseDevToolsMessage(bad)) << bad;
    }
}

TEST(FrameCommand, OneJsonTextEndedByZero) {
    auto parse = [](const std::string& text) {
        EXPECT_EQ(text.back(), '\0');
        return Json::parse(text.substr(0, text.size() - 1));
    };
    Json json = parse(FrameCommand(3, "Page.navigate", {{"url", "file:///a"}}, "S1"));
    EXPECT_EQ(json["id"], 3);
    EXPECT_EQ(json["method"], "Page.navigate");
    EXPECT_EQ(json["params"]["url"], "file:///a");
    EXPECT_EQ(json["sessionId"], "S1");
    // An empty session id leaves the member out altogether, which addresses the command to the
    // browser and not to a page.
    EXPECT_FALSE(parse(FrameCommand(4, "Browser.close", Json::object(), "")).contains("sessionId"));
}

TEST(DecodeBase64, StrictStandardAlphabet) {
    struct Case {
        const char* In;
        std::optional<std::string> Out;
    };
    // AP8A holds the 6-bit values 0, 15, 60, 0 and so gives the bytes 00 FF 00, which shows that
    // zero bytes survive. The refused ones lack padding, have it in the wrong place or in excess,
    // go on after it, or contain a line break.
    const Case cases[] = {
        {"", ""s},
        {"Y2Fm6Q==", "caf\xe9"s},
        {"YWI=", "ab"s},
        {"AP8A", "\0\xff\0"s},
        {"+/+/", "\xfb\xff\xbf"s},
        {"YWI", std::nullopt},
        {"Y=I=", std::nullopt},
        {"YQ==YQ==", std::nullopt},
        {"YW\nI=", std::nullopt},
        {"Y===", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeBase64(c.In), c.Out) << c.In;
    }
}

TEST(PageAddressToUrl, PathsBecomeFileUrlsOthersStay) {
    struct Case {
        std::string In;
        std::string Out;
    };
    // Only absolute paths are escaped in full, with % itself becoming %25. Text that already has a
    // scheme keeps its blanks and valid UTF-8, but a stray byte such as E9 is escaped, as JSON
    // could not carry it. A relative name is left alone.
    const Case cases[] = {
        {"/home/ann/web/index.htm", "file:///home/ann/web/index.htm"},
        {"/a b/#1%?.htm", "file:///a%20b/%231%25%3F.htm"},
        {"/caf\xc3\xa9/\xe9.htm", "file:///caf%C3%A9/%E9.htm"},
        {"http://127.0.0.1:8080/a b?q#x", "http://127.0.0.1:8080/a b?q#x"},
        {"file:///x/y.htm#top", "file:///x/y.htm#top"},
        {"about:blank", "about:blank"},
        {"http://h/caf\xc3\xa9\xe9", "http://h/caf\xc3\xa9%E9"},
        {"index.htm", "index.htm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageAddressToUrl(c.In), c.Out) << c.In;
    }
    EXPECT_TRUE(HasUrlScheme("view-source+x.y:z"));
    // A scheme must begin with a letter, and in the next case the slash before the colon makes it
    // a path.
    EXPECT_FALSE(HasUrlScheme("1http:x"));
    EXPECT_FALSE(HasUrlScheme("a/b:c"));
}

}  // namespace
}  // namespace tagloom::devtools
