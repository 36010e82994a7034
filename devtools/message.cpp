/*
 * Turns the pipe's bytes into messages and commands into bytes. MessageFramer cuts the stream at
 * zero bytes and keeps an unfinished message between calls; ParseDevToolsMessage then sorts each
 * text into a reply or an event. FrameCommand goes the other way. The member readers and the
 * base64 decoder answer malformed input with an empty value instead of throwing.
 */
#include "devtools/message.h"

#include <cstring>

namespace tagloom::devtools {

// One call may complete several messages or none. With a limit of 4, "abc" followed by "de", a
// zero byte and "f" drops the first message, as 3 + 2 exceeds 4, counts it once and starts a new
// one with "f".
void MessageFramer::Feed(std::string_view bytes, std::vector<std::string>& messages) {
    while (!bytes.empty()) {
        const void* found = std::memchr(bytes.data(), '\0', bytes.size());
        std::size_t end =
            found != nullptr ? static_cast<const char*>(found) - bytes.data() : bytes.size();
        std::string_view piece = bytes.substr(0, end);
        switch (state_) {
            case FrameState::Collecting:
                // Tested before appending, so partial_ never holds more than limit_ bytes; a
                // message of exactly the limit is kept.
                if (partial_.size() + piece.size() > limit_) {
                    partial_.clear();
                    partial_.shrink_to_fit();
                    state_ = FrameState::Discarding;
                } else {
                    partial_.append(piece);
                }
                break;
            case FrameState::Discarding:
                break;
        }
        if (found == nullptr) {
            return;
        }
        if (state_ == FrameState::Collecting) {
            messages.push_back(std::move(partial_));
        } else {
            ++discarded_;
        }
        // A moved-from string has an unspecified value, so it is cleared before the next message
        // is collected.
        partial_.clear();
        state_ = FrameState::Collecting;
        bytes.remove_prefix(end + 1);
    }
}

std::string StringMember(const Json& object, const char* key) {
    if (!object.is_object()) {
        return {};
    }
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The pointer leads into `object` and is good only while that object lives unchanged.
const Json* ObjectMember(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto it = object.find(key);
    return it != object.end() && it->is_object() ? &*it : nullptr;
}

bool BoolMember(const Json& object, const char* key) {
    if (!object.is_object()) {
        return false;
    }
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<DevToolsMessage> ParseDevToolsMessage(std::string_view text) {
    Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a failed parse gives a discarded value, which is no object either.
    if (!json.is_object()) {
        return std::nullopt;
    }
    DevToolsMessage message;
    message.SessionId = StringMember(json, "sessionId");
    message.Body = Json::object();
    auto id = json.find("id");
    // An id alone makes the message a reply, even if it also names a method. One that is not an
    // integer could match no command, so the message is rejected.
    if (id != json.end()) {
        if (!id->is_number_integer()) {
            return std::nullopt;
        }
        message.Type = DevToolsMessage::Kind::Reply;
        message.Id = id->get<std::int64_t>();
        if (const Json* error = ObjectMember(json, "error")) {
            message.Failed = true;
            message.Error = StringMember(*error, "message");
        } else if (ObjectMember(json, "result") != nullptr) {
            // Looked up again because ObjectMember gives a const pointer, from which the result,
            // possibly large, could only be copied.
            message.Body = std::move(*json.find("result"));
        }
        return message;
    }
    message.Method = StringMember(json, "method");
    if (message.Method.empty()) {
        return std::nullopt;
    }
    if (ObjectMember(json, "params") != nullptr) {
        message.Body = std::move(*json.find("params"));
    }
    return message;
}

std::string FrameCommand(std::int64_t id, std::string_view method, const Json& params,
                         std::string_view sessionId) {
    Json command = {{"id", id}, {"method", method}, {"params", params}};
    // Without a session id the command addresses the browser itself.
    if (!sessionId.empty()) {
        command["sessionId"] = sessionId;
    }
    // Texts we send are UTF-8 already; replacing is only a guard against a throw.
    std::string text = command.dump(-1, ' ', false, Json::error_handler_t::replace);
    text.push_back('\0');
    return text;
}

namespace {

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

// Four characters carry 6 bits each and make three bytes. "TWE=" gives the values 19, 22, 4 and 0,
// the group 0x4D6100 and, with one padding sign, the two bytes "Ma".
std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            unsigned char c = static_cast<unsigned char>(text[i + k]);
            int value = Base64Value(c);
            // Padding counts only as the third or fourth character of the last group. Once seen,
            // nothing but padding may follow, so "TQ=A" is rejected.
            if (c == '=' && last && k >= 2) {
                ++padding;
                value = 0;
            } else if (value < 0 || padding > 0) {
                return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        out.push_back(static_cast<char>(group >> 16));
        if (padding < 2) {
            out.push_back(static_cast<char>((group >> 8) & 0xFF));
        }
        if (padding < 1) {
            out.push_back(static_cast<char>(group & 0xFF));
        }
    }
    return out;
}

}  // namespace tagloom::devtools
