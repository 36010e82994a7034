/*
 * Keeps an edit's bytes and the UTF-16 text of its widget in step. Offsets are mapped by
 * converting the text before them and measuring the result. An edit by the person is applied in
 * three steps: ScreenToBytes indexes the old bytes, Differ finds the changed span, and
 * ApplyScreenEdit splices just that span back in.
 */
#include "win/qt/screen_text.h"

#include <algorithm>

#include "win/qt/qt_text.h"

namespace win::qt {

QString ToScreen(const std::string& bytes) {
    QString q = Q(bytes);
    // Pairs go first: were the lone CR replaced before them, each CR LF would become two line
    // ends.
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(u'\r', u'\n');  // a lone CR breaks the line there too
    return q;
}

std::string FromScreen(const QString& text, bool multiline) {
    if (!multiline) {
        return Bytes(text);
    }
    QString q = text;
    q.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return Bytes(q);
}

// An offset past the end counts as the end. In "a\r\nb" offset 3 gives position 2, the line end
// being one character on the screen.
int ScreenPos(const std::string& bytes, std::size_t offset, bool multiline) {
    std::string prefix = bytes.substr(0, std::min(offset, bytes.size()));
    return static_cast<int>((multiline ? ToScreen(prefix) : Q(prefix)).size());
}

std::size_t BytePos(const QString& screen, int pos, bool multiline) {
    return FromScreen(screen.left(pos), multiline).size();
}

// One entry per UTF-16 unit, then the end. "é\r\nx" is five bytes and three units, giving 0, 2, 4,
// 5.
std::vector<std::size_t> ScreenToBytes(const std::string& bytes, qsizetype screenLength) {
    std::vector<std::size_t> starts;
    starts.reserve(static_cast<std::size_t>(screenLength) + 1);
    auto continuation = [&](std::size_t i) {
        return i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
    };
    for (std::size_t i = 0; i < bytes.size();) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        if (bytes.compare(i, 2, "\r\n") == 0) {
            length = 2;
        } else if (lead >= 0xC2 && lead <= 0xF4) {
            std::size_t n = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            std::size_t k = 1;
            while (k < n && continuation(i + k)) {
                ++k;
            }
            length = k == n ? n : 1;
        }
        // Decoding the piece tells how many units it takes: a four-byte character takes two, and
        // both map to its first byte.
        qsizetype shown = lead < 0x80 ? 1 : Q(bytes.substr(i, length)).size();
        for (qsizetype c = 0; c < shown; ++c) {
            starts.push_back(i);
        }
        i += length;
    }
    starts.push_back(bytes.size());
    if (static_cast<qsizetype>(starts.size()) != screenLength + 1) {
        return {};
    }
    return starts;
}

// The end is matched first, held back by the cursor. From "aa" to "aaa", cursor 1 gives suffix 2
// and prefix 0; cursor 3 gives suffix 0 and prefix 2.
Difference Differ(const QString& before, const QString& after, qsizetype cursor) {
    Difference d;
    qsizetype shorter = std::min(before.size(), after.size());
    qsizetype limit =
        std::min(shorter, after.size() - std::clamp<qsizetype>(cursor, 0, after.size()));
    while (d.Suffix < limit &&
           before[before.size() - 1 - d.Suffix] == after[after.size() - 1 - d.Suffix]) {
        ++d.Suffix;
    }
    if (d.Suffix > 0 && before[before.size() - d.Suffix].isLowSurrogate()) {
        --d.Suffix;  // never between the halves of one character
    }
    // Stopping short of the suffix keeps the two from overlapping in the shorter text.
    while (d.Prefix < shorter - d.Suffix && before[d.Prefix] == after[d.Prefix]) {
        ++d.Prefix;
    }
    if (d.Prefix > 0 && before[d.Prefix - 1].isHighSurrogate()) {
        --d.Prefix;
    }
    return d;
}

// The edit's bytes after the person changed its screen text from before to after: only
// the part that changed is taken from the screen, so the rest keeps its bytes (line ends
// of other kinds, bytes that are no UTF-8). Typed line ends are CR LF.
std::string ApplyScreenEdit(const std::string& bytes, const QString& before, const QString& after,
                            qsizetype cursor) {
    std::vector<std::size_t> starts = ScreenToBytes(bytes, before.size());
    // Success always holds at least the end entry, so empty means no mapping; then the whole
    // screen text is taken, each line end as CR LF.
    if (starts.empty()) {
        return FromScreen(after, true);
    }
    Difference d = Differ(before, after, cursor);
    // With bytes "a\rb", typing x before the b gives prefix 2 and suffix 1, so both ends are byte
    // 2 and the lone CR survives.
    std::size_t from = starts[static_cast<std::size_t>(d.Prefix)];
    std::size_t to = starts[static_cast<std::size_t>(before.size() - d.Suffix)];
    return bytes.substr(0, from) +
           FromScreen(after.mid(d.Prefix, after.size() - d.Prefix - d.Suffix), true) +
           bytes.substr(to);
}

}  // namespace win::qt
