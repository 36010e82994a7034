/*
 * Runs each converter inside WriteTo, so its output passes through the destination's Sink between
 * Open and Finish. Outlines and index files share ConvertTo, which adds the success notice. The
 * thesaurus path turns the converter's result into messages instead, and tells nothing on success.
 */
#include "ops/convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/outline.h"
#include "convert/thesaurus_page.h"

namespace tagloom::ops {

namespace {

Outcome ConvertTo(Destination& to, const std::function<void(Sink&)>& convert) {
    return WriteTo(to, kCouldNotCreateFile, kCouldNotCreateFile, [&](Sink& out, Outcome& told) {
        convert(out);
        TellWritten(to, kFileConverted, told);
    });
}

}  // namespace

Outcome ConvertOutlineTo(const DocumentBuffer& outline, std::int16_t headLevels,
                         Destination& to) {
    return ConvertTo(to, [&](Sink& out) { ConvertIndentedOutline(outline, headLevels, out); });
}

Outcome ConvertIndexTo(const DocumentBuffer& index, const IndexOptions& options,
                       Destination& to) {
    return ConvertTo(to, [&](Sink& out) { ConvertIndex(index, options, out); });
}

Outcome WriteThesaurusPage(LineReader& lines, const std::string& inputName, Destination& to) {
    return WriteTo(to, kCouldNotOpenOutputFile, kOutputWriteFailed, [&](Sink& out, Outcome& told) {
        ThesaurusResult result = ConvertThesaurus(lines, out);
        // A stop message told here makes the outcome not Ok, so WriteTo returns before Finish and
        // the page is not put in place. A failure that shows only in Finish gets the same write
        // caption from WriteTo.
        if (result.Outcome == ThesaurusOutcome::ReadFailed) {
            told.Tell(kInputReadFailed, inputName, result.Errno);
        } else if (result.Outcome == ThesaurusOutcome::WriteFailed) {
            told.Tell(kOutputWriteFailed, to.Name(), result.Errno);
        }
    });
}

ThesaurusInput::ThesaurusInput(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // A folder opens read-only without an error, so it is turned away here; Opened() is then
    // false.
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
}

ThesaurusInput::~ThesaurusInput() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Outcome ConvertThesaurusFileTo(ThesaurusInput& input, const std::string& outputPath) {
    FileDestination to(outputPath);
    LineReader reader(input.Fd());
    return WriteThesaurusPage(reader, input.Path(), to);
}

}  // namespace tagloom::ops
