#pragma once
// An edit's bytes and what its widget shows, mapped both ways. The screen shows CR LF
// (and a lone CR) as one line end and decodes UTF-8; what the person types is taken back
// so that only the part that changed leaves the screen, and the rest keeps its bytes.

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

namespace win::qt {

// The edit's text as a multi-line widget shows it, and typed text back as bytes (typed
// line ends are CR LF in a multi-line edit).
QString ToScreen(const std::string& bytes);
std::string FromScreen(const QString& text, bool multiline);

// Character position on the screen of a byte offset of the edit's text, and back.
int ScreenPos(const std::string& bytes, std::size_t offset, bool multiline);
std::size_t BytePos(const QString& screen, int pos, bool multiline);

// Where each character that a multi-line edit shows begins in its bytes, and the end: CR LF
// is one character there, and so is each byte that is no UTF-8. Empty when the screen has
// another length than this gives, so that nothing is mapped wrongly.
std::vector<std::size_t> ScreenToBytes(const std::string& bytes, qsizetype screenLength);

// Where two screen texts differ: the lengths of their common start and end. The end
// stays after the cursor: what was typed ends there, which settles where a character went
// that repeats its neighbour.
struct Difference {
    qsizetype Prefix = 0;
    qsizetype Suffix = 0;
    bool operator==(const Difference&) const = default;
};
Difference Differ(const QString& before, const QString& after, qsizetype cursor);

// The edit's bytes after the person changed its screen text from before to after.
std::string ApplyScreenEdit(const std::string& bytes, const QString& before, const QString& after,
                            qsizetype cursor);

}  // namespace win::qt
