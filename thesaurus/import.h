// thesimport's passes: a dump of ADD and LINK blocks into the model, the model into sorted
// thesaurus lines.
#pragma once

#include "base/sink.h"
#include "thesaurus/line.h"
#include "thesaurus/model.h"
#include "thesaurus/run_error.h"

namespace tagloom {

// Notes are stored with this mark in front, which keeps them apart from terms.
inline constexpr char kNoteMark = '~';

// Reads the whole dump into model, which starts with RelationTable::ForImport(). Stops at the
// first failure, a read error included.
RunError ReadDump(LineReader& reader, ThesaurusModel& model);

// Writes every triple in order, with a leading "~" removed from its second term, and gives
// each stored term that is no triple's first term a line term!SN! at its place.
RunError WriteImportLines(const ThesaurusModel& model, Sink& sink);

}  // namespace tagloom
