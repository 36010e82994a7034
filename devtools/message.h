#pragma once
// The browser's side of the DevTools pipe as bytes: messages are JSON texts, each ended by
// a zero byte. Reading them never trusts the browser: a text that is not JSON, a message
// of the wrong shape or one that grows past the limit is dropped, never read beyond.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tagloom::devtools {

using Json = nlohmann::json;

// Splits the byte stream into messages. A message longer than the limit is discarded up
// to its ending zero byte, so one oversized reply cannot exhaust memory.
class MessageFramer {
  public:
    static constexpr std::size_t kDefaultLimit = 256u << 20;

    explicit MessageFramer(std::size_t limit = kDefaultLimit) : limit_(limit) {}

    // Appends the bytes; every message they complete is added to `messages`.
    void Feed(std::string_view bytes, std::vector<std::string>& messages);
    std::size_t Discarded() const { return discarded_; }

  private:
    enum class FrameState {
        Collecting = 0,  // bytes belong to the message being read
        Discarding = 1,  // the message outgrew the limit: skip to its zero byte
    };
    std::size_t limit_;
    FrameState state_ = FrameState::Collecting;
    std::string partial_;
    std::size_t discarded_ = 0;
};

// One message from the browser: a reply to a command of ours, or an event.
struct DevToolsMessage {
    enum class Kind { Reply, Event };
    Kind Type = Kind::Event;
    std::int64_t Id = 0;    // replies
    bool Failed = false;    // replies: the browser answered with an error
    std::string Error;      // its message
    std::string Method;     // events
    std::string SessionId;  // "" for the browser itself
    Json Body;              // a reply's result or an event's params; always an object
};

// Reads one message text; nothing when it is not JSON or not shaped as a message.
std::optional<DevToolsMessage> ParseDevToolsMessage(std::string_view text);

// One command as the browser reads it, its ending zero byte included.
std::string FrameCommand(std::int64_t id, std::string_view method, const Json& params,
                         std::string_view sessionId);

// Members read without trusting the shape: a missing member or one of another type
// gives the empty value.
std::string StringMember(const Json& object, const char* key);
const Json* ObjectMember(const Json& object, const char* key);
bool BoolMember(const Json& object, const char* key);

// Standard base64 with padding; nothing for any byte outside the alphabet or a bad length.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace tagloom::devtools
