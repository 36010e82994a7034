// thesrecip's passes: thesaurus lines into the model together with the reciprocal of each
// relation, and the model back out as sorted lines.
#pragma once

#include "base/sink.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"
#include "thesaurus/run_error.h"

namespace tagloom {

// Reads every line into model, which starts with RelationTable::ForRecip(), adding the
// reciprocal triple of each relation that has one.
RunError ReadThesaurusLines(LineReader& reader, ThesaurusModel& model);

// Writes every triple in order, unchanged.
RunError WriteTriples(const ThesaurusModel& model, Sink& sink);

}  // namespace tagloom
