// thesrecip's whole path over fuzz bytes, then once more over its own output.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "thesaurus/recip.h"

namespace {

std::string Complete(std::string_view bytes) {
    tagloom::LineReader reader(bytes);
    tagloom::ThesaurusModel model(tagloom::RelationTable::ForRecip());
    tagloom::RunError error = tagloom::ReadThesaurusLines(reader, model);
    // A full collection is an accepted outcome for large input, and the model is still written
    // with what it holds. Any other read error aborts.
    if (error && error.Code != tagloom::RunErrorCode::CollectionOverflow) {
        std::abort();
    }
    tagloom::StringSink sink;
    if (tagloom::WriteTriples(model, sink)) {
        std::abort();
    }
    return sink.Bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string once = Complete(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!once.empty() && !once.ends_with("\r\n")) {
        std::abort();
    }
    // The second result is dropped, not compared: this pass only requires that the output can be
    // read and written again without error.
    Complete(once);
    return 0;
}
