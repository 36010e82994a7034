#include "preview/page_links.h"

#include <algorithm>
#include <filesystem>

#include "site/link.h"

namespace tagloom::preview {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = Lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Names and values are kept only this long: no address of a local file is longer, and a
// page of garbage cannot make the reader grow.
constexpr std::size_t kLongestName = 32;
constexpr std::size_t kLongestValue = 8192;

void Keep(std::string& text, char c, std::size_t limit) {
    if (text.size() < limit) {
        text.push_back(c);
    }
}

// Whether the blank-separated list of words holds the word, letter case aside.
bool HasWord(std::string_view list, std::string_view word) {
    std::size_t start = 0;
    while (start < list.size()) {
        while (start < list.size() && IsBlank(list[start])) {
            ++start;
        }
        std::size_t end = start;
        while (end < list.size() && !IsBlank(list[end])) {
            ++end;
        }
        std::string_view one = list.substr(start, end - start);
        if (one.size() == word.size()) {
            bool same = true;
            for (std::size_t i = 0; i < one.size() && same; ++i) {
                same = Lower(one[i]) == word[i];
            }
            if (same) {
                return true;
            }
        }
        start = end;
    }
    return false;
}

// The character references that can stand in a file's address: "&amp;" and numeric ones
// for ASCII. Others stay as written.
std::string ReadReferences(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '&') {
            std::size_t semi = value.find(';', i);
            if (semi != std::string_view::npos && semi - i <= 8) {
                std::string_view name = value.substr(i + 1, semi - i - 1);
                if (name == "amp") {
                    out.push_back('&');
                    i = semi;
                    continue;
                }
                if (name.size() >= 2 && name[0] == '#') {
                    bool hex = name[1] == 'x' || name[1] == 'X';
                    unsigned code = 0;
                    bool ok = name.size() > (hex ? 2u : 1u);
                    for (std::size_t k = hex ? 2 : 1; k < name.size() && ok; ++k) {
                        int digit = hex ? HexValue(name[k])
                                        : (name[k] >= '0' && name[k] <= '9' ? name[k] - '0' : -1);
                        ok = digit >= 0 && code < 0x10000;
                        code = code * (hex ? 16 : 10) + static_cast<unsigned>(digit);
                    }
                    if (ok && code > 0 && code < 0x80) {
                        out.push_back(static_cast<char>(code));
                        i = semi;
                        continue;
                    }
                }
            }
        }
        out.push_back(value[i]);
    }
    return out;
}

}  // namespace

void LinkReader::Feed(char c) {
    switch (state_) {
        case ReadState::Text:
            if (c == '<') {
                state_ = ReadState::TagOpen;
            }
            return;
        case ReadState::TagOpen:
            if (IsLetter(c)) {
                tag_.assign(1, Lower(c));
                attributes_.clear();
                state_ = ReadState::TagName;
            } else if (c == '/') {
                state_ = ReadState::EndTag;
            } else if (c == '!' || c == '?') {
                declaration_.clear();
                state_ = ReadState::Declaration;
            } else if (c != '<') {
                state_ = ReadState::Text;
            }
            return;
        case ReadState::TagName:
            if (IsBlank(c) || c == '/') {
                state_ = ReadState::BeforeAttribute;
            } else if (c == '>') {
                StartTag();
            } else {
                Keep(tag_, Lower(c), kLongestName);
            }
            return;
        case ReadState::EndTag:
            if (c == '>') {
                state_ = ReadState::Text;
            }
            return;
        case ReadState::BeforeAttribute:
            if (c == '>') {
                StartTag();
            } else if (!IsBlank(c) && c != '/') {
                name_.assign(1, Lower(c));
                value_.clear();
                state_ = ReadState::AttributeName;
            }
            return;
        case ReadState::AttributeName:
            if (c == '=') {
                state_ = ReadState::BeforeValue;
            } else if (IsBlank(c)) {
                state_ = ReadState::AfterAttributeName;
            } else if (c == '/') {
                EndAttribute();
                state_ = ReadState::BeforeAttribute;
            } else if (c == '>') {
                EndAttribute();
                StartTag();
            } else {
                Keep(name_, Lower(c), kLongestName);
            }
            return;
        case ReadState::AfterAttributeName:
            if (c == '=') {
                state_ = ReadState::BeforeValue;
            } else if (c == '>') {
                EndAttribute();
                StartTag();
            } else if (!IsBlank(c)) {
                EndAttribute();
                if (c == '/') {
                    state_ = ReadState::BeforeAttribute;
                } else {
                    name_.assign(1, Lower(c));
                    state_ = ReadState::AttributeName;
                }
            }
            return;
        case ReadState::BeforeValue:
            if (c == '"') {
                state_ = ReadState::DoubleQuoted;
            } else if (c == '\'') {
                state_ = ReadState::SingleQuoted;
            } else if (c == '>') {
                EndAttribute();
                StartTag();
            } else if (!IsBlank(c)) {
                Keep(value_, c, kLongestValue);
                state_ = ReadState::Unquoted;
            }
            return;
        case ReadState::DoubleQuoted:
        case ReadState::SingleQuoted:
            if (c == (state_ == ReadState::DoubleQuoted ? '"' : '\'')) {
                EndAttribute();
                state_ = ReadState::BeforeAttribute;
            } else {
                Keep(value_, c, kLongestValue);
            }
            return;
        case ReadState::Unquoted:
            if (IsBlank(c)) {
                EndAttribute();
                state_ = ReadState::BeforeAttribute;
            } else if (c == '>') {
                EndAttribute();
                StartTag();
            } else {
                Keep(value_, c, kLongestValue);
            }
            return;
        case ReadState::Declaration:
            if (c == '>') {
                state_ = ReadState::Text;
            } else if (declaration_.size() < 2) {
                declaration_.push_back(c);
                if (declaration_ == "--") {
                    dashes_ = 0;
                    state_ = ReadState::Comment;
                }
            }
            return;
        case ReadState::Comment:
            if (c == '>' && dashes_ >= 2) {
                state_ = ReadState::Text;
            }
            dashes_ = c == '-' ? dashes_ + 1 : 0;
            return;
        case ReadState::RawText:
            if (Lower(c) == rawEnd_[rawMatched_]) {
                if (++rawMatched_ == rawEnd_.size()) {
                    rawMatched_ = 0;
                    state_ = ReadState::EndTag;
                }
            } else {
                rawMatched_ = c == '<' ? 1 : 0;
            }
            return;
    }
}

