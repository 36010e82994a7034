#pragma once
// The conversions of text files to pages: outlines, index files and thesaurus lines.

#include <cstdint>
#include <string>

#include "base/document_buffer.h"
#include "convert/index.h"
#include "ops/destination.h"
#include "ops/outcome.h"
#include "thesaurus/line.h"

namespace tagloom::ops {

// "&Indented >" and "I&ndex >": the page, then "File converted" or "Could not create file".
Outcome ConvertOutlineTo(const DocumentBuffer& outline, std::int16_t headLevels,
                         Destination& to);
Outcome ConvertIndexTo(const DocumentBuffer& index, const IndexOptions& options,
                       Destination& to);

// "&Thesaurus >": the page of the lines read from the file named `inputName`. A failed read
// or write ends it with its message; nothing replaces the output then.
Outcome WriteThesaurusPage(LineReader& lines, const std::string& inputName, Destination& to);

// The thesaurus input, opened when the command has chosen it and closed when this goes.
class ThesaurusInput {
public:
    explicit ThesaurusInput(std::string path);
    ~ThesaurusInput();
    ThesaurusInput(const ThesaurusInput&) = delete;
    ThesaurusInput& operator=(const ThesaurusInput&) = delete;

    bool Opened() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// The page of the open input written to `outputPath`. The page replaces what is there only
// once all of it is written, so an output that is the input itself is read to its end first.
Outcome ConvertThesaurusFileTo(ThesaurusInput& input, const std::string& outputPath);

}  // namespace tagloom::ops
