#include "site/page.h"

#include <gumbo.h>

#include "base/bytes.h"

#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <utility>

namespace tagloom::site {

namespace {

// The parse tree lives in one arena that goes at once: no node is freed by itself, and
// gumbo's own destroy, which recurses as deep as the page nests, is never called.
void* ArenaAllocate(void* arena, std::size_t size) {
    return static_cast<std::pmr::memory_resource*>(arena)->allocate(size == 0 ? 1 : size,
                                                                    alignof(std::max_align_t));
}
void ArenaFree(void*, void*) {}

class ParseTree {
  public:
    explicit ParseTree(std::string_view html) {
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = ArenaAllocate;
        options.deallocator = ArenaFree;
        options.userdata = &arena_;
        options.max_errors = 0;  // parse errors are not ours to report
        output_ = gumbo_parse_with_options(&options, html.data(), html.size());
    }
    ParseTree(const ParseTree&) = delete;
    ParseTree& operator=(const ParseTree&) = delete;
    const GumboNode* Document() const { return output_->document; }

  private:
    std::pmr::monotonic_buffer_resource arena_{64 * 1024};
    GumboOutput* output_ = nullptr;
};

// The attribute whose value is a link, for the elements that have one.
const char* LinkAttribute(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_A:
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_LINK:
            return "href";
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_FRAME:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_AUDIO:
        case GUMBO_TAG_VIDEO:
        case GUMBO_TAG_INPUT:
            return "src";
        default:
            return nullptr;
    }
}

const char* AttributeValue(const GumboElement& element, const char* name) {
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute != nullptr ? attribute->value : nullptr;
}

const GumboNode* Child(const GumboNode* node, unsigned index) {
    return static_cast<const GumboNode*>(node->v.element.children.data[index]);
}

bool IsElement(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Copies the parser makes of a formatting element that stays open across others: the
// start tag they stand for is the original's, which is read already.
bool IsCopy(const GumboNode* node) {
    return (node->parse_flags & (GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT |
                                 GUMBO_INSERTION_ADOPTION_AGENCY_CLONED)) != 0;
}

bool IsAsciiWhitespace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Collects a text with whitespace runs made one space and control bytes dropped, until
// it holds more than the limit.
class TextCollector {
  public:
    bool Full() const { return text_.size() > kMaxTargetText; }
    void Add(const char* text) {
        for (const char* p = text; *p != '\0' && !Full(); ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (IsAsciiWhitespace(c)) {
                pendingSpace_ = !text_.empty();
            } else if (c >= 32) {
                if (pendingSpace_) {
                    text_ += ' ';
                    pendingSpace_ = false;
                }
                text_ += static_cast<char>(c);
            }
        }
    }
    // Trimmed (leading spaces were never taken), cut at a character boundary.
    std::string Take() {
        std::size_t end = std::min(text_.size(), kMaxTargetText);
        if (end < text_.size()) {
            while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) {
                --end;
            }
        }
        while (end > 0 && text_[end - 1] == ' ') {
            --end;
        }
        text_.resize(end);
        return std::move(text_);
    }

  private:
    std::string text_;
    bool pendingSpace_ = false;
};

// The text content of an element, as the document has it: template contents and
// comments are not part of it.
std::string TextOf(const GumboNode* element) {
    TextCollector text;
    std::vector<const GumboNode*> stack{element};
    while (!stack.empty() && !text.Full()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        switch (node->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE:
                text.Add(node->v.text.text);
                break;
            case GUMBO_NODE_ELEMENT:
                for (unsigned i = node->v.element.children.length; i-- > 0;) {
                    stack.push_back(Child(node, i));
                }
                break;
            default:
                break;
        }
    }
    return text.Take();
}

// Turns byte offsets, taken in increasing order, into lines and columns.
class Locator {
  public:
    explicit Locator(std::string_view text) : text_(text) {}
    SourcePlace At(std::size_t offset) {
        if (offset < at_) {
            *this = Locator(text_);
        }
        for (; at_ < offset && at_ < text_.size(); ++at_) {
            unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '\n' || (c == '\r' && (at_ + 1 == text_.size() || text_[at_ + 1] != '\n'))) {
                ++place_.Line;
                place_.Column = 1;
                continuations_ = 0;
            } else if (c == '\r') {
                // the LF that follows ends the line
            } else if (c == '\t') {
                place_.Column = (place_.Column - 1) / 8 * 8 + 9;
                continuations_ = 0;
            } else if ((c & 0xC0) == 0x80 && continuations_ > 0) {
                --continuations_;
            } else {
                ++place_.Column;
                continuations_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            }
        }
        return place_;
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
    SourcePlace place_{1, 1};
    int continuations_ = 0;  // bytes still to come of the current UTF-8 character
};

// Whether `words`, a list of words split by ASCII whitespace, holds `word` in any case.
bool HasWord(std::string_view words, std::string_view word) {
    std::size_t at = 0;
    while (at < words.size()) {
        std::size_t begin = words.find_first_not_of(" \t\n\f\r", at);
        if (begin == std::string_view::npos) {
            break;
        }
        std::size_t end = std::min(words.find_first_of(" \t\n\f\r", begin), words.size());
        if (EqualFolded(words.substr(begin, end - begin), word)) {
            return true;
        }
        at = end;
    }
    return false;
}

// A stylesheet or icon, a script or an image: what the browser fetches to show the page.
bool LoadedWithPage(const GumboElement& element) {
    switch (element.tag) {
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_IMG:
            return true;
        case GUMBO_TAG_LINK: {
            const char* rel = AttributeValue(element, "rel");
            return rel != nullptr && (HasWord(rel, "stylesheet") || HasWord(rel, "icon"));
        }
        default:
            return false;
    }
}

}  // namespace

