#pragma once

#include "engine/core/Types.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <map>
#include <vector>

namespace DodoFormat {

// What the stream knows of one node index of a body: a node read inline
// (internal) or a file of the reference table (external).
struct ArchiveNodeRefSlot {
    static constexpr u32 MaxNameLength = 127;

    bool present = false;
    u32 classId = 0;
    bool external = false;
    u32 useFile = 0;
    // 1-based into the stream's folder list; none for no folder.
    u32 folderIndex = InvalidEngineIndex;
    std::string name;
    // Three packed flag words that item nodes leave for scene readers.
    std::optional<std::array<u32, 3>> itemProperties;
};

struct ArchiveNodeRefExport {
    u32 index = 0;
    bool present = false;
    bool external = false;
    u32 folderIndex = InvalidEngineIndex;
    std::string name;
};

// The slots of a body's node indices. The slot count grows in powers of
// two as the stream asks for indices; storage is kept only for the indices
// a body actually uses, so a head that declares many nodes costs nothing
// until they appear.
class ArchiveNodeRefTable {
public:
    static constexpr u32 MaxSlotCount = 0x80000000u;

    void Clear();
    // Makes index a slot; false when the count would pass MaxSlotCount.
    bool Ensure(u32 index);
    u32 SlotCount() const { return slotCount_; }
    bool Contains(u32 index) const;
    // The slot (an absent one for an index never set), or null past the count.
    const ArchiveNodeRefSlot* Slot(u32 index) const;
    ArchiveNodeRefSlot* MutableSlot(u32 index);

    bool SetInternal(u32 index, u32 classId);
    bool SetExternal(u32 index, u32 useFile, u32 folderIndex, std::string_view name);

    // The slots that are present, in index order.
    bool Export(std::vector<ArchiveNodeRefExport>& out) const;

private:
    u32 slotCount_ = 0;
    std::map<u32, ArchiveNodeRefSlot> slots_;
};

}  // namespace DodoFormat
