/*
 * Keeps folder names in fixed, zero-padded slots, one per depth; an out-of-range level gives null,
 * an empty name or false.
 */
#include "format/archive/FixedName32.h"

#include <cstring>

namespace DodoFormat {

FixedName32::Slot* FixedName32::At(u32 level)
{
    return level < LevelCount ? &slots_[level] : nullptr;
}

const FixedName32::Slot* FixedName32::At(u32 level) const
{
    return level < LevelCount ? &slots_[level] : nullptr;
}

std::string_view FixedName32::NameAt(u32 level) const
{
    const Slot* slot = At(level);
    if (slot == nullptr) {
        return {};
    }
    return std::string_view(slot->data(), ::strnlen(slot->data(), SlotBytes));
}

bool FixedName32::Set(u32 level, std::string_view name)
{
    Slot* slot = At(level);
    // A name of 64 characters is refused because it would leave no room for a terminator.
    if (slot == nullptr || name.size() >= SlotBytes) {
        return false;
    }
    slot->fill('\0');
    std::memcpy(slot->data(), name.data(), name.size());
    return true;
}

void FixedName32::ClearFrom(u32 level)
{
    // The second condition stops a wrapped start: level 0xFFFFFFFF gives i = 0, so nothing is
    // cleared.
    for (u32 i = level + 1; i < LevelCount && i > level; ++i) {
        slots_[i].fill('\0');
    }
}

}  // namespace DodoFormat
