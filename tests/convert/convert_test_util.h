#pragma once
// Shared pieces of the converter tests.

#include <gtest/gtest.h>

#include <string>

#include "base/document_buffer.h"
#include "tests/support/scratch.h"

namespace tagloom {

inline DocumentBuffer Doc(std::string bytes) {
    return DocumentBuffer{std::move(bytes)};
}

// A private directory for files, removed after each test.
using ScratchDir = test::ScratchTest;

}  // namespace tagloom
