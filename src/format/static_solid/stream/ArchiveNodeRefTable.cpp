/*
 * Keeps what a stream learns about a body's node indices in sparse maps behind a logical slot
 * count. Ensure raises the count, and the slot setters refuse an index at or past it, so a caller
 * runs Ensure before SetInternal, SetExternal and the like. Node models follow the same pattern
 * with their own capacity, which SetNodeModel grows by itself, while referenced nodes and external
 * references are plain pairs without such a bound. Running out of memory comes back as a false,
 * null or absent result instead of an exception.
 */
#include "format/static_solid/stream/ArchiveNodeRefTable.h"

#include "format/static_solid/archive/StaticSolidNodeKey.h"

#include <new>

namespace DodoFormat {

namespace archive_node_ref_table_detail {

// Slot returns this for an index inside the count that has no storage, so callers can tell an
// unset index from one out of range, which gives null.
const ArchiveNodeRefSlot kAbsentNodeRefSlot;

// Pairs keyed by node index: none for a none key or one without a pair.
u32 FindPair(const std::map<u32, u32>& pairs, u32 index)
{
    if (!IsArchiveNodeIndex(index)) {
        return NoArchiveNode;
    }
    const auto found = pairs.find(index);
    return found != pairs.end() ? found->second : NoArchiveNode;
}

bool SetPair(std::map<u32, u32>& pairs, u32 index, u32 value)
{
    try {
        pairs[index] = value;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace archive_node_ref_table_detail

void ArchiveNodeRefTable::Clear()
{
    slotCount_ = 0;
    slots_.clear();
    nodeModelCapacity_ = 0;
    nodeModels_.clear();
    referencedNodes_.clear();
    externalReferences_.clear();
}

bool ArchiveNodeRefTable::Ensure(u32 index)
{
    if (index < slotCount_) {
        return true;
    }
    // The doubling runs in 64 bits: index 100 takes 64 to 128, and index 0x80000000 reaches
    // 0x100000000, which the limit refuses where 32 bits would have wrapped to 0 and looped on.
    u64 count = slotCount_ == 0 ? 64 : slotCount_;
    while (count <= index) {
        count *= 2;
    }
    if (count > MaxSlotCount) {
        return false;
    }
    slotCount_ = static_cast<u32>(count);
    return true;
}

bool ArchiveNodeRefTable::Contains(u32 index) const
{
    const ArchiveNodeRefSlot* slot = Slot(index);
    return slot != nullptr && slot->present;
}

const ArchiveNodeRefSlot* ArchiveNodeRefTable::Slot(u32 index) const
{
    if (index >= slotCount_) {
        return nullptr;
    }
    const auto found = slots_.find(index);
    return found != slots_.end() ? &found->second : &archive_node_ref_table_detail::kAbsentNodeRefSlot;
}

// Creates storage on first use with present still false. The pointer stays valid while other slots
// are added, since map nodes do not move, but Clear ends it.
ArchiveNodeRefSlot* ArchiveNodeRefTable::MutableSlot(u32 index)
{
    if (index >= slotCount_) {
        return nullptr;
    }
    try {
        return &slots_[index];
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Marks the index as read inline and drops the file fields and item words; a name set earlier
// stays.
bool ArchiveNodeRefTable::SetInternal(u32 index, u32 classId)
{
    ArchiveNodeRefSlot* slot = MutableSlot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->present = true;
    slot->classId = classId;
    slot->external = false;
    slot->useFile = 0;
    slot->folderIndex = InvalidEngineIndex;
    slot->itemProperties.reset();
    return true;
}

bool ArchiveNodeRefTable::SetExternal(u32 index, u32 useFile, u32 folderIndex, std::string_view name)
{
    ArchiveNodeRefSlot* slot = MutableSlot(index);
    if (slot == nullptr) {
        return false;
    }
    // The name goes first because it is the step that can throw; on failure present and the file
    // fields keep their old values.
    try {
        slot->name.assign(name.substr(0, ArchiveNodeRefSlot::MaxNameLength));
    } catch (const std::bad_alloc&) {
        return false;
    }
    slot->present = true;
    slot->external = true;
    slot->useFile = useFile;
    slot->folderIndex = folderIndex;
    slot->itemProperties.reset();
    return true;
}

// Leaves present alone, so a class set on a fresh slot does not make Contains true or Export list
// it.
bool ArchiveNodeRefTable::SetNodeClass(u32 index, u32 classId)
{
    ArchiveNodeRefSlot* slot = MutableSlot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->classId = classId;
    return true;
}

bool ArchiveNodeRefTable::SetNodeName(u32 index, std::string_view text)
{
    ArchiveNodeRefSlot* slot = MutableSlot(index);
    if (slot == nullptr) {
        return false;
    }
    try {
        slot->name.assign(text.substr(0, ArchiveNodeRefSlot::MaxNameLength));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool ArchiveNodeRefTable::SetNodeItemProperties(u32 index, const std::array<u32, 3>& words)
{
    ArchiveNodeRefSlot* slot = MutableSlot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->itemProperties = words;
    return true;
}

std::optional<std::array<u32, 3>> ArchiveNodeRefTable::NodeItemProperties(u32 index) const
{
    const ArchiveNodeRefSlot* slot = Slot(index);
    return slot != nullptr ? slot->itemProperties : std::nullopt;
}

ArchiveNodeRefExport ArchiveNodeRefTable::ExportSlot(u32 index) const
{
    ArchiveNodeRefExport exported;
    exported.index = index;
    const ArchiveNodeRefSlot* slot = Slot(index);
    if (slot == nullptr || !slot->present) {
        return exported;
    }
    exported.present = true;
    exported.external = slot->external;
    exported.folderIndex = slot->folderIndex;
    // A record whose name could not be copied is handed out as absent.
    try {
        exported.name = slot->name;
    } catch (const std::bad_alloc&) {
        exported.present = false;
    }
    return exported;
}

bool ArchiveNodeRefTable::ReserveNodeModel(u32 index)
{
    if (index < nodeModelCapacity_) {
        return true;
    }
    // With 16 as the first capacity, index 15 fits and index 16 raises it to 32. No storage is
    // reserved here, just the bound that NodeModel checks.
    u64 capacity = nodeModelCapacity_ == 0 ? FirstNodeModelCapacity : nodeModelCapacity_;
    while (capacity <= index) {
        capacity *= 2;
    }
    if (capacity > MaxNodeModelCapacity) {
        return false;
    }
    nodeModelCapacity_ = static_cast<u32>(capacity);
    return true;
}

bool ArchiveNodeRefTable::SetNodeModel(u32 index, u32 modelIndex)
{
    if (!IsArchiveNodeIndex(index)) {
        return true;
    }
    return ReserveNodeModel(index) && archive_node_ref_table_detail::SetPair(nodeModels_, index, modelIndex);
}

u32 ArchiveNodeRefTable::NodeModel(u32 index) const
{
    return index < nodeModelCapacity_ ? archive_node_ref_table_detail::FindPair(nodeModels_, index) : NoArchiveNode;
}

// A none reference succeeds without touching a pair stored earlier.
bool ArchiveNodeRefTable::SetReferencedNode(u32 index, u32 referencedIndex)
{
    return !IsArchiveNodeIndex(referencedIndex)
        || archive_node_ref_table_detail::SetPair(referencedNodes_, index, referencedIndex);
}

u32 ArchiveNodeRefTable::FindReferencedNode(u32 index) const
{
    return archive_node_ref_table_detail::FindPair(referencedNodes_, index);
}

// Here a none reference is stored like any other and replaces an earlier one.
bool ArchiveNodeRefTable::SetExternalReference(u32 solidIndex, u32 referenceIndex)
{
    return archive_node_ref_table_detail::SetPair(externalReferences_, solidIndex, referenceIndex);
}

u32 ArchiveNodeRefTable::FindExternalReference(u32 index) const
{
    return archive_node_ref_table_detail::FindPair(externalReferences_, index);
}

bool ArchiveNodeRefTable::Export(std::vector<ArchiveNodeRefExport>& out) const
{
    out.clear();
    try {
        for (const auto& [index, slot] : slots_) {
            if (slot.present) {
                out.push_back(ArchiveNodeRefExport{index, slot.present, slot.external, slot.folderIndex, slot.name});
            }
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace DodoFormat
