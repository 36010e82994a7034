#pragma once
// The program's anchor list: link targets with the texts their links show.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tagloom {

// A record's two fields, as views of bytes their maker keeps: what Append copies, and what
// a record of the list reads as.
struct Anchor {
    std::string_view Target;  // a file name or URL, usually with "#name"; 0 to 255 bytes
    std::string_view Text;    // what a link to the target shows; 0 to 255 bytes
};

// A record of the list: its two fields side by side in bytes the list keeps, in half the
// room of two views.
class AnchorRecord {
public:
    std::string_view Target() const { return {bytes_, targetSize_}; }
    std::string_view Text() const { return {bytes_ + targetSize_, textSize_}; }
    operator Anchor() const { return {Target(), Text()}; }

private:
    friend class AnchorList;
    AnchorRecord(const char* bytes, std::uint32_t targetSize, std::uint32_t textSize)
        : bytes_(bytes), targetSize_(targetSize), textSize_(textSize) {}

    const char* bytes_;
    std::uint32_t targetSize_;
    std::uint32_t textSize_;
};

// Orders by Text, then by Target, as unsigned bytes; a shorter prefix comes first.
int CompareAnchors(const Anchor& a, const Anchor& b);

class AnchorList {
public:
    static constexpr std::size_t kMaxCount = 16380;

    // Adds a record at the end, with a copy of the fields' bytes. Refused (returns false,
    // list unchanged) when the list already holds kMaxCount records.
    bool Append(const Anchor& anchor) { return Append(anchor.Target, anchor.Text); }
    bool Append(std::string_view target, std::string_view text);
    std::size_t Count() const { return records_.size(); }
    bool Full() const { return records_.size() >= kMaxCount; }
    // Room reached so far: starts at 10, grows by 10 whenever an append finds it full.
    std::size_t Capacity() const { return capacity_; }

    // Appending moves no record and no field's bytes; sorting or clearing the list may.
    const AnchorRecord& At(std::size_t index) const { return records_[index]; }

    void Clear();

    // The bytes held for fields, those of records a sort dropped included.
    std::size_t FieldBytes() const { return usedBytes_; }

    // Puts the distinct records in increasing CompareAnchors order; of records equal in
    // both fields the first in list order stays. Returns how many were dropped.
    std::size_t SortUnique();

private:
    // Room for size bytes of fields, which stays in place until the list is sorted or
    // cleared; never null, so that a record's fields never view null.
    char* Room(std::size_t size) {
        if (size > roomLeft_ || room_ == nullptr) {
            NewChunk(size);
        }
        char* room = room_;
        room_ += size;
        roomLeft_ -= size;
        usedBytes_ += size;
        return room;
    }
    void NewChunk(std::size_t size);
    // Copies the fields of the records into chunks of their own, in list order, and lets
    // the chunks they had go.
    void Repack();

    // The records in list order, with room for a full list taken at once: pages it never
    // reaches are never touched, and the records never move while the list grows.
    std::vector<AnchorRecord> records_;
    std::size_t capacity_ = 10;

    // The bytes of the fields, in chunks that never move: appends fill the last one.
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* room_ = nullptr;
    std::size_t roomLeft_ = 0;
    std::size_t usedBytes_ = 0;  // the bytes taken from the chunks
    std::size_t liveBytes_ = 0;  // of those, the bytes the records view
};

}  // namespace tagloom
