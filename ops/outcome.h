#pragma once
// What an operation reports: its messages in the order the window shows them, and whether
// it failed.

#include <string>
#include <utility>
#include <vector>

#include "ops/texts.h"

namespace tagloom {

struct Outcome {
    std::vector<Message> Messages;
    bool Ok = true;  // false once a stop message is among them

    void Tell(const MessageText& text, std::string body = {}, int error = 0) {
        Messages.push_back(Message{text, std::move(body), error});
        if (text.Kind == Icon::Stop) {
            Ok = false;
        }
    }
    void Append(Outcome other) {
        for (Message& message : other.Messages) {
            Messages.push_back(std::move(message));
        }
        Ok = Ok && other.Ok;
    }
};

}  // namespace tagloom
