#include "rewrite/text_automaton.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <boost/sort/spreadsort/integer_sort.hpp>

namespace tagloom {

namespace {

// A text to sort: its first eight bytes as one number, so that sorting mostly compares
// numbers, where its bytes start in the pool, its size and the caller's number for it.
// Once sorted, the distinct texts keep their entries, with how many leading bytes each
// shares with the one before, and in Index where their group starts.
struct Sorted {
    std::uint64_t Key;
    std::uint32_t Start;
    std::uint32_t Size;
    std::uint32_t Index;
    std::uint32_t Shared;
};

std::uint64_t KeyOf(const unsigned char* bytes, std::size_t size) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        key = key << 8 | (i < size ? bytes[i] : 0u);
    }
    return key;
}

}  // namespace

TextAutomaton::TextAutomaton(std::span<const Text> texts) {
    Build(texts);
}

void TextAutomaton::Build(std::span<const Text> texts) {
    nodes_.resize(1);
    rows_.assign(1, kRoot);
    ends_.resize(1);
    groups_.assign(1, 0);
    std::size_t bytes = 0;
    for (const Text& text : texts) {
        bytes += text.Bytes.size();
    }
    if (bytes > kMaxBytes) {
        throw std::length_error("too many bytes of text for one automaton");
    }
    if (texts.empty()) {
        return;
    }

    // The texts side by side in one pool, read once from wherever the caller keeps them.
    std::vector<unsigned char> pool(bytes);
    std::vector<Sorted> sorted(texts.size());
    bool present[256] = {};
    std::size_t longest = 0;
    {
        std::uint32_t at = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            std::string_view text = texts[i].Bytes;
            unsigned char* to = pool.data() + at;
            std::memcpy(to, text.data(), text.size());
            for (std::size_t j = 0; j < text.size(); ++j) {
                present[to[j]] = true;
            }
            std::uint32_t size = static_cast<std::uint32_t>(text.size());
            sorted[i] = {KeyOf(to, size), at, size, texts[i].Index, 0};
            at += size;
            longest = std::max(longest, text.size());
        }
    }
    // Same text: the lower number first.
    boost::sort::spreadsort::integer_sort(
        sorted.begin(), sorted.end(),
        [](const Sorted& entry, unsigned offset) { return entry.Key >> offset; },
        [&](const Sorted& a, const Sorted& b) {
        if (a.Key != b.Key) {
            return a.Key < b.Key;
        }
        if (a.Size > 8 && b.Size > 8) {
            std::size_t common = std::min(a.Size, b.Size) - 8;
            if (int c = std::memcmp(pool.data() + a.Start + 8, pool.data() + b.Start + 8, common);
                c != 0) {
                return c < 0;
            }
        }
        if (a.Size != b.Size) {
            return a.Size < b.Size;
        }
        return a.Index < b.Index;
    });

    // A text makes a node for each byte past those it shares with the one before; equal
    // texts make one group. Counted here: the nodes of each depth, and the children of
    // each node in the order a depth-first walk makes them.
    std::vector<std::uint32_t> numbers(texts.size());  // the caller's, in sorted order
    std::vector<std::uint32_t> levels(longest + 2);    // nodes by depth
    std::vector<std::uint16_t> children(bytes + 1);
    std::vector<std::uint32_t> path(longest + 1);  // the nodes from the root to the last one
    std::size_t count = 0;                         // distinct texts
    std::uint32_t nodeCount = 1;
    for (std::size_t j = 0; j < sorted.size(); ++j) {
        Sorted entry = sorted[j];
        numbers[j] = entry.Index;
        std::uint32_t shared = 0;
        if (count > 0) {
            const Sorted& last = sorted[count - 1];
            std::uint64_t differ = entry.Key ^ last.Key;
            shared = differ != 0 ? static_cast<std::uint32_t>(__builtin_clzll(differ) / 8) : 8;
            shared = std::min({shared, entry.Size, last.Size});
            if (shared == 8) {
                std::uint32_t most = std::min(entry.Size, last.Size);
                while (shared < most && pool[entry.Start + shared] == pool[last.Start + shared]) {
                    ++shared;
                }
            }
            if (shared == entry.Size && entry.Size == last.Size) {
                continue;  // the same text as the one before
            }
        }
        entry.Shared = shared;
        entry.Index = static_cast<std::uint32_t>(j);
        sorted[count++] = entry;
        ++levels[shared + 1];
        --levels[entry.Size + 1];
        ++children[path[shared]];
        for (std::uint32_t depth = shared + 1; depth < entry.Size; ++depth) {
            path[depth] = nodeCount;
            children[nodeCount++] = 1;
        }
        path[entry.Size] = nodeCount++;
    }
    levels[0] = 1;
    // From depth 1 on, `levels` held how the count changes from one depth to the next.
    for (std::size_t depth = 2; depth <= longest; ++depth) {
        levels[depth] += levels[depth - 1];
    }

    // The byte classes: 0 for the bytes of no text, then the others in byte order.
    classCount_ = 1;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (present[byte]) {
            classes_[byte] = static_cast<unsigned char>(classCount_++);
        }
    }
    // The root's level and its children's get full rows, and further whole levels while
    // the rows take no more room than the nodes' records.
    std::size_t dense = 2;
    std::size_t rows = 1 + levels[1];
    while (dense <= longest && (rows + levels[dense]) * classCount_ <= 2 * nodeCount) {
        rows += levels[dense++];
    }
    denseRows_ = static_cast<std::uint32_t>(rows);

    // Numbers: the dense levels and the one below them level by level, so that the nodes
    // most failures end in lie together; below them each block of children where the
    // depth-first walk meets its parent. The deep nodes are also listed by depth, for the
    // failures.
    const std::size_t byLevel = std::min(dense, longest);  // the last level numbered so
    std::vector<std::uint32_t> levelNext(byLevel + 1);     // its next free number
    levelNext[1] = 1;
    for (std::size_t depth = 2; depth <= byLevel; ++depth) {
        levelNext[depth] = levelNext[depth - 1] + levels[depth - 1];
    }
    std::uint32_t deepNext = levelNext[byLevel] + levels[byLevel];
    std::vector<std::uint32_t> deepOrder(nodeCount - denseRows_);
    std::vector<std::uint32_t> deepAt(longest + 2);  // by depth: the next place in deepOrder
    for (std::size_t depth = dense + 1; depth <= longest + 1; ++depth) {
        deepAt[depth] = deepAt[depth - 1] + levels[depth - 1];
    }
    // The block of children for the node made `made`th in the walk, at `depth`.
    auto placeChildren = [&](std::uint32_t made, std::size_t depth) -> std::uint32_t {
        std::uint32_t n = children[made];
        if (n == 0) {
            return 0;
        }
        std::uint32_t first;
        if (depth < byLevel) {
            first = levelNext[depth + 1];
            levelNext[depth + 1] += n;
        } else {
            first = deepNext;
            deepNext += n;
        }
        return first | (n - 1) << 24;
    };
    nodes_.resize(nodeCount);
    std::vector<std::uint32_t> nextChild(longest + 1);  // by depth, for the node on the path
    std::vector<std::uint32_t> endNodes(count);
    nodes_[kRoot].Kids = placeChildren(0, 0);
    nextChild[0] = nodes_[kRoot].First();
    {
        std::uint32_t made = 1;
        for (std::size_t k = 0; k < count; ++k) {
            const Sorted& text = sorted[k];
            const unsigned char* label = pool.data() + text.Start;
            std::uint32_t id = 0;
            for (std::uint32_t depth = text.Shared + 1; depth <= text.Size; ++depth) {
                id = nextChild[depth - 1]++;
                Node& node = nodes_[id];
                node.Link = std::uint32_t{label[depth - 1]} << 24;
                node.Kids = placeChildren(made++, depth);
                nextChild[depth] = node.First();
                if (depth >= dense) {
                    deepOrder[deepAt[depth]++] = id;
                }
            }
            nodes_[id].Kids |= Node::kFlag;
            endNodes[k] = id;
        }
    }
    std::vector<unsigned char>().swap(pool);
    std::vector<std::uint16_t>().swap(children);
    Link(deepOrder);

    // Each distinct text's group, numbered by the rank of its node among the ends.
    ends_.assign(nodeCount / 64 + 1, EndWord{});
    for (std::uint32_t node : endNodes) {
        ends_[node >> 6].Bits |= std::uint64_t{1} << (node & 63);
    }
    std::uint64_t before = 0;
    for (EndWord& word : ends_) {
        word.Before = before;
        before += static_cast<std::uint64_t>(__builtin_popcountll(word.Bits));
    }
    groups_.assign(count + 1, 0);
    lengths_.assign(count, 0);
    auto groupEnd = [&](std::size_t k) {
        return k + 1 < count ? sorted[k + 1].Index : static_cast<std::uint32_t>(texts.size());
    };
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t rank = EndRank(endNodes[k]);
        endNodes[k] = rank;
        groups_[rank + 1] = groupEnd(k) - sorted[k].Index;
        lengths_[rank] = sorted[k].Size;
    }
    for (std::size_t g = 0; g < count; ++g) {
        groups_[g + 1] += groups_[g];
    }
    indices_.resize(texts.size());
    for (std::size_t k = 0; k < count; ++k) {
        std::copy(numbers.begin() + sorted[k].Index, numbers.begin() + groupEnd(k),
                  indices_.begin() + groups_[endNodes[k]]);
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

void TextAutomaton::Link(const std::vector<std::uint32_t>& deepOrder) {
    rows_.assign(std::size_t{denseRows_} * classCount_, kRoot);
    // A parent's failure is known before its children's are wanted: the dense levels are
    // numbered level by level, the deep nodes are listed by depth.
    auto linkChildren = [&](std::uint32_t parent) {
        const Node node = nodes_[parent];
        if (node.First() == 0) {
            return;
        }
        for (std::uint32_t child = node.First(), end = child + node.ChildCount(); child < end;
             ++child) {
            Node& made = nodes_[child];
            std::uint32_t fail = parent == kRoot ? kRoot : Step(node.Fail(), made.Label());
            bool completes = made.IsEnd() || nodes_[fail].Completes();
            made.Link |= fail | (completes ? Node::kFlag : 0);
        }
    };
    for (std::uint32_t node = 0; node < denseRows_; ++node) {
        linkChildren(node);
        // Its row is its failure's with its own children put in.
        std::uint32_t* row = rows_.data() + std::size_t{node} * classCount_;
        if (node != kRoot) {
            std::memcpy(row, rows_.data() + std::size_t{nodes_[node].Fail()} * classCount_,
                        classCount_ * sizeof *row);
        }
        if (std::uint32_t first = nodes_[node].First(); first != 0) {
            for (std::uint32_t child = first, end = first + nodes_[node].ChildCount();
                 child < end; ++child) {
                row[classes_[nodes_[child].Label()]] = child;
            }
        }
    }
    for (std::uint32_t node : deepOrder) {
        linkChildren(node);
    }
}

}  // namespace tagloom
