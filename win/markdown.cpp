/*
 * Converts Markdown to HTML with md4c, then makes the headings link targets. MarkdownToHtml
 * gathers the renderer's output in one string, and NameHeadings walks that string once, copying it
 * and adding an anchor inside each heading it finds. The anchor's name comes from the heading's
 * plain text by HeadingTarget, the rule a link to that heading must follow too. Nothing is kept
 * between calls.
 */
#include "win/markdown.h"

#include <md4c-html.h>

#include <map>

#include "win/text.h"

namespace win {

namespace {

// ASCII only, whatever the locale: each byte of a UTF-8 letter such as "é" counts as a separator.
bool IsWordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The text of rendered HTML: tags dropped, the entities the renderer writes decoded.
std::string PlainText(std::string_view html) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string out;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            std::size_t end = html.find('>', i);
            if (end == std::string_view::npos) {
                break;
            }
            i = end;
            continue;
        }
        char c = html[i];
        for (auto [name, value] : kEntities) {
            if (html.substr(i, name.size()) == name) {
                c = value;
                // The loop's own ++i steps over the last character. A decoded "&" is not read
                // again, so "&amp;lt;" gives "&lt;", not "<".
                i += name.size() - 1;
                break;
            }
        }
        out += c;
    }
    return out;
}

// Quotes stay as they are, since the result goes between tags and not into an attribute.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Each heading the renderer wrote gets a named anchor at its start; a name already taken
// gets "-2", "-3" and so on.
std::string NameHeadings(const std::string& html) {
    std::map<std::string, int> taken;
    std::string out;
    out.reserve(html.size() + html.size() / 16);
    std::size_t at = 0;
    while (true) {
        std::size_t open = html.find("<h", at);
        if (open == std::string::npos || open + 4 > html.size()) {
            break;
        }
        char level = html[open + 2];
        if (level < '1' || level > '6' || html[open + 3] != '>') {
            // Another tag, such as "<hr>": copying past "<h" makes the next search move on.
            out.append(html, at, open + 2 - at);
            at = open + 2;
            continue;
        }
        std::string close = std::string("</h") + level + ">";
        std::size_t end = html.find(close, open + 4);
        if (end == std::string::npos) {
            break;
        }
        // Entities must be decoded before naming: "R&amp;D" becomes "R&D" and then "rd"; undecoded
        // it would give "ramp-d".
        std::string name =
            HeadingTarget(PlainText(std::string_view(html).substr(open + 4, end - open - 4)));
        if (int n = ++taken[name]; n > 1) {
            name += "-" + std::to_string(n);
        }
        // Copies up to and including the opening tag; the heading's own text follows with the next
        // append.
        out.append(html, at, open + 4 - at);
        out += "<a name=\"" + name + "\"></a>";
        at = open + 4;
    }
    out.append(html, at, std::string::npos);
    return out;
}

}  // namespace

std::string HeadingTarget(std::string_view text) {
    std::string out;
    // A separator is only noted here and written before the next word byte, so leading and
    // trailing ones leave no "-".
    bool gap = false;
    for (char c : text) {
        if (c == '&' || c == '\'') {
            continue;  // a caption's mnemonic mark, an apostrophe: inside the word
        }
        if (!IsWordByte(static_cast<unsigned char>(c))) {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) {
            out += '-';
        }
        gap = false;
        out += LowerAscii(c);
    }
    return out;
}

std::string MarkdownToHtml(std::string_view markdown) {
    std::string html;
    // md4c hands over the output in pieces, so each is appended; the lambda captures nothing
    // because a C function pointer is needed.
    auto collect = [](const MD_CHAR* text, MD_SIZE size, void* into) {
        static_cast<std::string*>(into)->append(text, size);
    };
    // Raw HTML of the document is shown as text: a document is read, never run.
    unsigned flags = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
    // On failure any partial output is dropped and the source is shown as it was written, without
    // anchors.
    if (md_html(markdown.data(), static_cast<MD_SIZE>(markdown.size()), collect, &html, flags,
                0) != 0) {
        return "<pre>" + Escaped(markdown) + "</pre>";
    }
    return NameHeadings(html);
}

}  // namespace win
