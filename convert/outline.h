#pragma once
// Plain-text outlines, indented by tabs and spaces, to headings and nested lists.

#include <cstdint>
#include <string>

#include "base/document_buffer.h"
#include "base/sink.h"

namespace tagloom {

// Writes the HTML of the outline in `document`. Levels below `headLevels` become headings,
// the deeper ones nested lists; special characters are escaped and every line end of the
// source stays one. A CR ends a line; an LF alone reads as CR LF.
void ConvertIndentedOutline(const DocumentBuffer& document, std::int16_t headLevels, Sink& out);

}  // namespace tagloom