PageFacts ReadPage(std::string_view html, WithText withText) {
    PageFacts facts;
    if (html.size() > kMaxPageSize) {
        return facts;
    }
    ParseTree tree(html);
    struct Found {
        std::size_t Offset;
        std::string Value;
        bool Loaded;
    };
    std::vector<Found> links;
    std::vector<const GumboNode*> stack{tree.Document()};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type == GUMBO_NODE_DOCUMENT) {
            for (unsigned i = node->v.document.children.length; i-- > 0;) {
                stack.push_back(static_cast<const GumboNode*>(node->v.document.children.data[i]));
            }
            continue;
        }
        if (!IsElement(node)) {
            continue;
        }
        const GumboElement& element = node->v.element;
        if (!IsCopy(node)) {
            bool html = element.tag_namespace == GUMBO_NAMESPACE_HTML;
            std::size_t before = facts.Targets.size();
            const char* id = AttributeValue(element, "id");
            if (id != nullptr && *id != '\0') {
                facts.Targets.push_back({id, {}});
            }
            // Only an a element's name is a target; one that repeats its id adds nothing.
            const char* name =
                html && element.tag == GUMBO_TAG_A ? AttributeValue(element, "name") : nullptr;
            if (name != nullptr && *name != '\0' &&
                (id == nullptr || std::string_view(id) != name)) {
                facts.Targets.push_back({name, {}});
            }
            if (withText == WithText::Yes && facts.Targets.size() > before) {
                std::string text = TextOf(node);
                for (std::size_t i = before; i < facts.Targets.size(); ++i) {
                    facts.Targets[i].Text = text;
                }
            }
            const char* attribute = html ? LinkAttribute(element.tag) : nullptr;
            if (attribute != nullptr) {
                if (const char* value = AttributeValue(element, attribute); value != nullptr) {
                    links.push_back({element.start_pos.offset, value, LoadedWithPage(element)});
                }
            }
            if (html && element.tag == GUMBO_TAG_BASE && !facts.Base) {
                if (const char* href = AttributeValue(element, "href"); href != nullptr) {
                    facts.Base = href;
                }
            }
        }
        if (node->type == GUMBO_NODE_TEMPLATE) {
            continue;  // its contents are no part of the document
        }
        for (unsigned i = element.children.length; i-- > 0;) {
            stack.push_back(Child(node, i));
        }
    }
    // The parser may move an element away from where its tag stands (out of a table, say).
    std::stable_sort(links.begin(), links.end(),
                     [](const Found& a, const Found& b) { return a.Offset < b.Offset; });
    Locator locator(html);
    facts.Links.reserve(links.size());
    for (Found& link : links) {
        facts.Links.push_back({locator.At(link.Offset), std::move(link.Value), link.Loaded});
    }
    return facts;
}

}  // namespace tagloom::site
