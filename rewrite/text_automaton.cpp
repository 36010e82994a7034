#include "rewrite/text_automaton.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <boost/sort/spreadsort/integer_sort.hpp>

#include "base/bytes.h"

namespace tagloom {

namespace {

// How many leading bytes of `a` and `b`, both at least `most` long, are the same.
std::uint32_t SharedLength(const unsigned char* a, const unsigned char* b, std::uint32_t most) {
    std::uint32_t shared = 0;
    for (; shared + 8 <= most; shared += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + shared, 8);
        std::memcpy(&y, b + shared, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little) {
                return shared + static_cast<std::uint32_t>(std::countr_zero(x ^ y) / 8);
            } else {
                return shared + static_cast<std::uint32_t>(std::countl_zero(x ^ y) / 8);
            }
        }
    }
    while (shared < most && a[shared] == b[shared]) {
        ++shared;
    }
    return shared;
}

}  // namespace

TextAutomaton::Texts::Texts(std::size_t expected) {
    entries_.reserve(expected);
    poolRoom_ = expected * 16;
    pool_ = std::make_unique_for_overwrite<unsigned char[]>(poolRoom_);
}

void TextAutomaton::Texts::Add(std::string_view text) {
    const std::size_t start = poolSize_;
    if (count_ == kMany || text.size() > kMaxBytes - start) {
        throw std::length_error("too many texts for one automaton");
    }
    const std::uint32_t number = count_++;
    if (text.empty()) {
        return;
    }
    if (text.size() > poolRoom_ - start) {
        const std::size_t room = std::max(2 * poolRoom_, start + text.size());
        auto bigger = std::make_unique_for_overwrite<unsigned char[]>(room);
        std::memcpy(bigger.get(), pool_.get(), start);
        pool_ = std::move(bigger);
        poolRoom_ = room;
    }
    std::memcpy(pool_.get() + start, text.data(), text.size());
    poolSize_ = start + text.size();
    const auto size = static_cast<std::uint32_t>(text.size());
    entries_.push_back({OrderedWordAt(text), static_cast<std::uint32_t>(start), size, number, 0});
    longest_ = std::max(longest_, size);
}

TextAutomaton::TextAutomaton(Texts texts) {
    Build(texts);
}

