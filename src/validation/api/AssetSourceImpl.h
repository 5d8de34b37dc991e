#pragma once

#include "vantorel/validation/AssetSource.h"

namespace vantorel {

struct AssetSource::Impl {
    AssetProvider provider;
};

namespace detail {

// How the library's consumers of a source take its provider.
struct PhysicsSandboxAssetSourceAccess {
    // The provider moved out, the source left empty; an empty source gives
    // an empty provider.
    static AssetProvider Take(AssetSource& source);
};

}  // namespace detail

}  // namespace vantorel
