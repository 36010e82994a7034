#pragma once
// The program's anchor list: link targets with the texts their links show.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <boost/container/deque.hpp>
#include <boost/container/options.hpp>

namespace tagloom {

struct Anchor {
    std::string Target;  // a file name or URL, usually with "#name"; 0 to 255 bytes
    std::string Text;    // what a link to the target shows; 0 to 255 bytes
};

// Orders by Text, then by Target, as unsigned bytes; a shorter prefix comes first.
int CompareAnchors(const Anchor& a, const Anchor& b);

class AnchorList {
public:
    static constexpr std::size_t kMaxCount = 16380;

    // Adds a record at the end. Refused (returns false, list unchanged) when the list
    // already holds kMaxCount records.
    bool Append(Anchor anchor);
    // The same for a record of these fields, copied straight into its place: a reader that
    // has the bytes at hand makes no Anchor of its own, and the room of a record a sort
    // dropped is used again.
    bool Append(std::string_view target, std::string_view text);
    std::size_t Count() const { return records_.size(); }
    bool Full() const { return records_.size() >= kMaxCount; }
    // Room reached so far: starts at 10, grows by 10 whenever an append finds it full.
    std::size_t Capacity() const { return capacity_; }

    // Records keep their address while they are in the list, whatever reordering happens.
    Anchor& At(std::size_t index) { return *records_[index]; }
    const Anchor& At(std::size_t index) const { return *records_[index]; }

    void Clear();

    // Puts the distinct records in increasing CompareAnchors order; of records equal in
    // both fields the first in list order stays. Returns how many were dropped.
    std::size_t SortUnique();

private:
    // A slot for one more record, or null when the list is full.
    Anchor* NewSlot();

    // The records live in slots allocated a block at a time, which never move; the list
    // is an order over them. A slot a sort drops is taken again by the next append, so a
    // list that is sorted and filled again and again stays within the slots of its
    // largest count.
    using Slots = boost::container::deque<
        Anchor, void, boost::container::deque_options_t<boost::container::block_size<256u>>>;

    Slots slots_;
    std::vector<Anchor*> records_;
    std::vector<Anchor*> free_;
    std::size_t capacity_ = 10;
};

}  // namespace tagloom
