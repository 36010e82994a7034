#include "thesaurus/recip.h"

#include <array>
#include <new>
#include <string>

namespace tagloom {

RunError ReadThesaurusLines(LineReader& reader, ThesaurusModel& model) {
    try {
        std::string spill;
        std::array<ThesaurusLineView, 64> batch;
        std::size_t count = 0;
        std::size_t next = 0;
        // Sorted files hold the lines of a term together: the term of the line before is
        // known without a search. Their terms come in the store order, which spares sorting
        // the store when every string is also a term of some line.
        std::string_view lastTerm;
        TermId lastTermId = kNoTerm;
        for (;;) {
            if (next == count) {
                next = 0;
                count = reader.ReadFieldLines(batch.data(), batch.size(), spill);
                if (count == 0 || reader.Error() != 0) {
                    break;
                }
            }
            const ThesaurusLineView& fields = batch[next++];
            std::int16_t relation = 0;
            if (RunError error = model.Relations.FindRelation(fields.Relation, relation)) {
                return error;
            }
            // Interned once for both directions.
            TermId term = lastTermId;
            TermId value = kNoTerm;
            if (fields.Term != lastTerm) {
                if (RunError error = model.Terms.Intern(fields.Term, term)) {
                    return error;
                }
                model.Terms.OfferInOrder(term);
                lastTerm = model.Terms.TextOf(term);
                lastTermId = term;
            }
            if (RunError error = model.Terms.Intern(fields.Value, value)) {
                return error;
            }
            if (RunError error = model.Triples.Add({relation, term, value})) {
                return error;
            }
            std::int16_t reciprocal = model.Relations.ReciprocalOf(relation);
            if (reciprocal >= 0) {
                if (RunError error = model.Triples.Add({reciprocal, value, term})) {
                    return error;
                }
            }
        }
        if (reader.Error() != 0) {
            return {RunErrorCode::DiskRead, CodeLocation::ReadThesaurusLine};
        }
        return {};
    } catch (const std::bad_alloc&) {
        return {RunErrorCode::HeapOverflow, CodeLocation::ReadThesaurusLines};
    }
}

RunError WriteTriples(const ThesaurusModel& model, Sink& sink) {
    const auto end = model.Triples.end();
    for (auto at = model.Triples.begin(); at != end; ++at) {
        at.FetchAhead(end);
        if (RunError error = WriteTriple(sink, model, *at, CodeLocation::WriteCompletedLine)) {
            return error;
        }
    }
    return {};
}

}  // namespace tagloom
