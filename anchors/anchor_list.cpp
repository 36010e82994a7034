#include "anchors/anchor_list.h"

#include <algorithm>
#include <string_view>

namespace tagloom {

namespace {

int CompareBytes(std::string_view a, std::string_view b) {
    // std::string_view compares through char_traits<char>, which orders as unsigned char.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int CompareAnchors(const Anchor& a, const Anchor& b) {
    if (int c = CompareBytes(a.Text, b.Text); c != 0) {
        return c;
    }
    return CompareBytes(a.Target, b.Target);
}

bool AnchorList::Append(Anchor anchor) {
    if (Full()) {
        return false;
    }
    if (records_.size() == capacity_) {
        capacity_ += 10;
    }
    records_.push_back(std::make_unique<Anchor>(std::move(anchor)));
    return true;
}

std::size_t AnchorList::SortUnique() {
    auto less = [](const std::unique_ptr<Anchor>& a, const std::unique_ptr<Anchor>& b) {
        return CompareAnchors(*a, *b) < 0;
    };
    auto equal = [](const std::unique_ptr<Anchor>& a, const std::unique_ptr<Anchor>& b) {
        return CompareAnchors(*a, *b) == 0;
    };
    // A stable sort keeps the first of equal records in front, so unique keeps it.
    std::stable_sort(records_.begin(), records_.end(), less);
    auto end = std::unique(records_.begin(), records_.end(), equal);
    std::size_t dropped = static_cast<std::size_t>(records_.end() - end);
    records_.erase(end, records_.end());
    return dropped;
}

}  // namespace tagloom
