/*
 * Fills placed-model records and appends them to a list that refuses records without a path.
 */
#include "format/static_solid/archive/StaticSolidModelList.h"

#include <new>

namespace DodoFormat {

bool StaticSolidModelRecord::Assign(const GmIso4* location, std::optional<u32> variantIndex,
                                    std::string_view sceneObject, std::string_view modelPath,
                                    const std::optional<CHmsItem::Properties>& properties)
{
    if (location == nullptr || modelPath.empty()) {
        return false;
    }
    // The strings are copied first because they can run out of memory; on failure the fields below
    // keep their old values.
    try {
        path.assign(modelPath);
        sceneObjectId.assign(sceneObject);
    } catch (const std::bad_alloc&) {
        return false;
    }
    variant = variantIndex;
    worldIso = *location;
    itemProperties = properties;
    return true;
}

bool StaticSolidModelList::Add(StaticSolidModelRecord record)
{
    return !record.path.empty() && records_.Add(std::move(record));
}

}  // namespace DodoFormat
