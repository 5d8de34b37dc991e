/*
 * Resolves material names to definitions by reading files of one pack on demand. A resolve call
 * builds or takes a path, loads that material through the shared cache, makes sure the remap table
 * is built, and then loads the replacement, if there is one, through the same cache. An entry's
 * place in the cache gives its handle, so entries may be appended but not removed or reordered.
 */
#include "format/assets/material/InstalledMaterialArchive.h"

#include "format/assets/AssetFileLimits.h"
#include "format/assets/material/MaterialRenderDefinitionReader.h"
#include "format/assets/material/PlugMaterialGbx.h"
#include "format/pack/CPlugFilePack.h"
#include "format/pack/PackHashedFileName.h"

#include <array>
#include <limits>
#include <new>

namespace DodoFormat {

namespace installed_material_detail {

constexpr std::string_view MaterialExtension = ".Material.Gbx";

// Copies the entry into a definition; index must be the entry's own place in the cache, since the
// handle is made from it.
std::optional<MaterialAssetDefinition> DefinitionOf(const InstalledMaterialEntry& entry, std::size_t index)
{
    try {
        return MaterialAssetDefinition{MaterialAssetHandle::FromRepositoryIndex(static_cast<u32>(index)),
                                       entry.surface, entry.render};
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace installed_material_detail

InstalledMaterialArchive::InstalledMaterialArchive(const CPlugFilePack& pack)
    : state_(std::make_unique<State>(State{pack, {}, {}, false}))
{
}

InstalledMaterialArchive::~InstalledMaterialArchive() = default;

const std::vector<InstalledMaterialEntry>& InstalledMaterialArchive::Entries() const
{
    return state_->cache;
}

std::optional<ResolvedMaterialDefinition> InstalledMaterialArchive::ResolveMaterial(std::string_view identifier) const
{
    if (identifier.empty()) {
        return std::nullopt;
    }
    std::string path;
    try {
        // For a pack named P, the identifier X.Material.Gbx gives P\Media\Material\X.Material.Gbx.
        // The extension is not added here, and ResolveMaterialPath refuses a path without it.
        path = state_->pack.Name();
        path += "\\Media\\Material\\";
        path += identifier;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return ResolveMaterialPath(path);
}

std::optional<ResolvedMaterialDefinition> InstalledMaterialArchive::ResolveMaterialPath(std::string_view plainPath) const
{
    // The extension may stand anywhere in the path, not just at its end.
    if (plainPath.empty() || plainPath.find(installed_material_detail::MaterialExtension) == std::string_view::npos) {
        return std::nullopt;
    }
    try {
        const std::string path(plainPath);
        // The method is const, but constness does not pass through the unique_ptr, so the cache
        // and the remap table can be filled here.
        State& state = *state_;
        std::optional<MaterialAssetDefinition> material = LoadMaterialEntry(state, path);
        if (!material) {
            return std::nullopt;
        }
        // Built once, after the first material that loads. On failure the flag stays false, so the
        // next call tries again.
        if (!state.remapsLoaded) {
            if (!BuildMaterialRemapTable(state.pack, state.remaps)) {
                return std::nullopt;
            }
            state.remapsLoaded = true;
        }
        ResolvedMaterialDefinition result{std::move(*material), {}};
        if (std::optional<std::string> replacement = FindMaterialRemap(state.remaps, path)) {
            // A replacement that fails to load leaves this field empty; the material itself still
            // resolves.
            result.remaps.terrainModifierDirt = LoadMaterialEntry(state, *replacement);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Finds the entry by exact path comparison or reads, parses and appends it. Failures are not
// cached, so a missing file is looked up again on each request. Appending may reallocate the
// cache, which ends the validity of references to its entries.
std::optional<MaterialAssetDefinition> LoadMaterialEntry(InstalledMaterialArchive::State& state,
                                                         const std::string& plainPath)
{
    for (std::size_t i = 0; i < state.cache.size(); ++i) {
        if (state.cache[i].plainPath == plainPath) {
            return installed_material_detail::DefinitionOf(state.cache[i], i);
        }
    }
    // Keeps the index within the u32 that DefinitionOf casts it to.
    if (state.cache.size() >= std::numeric_limits<u32>::max()) {
        return std::nullopt;
    }
    std::vector<u8> bytes;
    if (!ReadMaterialFileBytes(state.pack, plainPath, bytes) || bytes.empty() ||
        bytes.size() > std::numeric_limits<u32>::max()) {
        return std::nullopt;
    }
    std::optional<MaterialSurfaceDefinition> surface = ParsePlugMaterialGbx(bytes.data(), static_cast<u32>(bytes.size()));
    if (!surface) {
        return std::nullopt;
    }
    try {
        // Render data is optional: without it the entry gets a default definition, whereas a
        // missing surface fails the load above.
        std::optional<MaterialRenderDefinition> render = LoadMaterialRenderDefinition(state.pack, plainPath.c_str());
        state.cache.push_back(InstalledMaterialEntry{plainPath, *surface, render ? std::move(*render) : MaterialRenderDefinition{}});
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return installed_material_detail::DefinitionOf(state.cache.back(), state.cache.size() - 1);
}

bool ReadMaterialFileBytes(const CPlugFilePack& pack, const std::string& plainPath, std::vector<u8>& bytes)
{
    if (pack.ReadFile(plainPath, bytes, MaxAssetFileBytes)) {
        return true;
    }
    const std::size_t slash = plainPath.rfind('\\');
    if (slash == std::string::npos) {
        return false;
    }
    // The folder keeps its trailing backslash: for A\B\c.gbx it is A\B\. A path without a
    // backslash has no folder to hash against and fails above.
    const std::string folder = plainPath.substr(0, slash + 1);
    std::array<char, 512> hashed{};
    if (!HashedPackFileName(plainPath.c_str(), folder.c_str(), hashed.data(), hashed.size())) {
        return false;
    }
    return pack.ReadFile(hashed.data(), bytes, MaxAssetFileBytes);
}

}  // namespace DodoFormat