void LinkReader::EndAttribute() {
    attributes_.emplace_back(std::move(name_), std::move(value_));
    name_.clear();
    value_.clear();
}

void LinkReader::StartTag() {
    auto attribute = [&](std::string_view name) -> const std::string* {
        // The first of a name counts, as browsers read it.
        for (const auto& [key, value] : attributes_) {
            if (key == name) {
                return &value;
            }
        }
        return nullptr;
    };
    const std::string* address = nullptr;
    if (tag_ == "link") {
        const std::string* rel = attribute("rel");
        if (rel != nullptr && (HasWord(*rel, "stylesheet") || HasWord(*rel, "icon"))) {
            address = attribute("href");
        }
    } else if (tag_ == "script" || tag_ == "img") {
        address = attribute("src");
    } else if (tag_ == "base" && !base_) {
        if (const std::string* href = attribute("href")) {
            base_ = ReadReferences(*href);
        }
    }
    if (address != nullptr && !address->empty()) {
        links_.push_back(ReadReferences(*address));
    }
    state_ = ReadState::Text;
    if (tag_ == "script" || tag_ == "style") {
        rawEnd_ = "</" + tag_;
        rawMatched_ = 0;
        state_ = ReadState::RawText;
    }
    attributes_.clear();
}

std::optional<std::string> LocalPath(const std::string& pagePath, std::string_view address) {
    // Paths from "/" are the machine's own: a page here is a file, not a site's page.
    site::ResolvedLink link = site::ResolveLink(address, {"/", pagePath, false});
    if (!link.Local || link.Path.empty()) {
        return std::nullopt;
    }
    return link.Path;
}

std::vector<std::string> LinkedFiles(const std::string& pagePath, const LinkReader& reader) {
    site::LinkBase base{"/", pagePath, false};
    if (reader.Base()) {
        base = site::Rebase(base, *reader.Base());
    }
    std::string tree = std::filesystem::path(pagePath).parent_path().string();
    if (tree.empty() || tree.back() != '/') {
        tree += '/';
    }
    std::vector<std::string> files;
    for (const std::string& address : reader.Links()) {
        site::ResolvedLink link = site::ResolveLink(address, base);
        const std::string& path = link.Path;
        if (link.Local && path.size() > tree.size() && path.compare(0, tree.size(), tree) == 0 &&
            path.back() != '/' && std::find(files.begin(), files.end(), path) == files.end()) {
            files.push_back(path);
        }
    }
    return files;
}

}  // namespace tagloom::preview
