#include "format/static_solid/stream/ArchiveNodeRefTable.h"

#include <new>

namespace DodoFormat {

namespace {

const ArchiveNodeRefSlot kAbsentNodeRefSlot;

}  // namespace

void ArchiveNodeRefTable::Clear()
{
    slotCount_ = 0;
    slots_.clear();
}

bool ArchiveNodeRefTable::Ensure(u32 index)
{
    if (index < slotCount_) {
        return true;
    }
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
    return found != slots_.end() ? &found->second : &kAbsentNodeRefSlot;
}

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
