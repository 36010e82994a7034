#pragma once
// Thesaurus line files to a linked HTML page: a heading with an anchor for every term, a
// subheading for every relation, and links between the terms of the term relations.

#include <string>
#include <string_view>

#include "base/sink.h"
#include "thesaurus/line.h"

namespace tagloom {

// Writes the page one line at a time; the input is expected sorted by term, so a new main
// heading starts whenever the term changes.
class ThesaurusPage {
  public:
    explicit ThesaurusPage(Sink& out) : out_(out) {}
    void WriteLine(std::string_view line);

  private:
    void WriteLinkList(std::string_view value);

    Sink& out_;
    std::string currentTerm_;
    std::string currentRelation_;
};

// The relation codes whose value is a list of terms joined by "+"; exact, letter case included.
bool IsListRelation(std::string_view code);

enum class ThesaurusOutcome { Converted, ReadFailed, WriteFailed };

struct ThesaurusResult {
    ThesaurusOutcome Outcome = ThesaurusOutcome::Converted;
    int Errno = 0;  // the system's own error of a failure
};

// Streams every line of `in` to `out` and stops at the first failed read or write.
ThesaurusResult ConvertThesaurus(LineReader& in, Sink& out);

}  // namespace tagloom
