#include "convert/thesaurus_page.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/same_file.h"
#include "convert/messages.h"

namespace tagloom {

namespace {

constexpr std::array<std::string_view, 5> kListRelations{"USE", "UF", "BT", "NT", "RT"};

ThesaurusResult Failure(ThesaurusOutcome outcome, int number, int error, std::string path) {
    return ThesaurusResult{outcome, number, error, std::move(path)};
}

// Writes the page of `input` to `path`, reporting failures under the name `shownPath`.
ThesaurusResult WritePage(ThesaurusInput& input, const std::string& path,
                          const std::string& shownPath) {
    FileSink out(path);
    if (!out.Created()) {
        return Failure(ThesaurusOutcome::CannotOpenOutput, 0, out.Error(), shownPath);
    }
    LineReader reader(input.Fd());
    ThesaurusResult result = ConvertThesaurus(reader, out);
    if (result.Outcome == ThesaurusOutcome::Converted && !out.Close()) {
        return Failure(ThesaurusOutcome::WriteFailed, kWriteErrorNumber, out.Error(), shownPath);
    }
    if (result.Outcome == ThesaurusOutcome::ReadFailed) {
        result.Path = input.Path();
    } else {
        result.Path = shownPath;
    }
    return result;
}

// The output is the input itself: write beside it and replace it only when all went well.
ThesaurusResult ReplaceInput(ThesaurusInput& input, const std::string& outputPath) {
    char resolved[PATH_MAX];
    struct stat st {};
    if (::realpath(outputPath.c_str(), resolved) == nullptr || ::fstat(input.Fd(), &st) != 0) {
        return Failure(ThesaurusOutcome::CannotOpenOutput, 0, errno, outputPath);
    }
    std::string temp = std::string(resolved) + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return Failure(ThesaurusOutcome::CannotOpenOutput, 0, errno, outputPath);
    }
    ::fchmod(fd, st.st_mode & 07777);  // the page keeps the input's permissions
    ::close(fd);
    ThesaurusResult result = WritePage(input, temp, outputPath);
    if (result.Outcome == ThesaurusOutcome::Converted && ::rename(temp.c_str(), resolved) != 0) {
        result = Failure(ThesaurusOutcome::WriteFailed, kWriteErrorNumber, errno, outputPath);
    }
    if (result.Outcome != ThesaurusOutcome::Converted) {
        ::unlink(temp.c_str());
    }
    return result;
}

}  // namespace

bool IsListRelation(std::string_view code) {
    for (std::string_view list : kListRelations) {
        if (code == list) {
            return true;
        }
    }
    return false;
}

void ThesaurusPage::WriteLine(std::string_view line) {
    ThesaurusLine fields = SplitLine(line);
    if (fields.Term != currentTerm_) {
        out_.Write("<A NAME=\"");
        out_.Write(fields.Term);
        out_.Write("\"><H1>");
        out_.Write(fields.Term);
        out_.Write("</H1></A>\r\n");
        currentTerm_ = fields.Term;
        currentRelation_.clear();
    }
    if (fields.Relation != currentRelation_) {
        out_.Write("<H2>");
        out_.Write(fields.Relation);
        out_.Write("</H2>\r\n");
        currentRelation_ = fields.Relation;
    }
    if (IsListRelation(fields.Relation)) {
        WriteLinkList(fields.Value);
    } else {
        out_.Write(fields.Value);
        out_.Write("<BR>\r\n");
    }
}

// One link per piece between "+"; each "+" starts the next line. A "+" at the end starts no
// further piece.
void ThesaurusPage::WriteLinkList(std::string_view value) {
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t plus = value.find('+', start);
        std::string_view piece = value.substr(start, plus - start);
        out_.Write("<A HREF=\"#");
        out_.Write(piece);
        out_.Write("\">");
        out_.Write(piece);
        out_.Write("</A>\r\n");
        if (plus == std::string_view::npos) {
            break;
        }
        out_.Put('+');
        start = plus + 1;
    }
    out_.Write("<BR>\r\n");
}

ThesaurusResult ConvertThesaurus(LineReader& in, FileSink& out) {
    ThesaurusPage page(out);
    std::string line;
    while (in.ReadLine(line)) {
        if (in.Error() != 0) {
            break;  // a line cut short by the failure is not written
        }
        page.WriteLine(line);
        if (out.Failed()) {
            return Failure(ThesaurusOutcome::WriteFailed, kWriteErrorNumber, out.Error(), "");
        }
    }
    if (in.Error() != 0) {
        return Failure(ThesaurusOutcome::ReadFailed, kReadErrorNumber, in.Error(), "");
    }
    return {};
}

ThesaurusInput::ThesaurusInput(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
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

ThesaurusResult ConvertThesaurusFile(ThesaurusInput& input, const std::string& outputPath) {
    if (IsSameFile(input.Fd(), outputPath)) {
        return ReplaceInput(input, outputPath);
    }
    return WritePage(input, outputPath, outputPath);
}

std::string_view ThesaurusFailureCaption(ThesaurusOutcome outcome) {
    switch (outcome) {
        case ThesaurusOutcome::CannotOpenOutput:
            return kCouldNotOpenOutputFile;
        case ThesaurusOutcome::ReadFailed:
            return kInputReadFailed;
        case ThesaurusOutcome::WriteFailed:
            return kOutputWriteFailed;
        case ThesaurusOutcome::Converted:
            break;
    }
    return {};
}

}  // namespace tagloom
