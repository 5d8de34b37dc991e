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
// until they appear. Beside the slots the table keeps what the readers of
// one node leave for the readers of another: the model node of an index,
// the node an item node refers to, and the other file a solid lives in.
class ArchiveNodeRefTable {
public:
    static constexpr u32 MaxSlotCount = 0x80000000u;
    static constexpr u32 FirstNodeModelCapacity = 16;
    static constexpr u32 MaxNodeModelCapacity = 0x80000000u;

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
    // False past the slot count.
    bool SetNodeClass(u32 index, u32 classId);
    // The slot's name becomes the first MaxNameLength characters of text;
    // false past the slot count.
    bool SetNodeName(u32 index, std::string_view text);
    // False past the slot count; replaces earlier words.
    bool SetNodeItemProperties(u32 index, const std::array<u32, 3>& words);
    std::optional<std::array<u32, 3>> NodeItemProperties(u32 index) const;

    // The slots that are present, in index order.
    bool Export(std::vector<ArchiveNodeRefExport>& out) const;
    // One slot as Export lists it; an absent record for an index without a slot.
    ArchiveNodeRefExport ExportSlot(u32 index) const;

    // Node models, by node index. The capacity grows from
    // FirstNodeModelCapacity by doubling until the index fits; entries are
    // none until set.
    bool ReserveNodeModel(u32 index);
    // A none index is ignored and succeeds.
    bool SetNodeModel(u32 index, u32 modelIndex);
    // None for a none index, one beyond the capacity or one never set.
    u32 NodeModel(u32 index) const;
    u32 NodeModelCapacity() const { return nodeModelCapacity_; }

    // The node an item node refers to: one pair per node, the newest
    // referenced index kept. A none referenced index stores nothing.
    bool SetReferencedNode(u32 index, u32 referencedIndex);
    u32 FindReferencedNode(u32 index) const;
    // The external reference a solid lives in; a later one replaces it.
    bool SetExternalReference(u32 solidIndex, u32 referenceIndex);
    u32 FindExternalReference(u32 index) const;

private:
    u32 slotCount_ = 0;
    std::map<u32, ArchiveNodeRefSlot> slots_;
    u32 nodeModelCapacity_ = 0;
    std::map<u32, u32> nodeModels_;
    std::map<u32, u32> referencedNodes_;
    std::map<u32, u32> externalReferences_;
};

}  // namespace DodoFormat
