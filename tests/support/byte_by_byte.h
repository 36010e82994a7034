#pragma once
// A source that gives its bytes only one at a time, so a reader takes none of them whole:
// what it reads is what a reader that takes blocks must read too.

#include <string>
#include <utility>

#include "base/byte_source.h"

namespace tagloom::test {

class ByteByByte : public ByteSource {
public:
    explicit ByteByByte(std::string text) : memory_(std::move(text)) { ok_ = memory_.Ok(); }
    unsigned char ReadByte() override {
        unsigned char c = memory_.ReadByte();
        ok_ = memory_.Ok();
        return c;
    }

private:
    MemorySource memory_;
};

}  // namespace tagloom::test
