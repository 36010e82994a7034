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

// The error numbers of failures after both files are open.
inline constexpr int kReadErrorNumber = 100;
inline constexpr int kWriteErrorNumber = 101;

enum class ThesaurusOutcome { Converted, CannotOpenOutput, ReadFailed, WriteFailed };

struct ThesaurusResult {
    ThesaurusOutcome Outcome = ThesaurusOutcome::Converted;
    int ErrorNumber = 0;  // kReadErrorNumber or kWriteErrorNumber for those failures
    int Errno = 0;        // the system's own error of that failure
    std::string Path;     // the file the failure concerns
};

// Streams every line of `in` to `out` and stops at the first failed read or write.
ThesaurusResult ConvertThesaurus(LineReader& in, FileSink& out);

// The input file, opened when the command has chosen it and closed when this goes.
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

// Creates the page at `outputPath` from the open input. When the output is the input file
// itself, the page goes to a new file beside it that replaces the input only once all of
// it is written, so the input is read whole and is never lost.
ThesaurusResult ConvertThesaurusFile(ThesaurusInput& input, const std::string& outputPath);

// The caption of the message that reports an outcome other than Converted.
std::string_view ThesaurusFailureCaption(ThesaurusOutcome outcome);

}  // namespace tagloom
