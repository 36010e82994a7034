// thesimport's whole path over fuzz bytes: the dump read into the model, then the writing pass.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "thesaurus/import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tagloom::LineReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    tagloom::ThesaurusModel model(tagloom::RelationTable::ForImport());
    tagloom::RunError error = tagloom::ReadDump(reader, model);
    if (error && error.Code != tagloom::RunErrorCode::CollectionOverflow) {
        std::abort();
    }
    tagloom::StringSink sink;
    if (tagloom::WriteImportLines(model, sink)) {
        std::abort();
    }
    // Every stored term that is no note has at least one line, and every line ends in CR LF.
    std::size_t terms = 0;
    for (tagloom::TermId id : model.Terms) {
        terms += model.Terms.TextOf(id).front() != tagloom::kNoteMark;
    }
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = sink.Bytes.find("\r\n", at)) != std::string::npos; at += 2) {
        ++lines;
    }
    if (lines < terms || (!sink.Bytes.empty() && !sink.Bytes.ends_with("\r\n"))) {
        std::abort();
    }
    return 0;
}
