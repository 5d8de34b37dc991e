#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/StaticSolidPrototype.h"
#include "format/static_solid/archive/ArchiveObjectPool.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {

// One placed static model that a scene node of an archive asks for.
struct StaticSolidModelRecord {
    // The archive node whose solid the model shows.
    std::string path;
    // Empty for plain environment pieces.
    std::string sceneObjectId;
    // A tree inside the node's file, by node-ref index.
    std::optional<u32> variant;
    // All zero (not the identity) until set.
    GmIso4 worldIso;
    // The properties a placed item node gives its model, when it has any.
    std::optional<CHmsItem::Properties> itemProperties;
    // Empty until the static scene is built.
    StaticSolidPrototype prototype;

    // Fills every field; false without a location or with an empty path,
    // or when memory runs out.
    bool Assign(const GmIso4* location, std::optional<u32> variantIndex, std::string_view sceneObject,
                std::string_view modelPath, const std::optional<CHmsItem::Properties>& properties);
};

// The placed static models of one map, in the order they were read.
class StaticSolidModelList {
public:
    // Saturates at the largest u32.
    u32 Count() const { return records_.Count(); }
    const std::vector<StaticSolidModelRecord>& Records() const { return records_.Records(); }
    std::vector<StaticSolidModelRecord>& MutableRecords() { return records_.MutableRecords(); }
    // False for a record without a path, or when memory runs out.
    bool Add(StaticSolidModelRecord record);
    // False when the list holds fewer than count records.
    bool TruncateTo(u32 count) { return records_.TruncateTo(count); }
    void Clear() { records_.TruncateTo(0); }

private:
    ArchiveObjectPool<StaticSolidModelRecord> records_;
};

}  // namespace DodoFormat