void TextAutomaton::Build(Texts& texts) {
    std::vector<Texts::Entry>& sorted = texts.entries_;
    if (sorted.empty()) {
        return;
    }
    const unsigned char* pool = texts.pool_.get();
    const std::uint32_t longest = texts.longest_;
    // Mostly by the first eight bytes; equal texts come out in any order.
    boost::sort::spreadsort::integer_sort(
        sorted.begin(), sorted.end(),
        [](const Texts::Entry& entry, unsigned offset) { return entry.Key >> offset; },
        [&](const Texts::Entry& a, const Texts::Entry& b) {
            if (a.Key != b.Key) {
                return a.Key < b.Key;
            }
            std::size_t common = std::min(a.Size, b.Size);
            if (common > 8) {
                if (int c = std::memcmp(pool + a.Start + 8, pool + b.Start + 8, common - 8);
                    c != 0) {
                    return c < 0;
                }
            }
            return a.Size < b.Size;
        });

    // A text makes a node for each byte past those it shares with the one before; equal
    // texts make one group, led by the first of them, the others marked kEqual. Counted
    // here: the nodes of each depth, and the children (less one) of each node that has
    // any, in the order a depth-first walk makes the nodes.
    std::vector<std::uint32_t> levels(longest + 2);     // nodes by depth
    // Once the nodes are placed the counts are spent, and their room holds one of the lists
    // the linking needs, of up to one node for each distinct text.
    auto scratch = std::make_unique_for_overwrite<std::uint32_t[]>(
        std::max(texts.poolSize_ / 4 + 1, sorted.size()));
    unsigned char* const more = reinterpret_cast<unsigned char*>(scratch.get());
    std::vector<std::uint32_t> path(longest + 1);  // the nodes from the root to the last one
    std::size_t count = 0;                         // distinct texts
    Texts::Entry* last = nullptr;                  // the last distinct one
    bool present[256] = {};                        // by byte: whether some text holds it
    std::uint32_t nodeCount = 1;
    more[kRoot] = 0;
    for (Texts::Entry& entry : sorted) {
        std::uint32_t shared = 0;
        if (last != nullptr) {
            std::uint64_t differ = entry.Key ^ last->Key;
            shared = differ != 0 ? static_cast<std::uint32_t>(__builtin_clzll(differ) / 8) : 8;
            shared = std::min({shared, entry.Size, last->Size});
            if (shared == 8) {
                shared = SharedLength(pool + entry.Start, pool + last->Start,
                                      std::min(entry.Size, last->Size));
            }
            if (shared == entry.Size && entry.Size == last->Size) {
                entry.Shared = Texts::kEqual;  // the same text as the one before
                continue;
            }
            // The node the text leaves the last one's path at gets a child: its first
            // when the last text ended there.
            if (shared == last->Size) {
                more[path[shared]] = 0;
                last->Shared |= Texts::kGoesOn;
            } else {
                ++more[path[shared]];
            }
        }
        entry.Shared = shared;
        last = &entry;
        ++count;
        ++levels[shared + 1];
        --levels[entry.Size + 1];
        for (std::uint32_t depth = shared + 1; depth <= entry.Size; ++depth) {
            path[depth] = nodeCount;
            more[nodeCount++] = 0;
            present[pool[entry.Start + depth - 1]] = true;  // the labels: every byte of a text
        }
    }
    levels[0] = 1;
    // From depth 1 on, `levels` held how the count changes from one depth to the next;
    // past the longest text it held only the last change.
    for (std::size_t depth = 2; depth <= longest; ++depth) {
        levels[depth] += levels[depth - 1];
    }
    levels.pop_back();

    // The byte classes: 0 for the bytes of no text, then the others in byte order.
    classCount_ = 1;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (present[byte]) {
            classes_[byte] = static_cast<std::uint16_t>(classCount_++);
        }
    }
    // The root's level and its children's get full rows, and further whole levels while
    // the rows take no more room than the nodes' records.
    std::size_t dense = 2;
    std::size_t rows = 1 + levels[1];
    while (dense <= longest && (rows + levels[dense]) * classCount_ <= 2 * std::size_t{nodeCount}) {
        rows += levels[dense++];
    }
    denseRows_ = static_cast<std::uint32_t>(rows);

    // Numbers: the dense levels level by level. Each node of the level below them comes
    // with its subtree, where each block of children lies where the depth-first walk meets
    // its parent: a row leads to a node whose children are at hand.
    std::vector<std::uint32_t> levelNext(dense);  // a dense level's next free number
    levelNext[1] = 1;
    for (std::size_t depth = 2; depth < dense; ++depth) {
        levelNext[depth] = levelNext[depth - 1] + levels[depth - 1];
    }
    const std::uint32_t lastLevel = levelNext[dense - 1];  // where the last dense level starts
    // The first of the two lists of parents by which the levels below the rows are linked.
    // It begins as the nodes of the level below the rows in the order they are placed,
    // which is their parents' order; their parents, which have no block of children, count
    // them in their Kids meanwhile.
    const std::uint32_t widest = *std::max_element(levels.begin(), levels.end());
    auto firstList = std::make_unique_for_overwrite<std::uint32_t[]>(widest);
    std::uint32_t* tops = firstList.get();
    std::uint32_t deepNext = denseRows_;
    // The Kids of the node made `made`th in the walk, at `depth`, that has children. Those
    // of the last dense level have none: their children are only reached through rows.
    auto placeChildren = [&](std::uint32_t made, std::size_t depth) -> std::uint32_t {
        std::uint32_t n = std::uint32_t{more[made]} + 1;
        std::uint32_t first;
        if (depth + 1 < dense) {
            first = levelNext[depth + 1];
            levelNext[depth + 1] += n;
        } else if (depth + 1 == dense) {
            return 0;
        } else {
            first = deepNext;
            deepNext += n;
        }
        return first | (n - 1) << 24;
    };
    nodes_ = std::make_unique_for_overwrite<Node[]>(nodeCount);
    nodeCount_ = nodeCount;
    std::vector<std::uint32_t> nextChild(longest + 1);  // by depth, for the node on the path
    std::vector<std::uint32_t> densePath(dense);        // the dense nodes on the path
    ends_.assign(nodeCount / 64 + 1, EndWord{});
    nodes_[kRoot] = {0, placeChildren(0, 0)};
    nextChild[0] = nodes_[kRoot].First();
    {
        std::uint32_t made = 1;
        for (Texts::Entry& text : sorted) {
            if (text.Shared == Texts::kEqual) {
                continue;
            }
            const unsigned char* label = pool + text.Start;
            // The text's last node has children when the next text goes on from it.
            const bool extended = (text.Shared & Texts::kGoesOn) != 0;
            // Below this depth the text's nodes have children.
            const std::uint32_t parents = extended ? text.Size + 1 : text.Size;
            std::uint32_t id = 0;
            std::uint32_t depth = (text.Shared & ~Texts::kGoesOn) + 1;
            for (; depth <= text.Size && depth <= dense; ++depth) {
                if (depth == dense) {
                    id = deepNext++;
                    *tops++ = id;
                    ++nodes_[densePath[depth - 1]].Kids;
                } else {
                    id = nextChild[depth - 1]++;
                    densePath[depth] = id;
                }
                Node& node = nodes_[id];
                node.Link = std::uint32_t{label[depth - 1]} << 24;
                node.Kids = 0;
                if (depth < parents) {
                    node.Kids = placeChildren(made, depth);
                    nextChild[depth] = node.First();
                }
                ++made;
            }
            // Deeper, a node's block of children goes next.
            for (; depth <= text.Size; ++depth) {
                id = nextChild[depth - 1]++;
                std::uint32_t kids = 0;
                if (depth < parents) {
                    const std::uint32_t n = std::uint32_t{more[made]} + 1;
                    kids = deepNext | (n - 1) << 24;
                    nextChild[depth] = deepNext;
                    deepNext += n;
                }
                nodes_[id] = {std::uint32_t{label[depth - 1]} << 24, kids};
                ++made;
            }
            nodes_[id].Kids |= Node::kFlag;
            ends_[id >> 6].Bits |= std::uint64_t{1} << (id & 63);
            text.Key = id;  // the sort key is spent: the node where the text ends
        }
    }
    Link(firstList.get(), scratch.get(), lastLevel);
    firstList.reset();
    scratch.reset();

    // Each distinct text's group, numbered by the rank of its node among the ends.
    std::uint64_t before = 0;
    for (EndWord& word : ends_) {
        word.Before = before;
        before += CountOnes(word.Bits);
    }
    groups_ = std::make_unique_for_overwrite<Group[]>(count);
    for (auto text = sorted.begin(); text != sorted.end();) {
        auto equal = text + 1;
        while (equal != sorted.end() && equal->Shared == Texts::kEqual) {
            ++equal;
        }
        Group& group = groups_[EndRank(static_cast<std::uint32_t>(text->Key))];
        group.Length = text->Size;
        if (equal - text == 1) {
            group.Numbers = text->Number;
        } else {
            group.Numbers = static_cast<std::uint32_t>(many_.size()) | kMany;
            many_.push_back(static_cast<std::uint32_t>(equal - text));
            const std::size_t first = many_.size();
            for (; text != equal; ++text) {
                many_.push_back(text->Number);
            }
            std::sort(many_.begin() + first, many_.end());
        }
        text = equal;
    }
}

