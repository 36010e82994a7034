#pragma once
// Index files, one entry per line with an optional URL after a tag character, to headings,
// nested lists and links.

#include <cstdint>
#include <string>

#include "base/document_buffer.h"
#include "base/sink.h"

namespace tagloom {

struct IndexOptions {
    // Splits an entry into text and URL at its last occurrence; 0 splits nothing.
    char UrlTag = ' ';
    std::int16_t HeadLevels = 0;
};

// Writes the HTML of the index in `document`. Entry bytes are copied unescaped, straight
// from the document. An entry also ends at a tab (the rest of the line is an entry one level
// deeper) and at the end of the document; an LF alone reads as CR LF.
void ConvertIndex(const DocumentBuffer& document, const IndexOptions& options, Sink& out);

}  // namespace tagloom
