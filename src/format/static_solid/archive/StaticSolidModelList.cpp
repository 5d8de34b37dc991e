#include "format/static_solid/archive/StaticSolidModelList.h"

#include <limits>
#include <new>

namespace DodoFormat {

u32 StaticSolidModelList::Count() const
{
    constexpr std::size_t saturated = std::numeric_limits<u32>::max();
    return records_.size() >= saturated ? static_cast<u32>(saturated) : static_cast<u32>(records_.size());
}

bool StaticSolidModelList::Add(StaticSolidModelRecord record)
{
    if (record.path.empty() || records_.size() >= std::numeric_limits<u32>::max()) {
        return false;
    }
    try {
        records_.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool StaticSolidModelList::TruncateTo(u32 count)
{
    if (records_.size() < count) {
        return false;
    }
    records_.erase(records_.begin() + count, records_.end());
    return true;
}

}  // namespace DodoFormat