std::uint32_t TextAutomaton::FindChild(std::uint32_t first, std::uint32_t count,
                                       unsigned char byte) const {
    std::uint32_t from = first;
    std::uint32_t to = first + count;
    // Labels rise from child to child: halve a long run, then walk.
    while (to - from > 8) {
        std::uint32_t middle = from + (to - from) / 2;
        if (nodes_[middle].Label() < byte) {
            from = middle + 1;
        } else {
            to = middle + 1;
        }
    }
    for (; from != to && nodes_[from].Label() <= byte; ++from) {
        if (nodes_[from].Label() == byte) {
            return from;
        }
    }
    return kNone;
}

void TextAutomaton::Link(std::uint32_t* level, std::uint32_t* next, std::uint32_t lastLevel) {
    rows_ = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t{denseRows_} * classCount_);
    std::fill_n(rows_.get(), classCount_, kRoot);
    // A node's failure is known before its children's are wanted: the nodes are linked
    // level by level. Gives a node the failure state `fail`, its kCompletes flag becoming
    // the flag that it has a ShorterEnd.
    auto setFail = [](Node& made, std::uint32_t fail) {
        made.Link |= (fail & Node::kIdMask) | ((fail >> 8) & Node::kFlag);
    };
    // Links a child of any node but the root, from its parent's failure.
    auto link = [&](std::uint32_t parentFail, std::uint32_t child) {
        Node& made = nodes_[child];
        setFail(made, Step(parentFail, made.Label()));
    };
    // The parents of the level below the rows, and then of each level below: those of one
    // level are listed while the level above them is linked. The first list is made over
    // the nodes of the level below the rows, each read before it is written.
    std::size_t levelSize = 0;
    std::size_t top = 0;
    for (std::uint32_t node = 0; node < lastLevel; ++node) {
        const Node at = nodes_[node];
        // A row is the failure's row with the node's own children put in.
        std::uint32_t* row = rows_.get() + std::size_t{node} * classCount_;
        if (node != kRoot) {
            std::memcpy(row, rows_.get() + std::size_t{at.Fail()} * classCount_,
                        classCount_ * sizeof *row);
        }
        if (std::uint32_t first = at.First(); first != 0) {
            for (std::uint32_t child = first, end = first + at.ChildCount(); child < end; ++child) {
                if (node != kRoot) {
                    link(at.Fail(), child);
                }
                row[classes_[nodes_[child].Label()]] = StateOf(child);
            }
        }
    }
    for (std::uint32_t node = lastLevel; node < denseRows_; ++node) {
        Node& at = nodes_[node];
        std::uint32_t* row = rows_.get() + std::size_t{node} * classCount_;
        std::memcpy(row, rows_.get() + std::size_t{at.Fail()} * classCount_,
                    classCount_ * sizeof *row);
        // The failure is a dense node: its row, copied, tells the children's failures.
        for (std::size_t end = top + at.First(); top < end; ++top) {
            const std::uint32_t child = level[top];
            std::uint32_t& step = row[classes_[nodes_[child].Label()]];
            setFail(nodes_[child], step);
            step = StateOf(child);
            level[levelSize] = child;
            levelSize += nodes_[child].First() != 0;
        }
        at.Kids &= Node::kFlag;  // children reached through the row alone
    }
    while (levelSize != 0) {
        std::size_t nextSize = 0;
        for (std::size_t i = 0; i < levelSize; ++i) {
            const Node parent = nodes_[level[i]];
            const std::uint32_t end = parent.First() + parent.ChildCount();
            if (parent.Fail() < denseRows_) {
                // Most failures are dense nodes, whose row gives every child's at once.
                const std::uint32_t* row = rows_.get() + std::size_t{parent.Fail()} * classCount_;
                for (std::uint32_t child = parent.First(); child < end; ++child) {
                    Node& made = nodes_[child];
                    setFail(made, row[classes_[made.Label()]]);
                    next[nextSize] = child;
                    nextSize += made.First() != 0;
                }
                continue;
            }
            for (std::uint32_t child = parent.First(); child < end; ++child) {
                link(parent.Fail(), child);
                next[nextSize] = child;
                nextSize += nodes_[child].First() != 0;
            }
        }
        std::swap(level, next);
        levelSize = nextSize;
    }
}

}  // namespace tagloom
