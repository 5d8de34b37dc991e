#pragma once

#include "engine/resources/static_solid/StaticSolidAssetHandle.h"
#include "engine/resources/static_solid/StaticSolidAssetSourceHandle.h"

#include <utility>

// Names the source a static solid asset comes from and, once resolved, the
// asset itself. A default reference names no source.
class StaticSolidAssetReference {
public:
    StaticSolidAssetReference() = default;

    // A reference to that source, not resolved yet.
    static StaticSolidAssetReference Request(StaticSolidAssetSourceHandle source)
    {
        StaticSolidAssetReference reference;
        reference.source_ = source;
        return reference;
    }

    bool IsSpecified() const { return source_.IsValid(); }
    StaticSolidAssetSourceHandle Source() const { return source_; }
    // Null until resolved.
    const StaticSolidAssetHandle& Asset() const { return asset_; }
    void Resolve(StaticSolidAssetHandle asset) { asset_ = std::move(asset); }

private:
    StaticSolidAssetSourceHandle source_;
    StaticSolidAssetHandle asset_;
};
