/*
 * Derives a map's water as an optional grid, in one of three ways: from block names alone, from
 * the zone under each ground cell, or from the water planes of collision models. Each public
 * function runs its builder through Guarded, which empties the output before the build and again
 * after a failure. The builders work on a local definition and move it to the output as their last
 * step. Success with an empty output therefore means that the builder found no water or that the
 * collection is not one it handles.
 */
#include "simulation/runtime/environment/MapWaterDefinition.h"

#include "engine/core/math/FiniteValues.h"
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/game/collection/CGameCtnZone.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/physics/world/CHmsZone.h"
#include "engine/resources/catalog/CatalogCollectionDefinition.h"
#include "engine/resources/catalog/CatalogDecorationSizeDefinition.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/ReplayStaticCorpusBody.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include <array>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace map_water_definition_detail {

using Result = ReplayWaterBuildResult;

constexpr std::array<std::string_view, 3> VudirizWaterBlocks{"VudirizPool", "VudirizWater", "VudirizWaterClip"};
constexpr std::array<std::string_view, 2> CoastDryBlocks{"CoastDirt", "CoastDirtCliff"};
constexpr std::string_view LegacyCoastCollection = "Coast";
// DecorationMatchesMap rejects this value before HeightsOf adds one to it; the sum would otherwise
// wrap round to layer 0.
constexpr u32 UnsetZoneHeight = 0xFFFFFFFFu;
// A cell names its plane with a u8 in which 0 stands for no plane, so 1 to 255 are the only usable
// indices.
constexpr std::size_t MaximumPlaneCount = 255;

template <std::size_t N>
bool IsNamed(const std::array<std::string_view, N>& names, const std::string& name)
{
    for (std::string_view candidate : names) {
        if (candidate == name) {
            return true;
        }
    }
    return false;
}

// The height is not checked, because the grid is flat. The zero tests must come first, as the last
// test divides by size.z. That test keeps x * z within size_t: where size_t has 32 bits, 65536 by
// 65536 fails, since 65536 is more than 4294967295 / 65536 = 65535.
bool IsValidMapSize(const GmNat3& size)
{
    return size.x != 0 && size.z != 0 && size.x <= std::numeric_limits<std::size_t>::max() / size.z;
}

bool DecorationMatchesMap(const CatalogDecorationSizeDefinition& decoration, const GmNat3& size)
{
    return decoration.mapSize.x == size.x && decoration.mapSize.y == size.y && decoration.mapSize.z == size.z &&
           decoration.defaultZoneHeight != UnsetZoneHeight;
}

// The finite test is needed beside the comparisons, because an infinite size would pass "greater
// than zero".
bool HasValidWaterGrid(const CatalogCollectionDefinition& collection)
{
    return FiniteValues::All(collection.squareSize, collection.squareHeight) && collection.squareSize > 0.0f &&
           collection.squareHeight > 0.0f;
}

struct CollectionWaterHeights {
    float surface = 0.0f;
    float secondaryCull = 0.0f;
};

// Needs collection.water to hold a value and the zone height to be set, which callers check first.
// The water is measured from the top of the default zone's layer: with zone height 9, square
// height 8 and surface offset -1, the layer is 10, the base 80 and the surface 79.
CollectionWaterHeights HeightsOf(const CatalogCollectionDefinition& collection,
                                 const CatalogDecorationSizeDefinition& decoration)
{
    const u32 layer = decoration.defaultZoneHeight + 1u;
    const float base = static_cast<float>(layer) * collection.squareHeight;
    return {base + collection.water->surfaceOffset, base + collection.water->secondaryOffset};
}

// The grid is two-dimensional, so its y is the map's z. Cells are marked as {x, z} to match.
GmNat2 GridDimensions(const GmNat3& size)
{
    return {size.x, size.z};
}

// The water plane of a static body built from the prototype, if it has one.
Result PlaneOfPrototype(const StaticSolidPrototype& prototype, const GmIso4& worldIso, std::optional<GmVec4>& plane)
{
    plane.reset();
    ReplayStaticCorpusBody body;
    if (!body.ConstructStaticMobil(prototype, worldIso)) {
        return Result::StaticCorpusFailed;
    }
    GmVec4 equation;
    // A body without water leaves the plane empty and still counts as Success; only a failed
    // construction is an error.
    if (body.Corpus().WaterGetPlaneEqInZone(equation) != 0) {
        plane = equation;
    }
    return Result::Success;
}

// 1 + the first table entry nearly equal to the plane, or 0.
u8 PlaneIndexIn(const std::vector<GmVec4>& table, const GmVec4& plane)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].PlaneEqIsNearlyEqual(plane, 0.0f, 0.0f) != 0) {
            // The cast cannot lose bits: BuildPlaneTable allows at most 255 entries, so i + 1 is
            // 255 at the most.
            return static_cast<u8>(i + 1);
        }
    }
    return 0;
}

// Collects the water planes of all models by passing each one through a scratch zone and then
// reading the zone's own plane list. The order of that list fixes the indices that cells store
// later.
Result BuildPlaneTable(const StaticSceneModelCollection& models, std::vector<GmVec4>& table)
{
    CHmsZone scratch;
    for (const StaticSceneModel& model : models.Models()) {
        ReplayStaticCorpusBody body;
        if (!body.ConstructStaticMobil(model.Prototype(), model.WorldIso())) {
            return Result::StaticCorpusFailed;
        }
        // The body lives only for this iteration, so its corpus has to leave the zone again before
        // the body is destroyed. What is read below is the list the zone still has after the
        // removals.
        scratch.AddCorpus(&body.Corpus());
        scratch.RemoveCorpus(&body.Corpus());
    }
    // Checked before any index is handed out, because a plane past the 255th could not be named by
    // a u8.
    if (scratch.WaterPlaneEqCount() > MaximumPlaneCount) {
        return Result::InvalidPlaneTable;
    }
    table.reserve(scratch.WaterPlaneEqCount());
    for (u32 i = 0; i < scratch.WaterPlaneEqCount(); ++i) {
        const GmVec4* plane = scratch.WaterPlaneEqAt(i);
        if (plane == nullptr) {
            return Result::InvalidPlaneTable;
        }
        table.push_back(*plane);
    }
    return Result::Success;
}

// The collection name picks the rule. Coast starts wet and has cells dried; every other name
// starts dry and has cells wetted.
Result BuildFromMapInput(const CGameCtnReplayMapInput& map, std::optional<ReplayWaterDefinition>& output)
{
    const GmNat3& size = map.Size();
    if (!IsValidMapSize(size)) {
        return Result::InvalidMapSize;
    }
    if (map.DefaultCollectionName() == LegacyCoastCollection) {
        // The cells and the area outside the grid both start as water, so only the dirt blocks
        // below need a visit.
        std::optional<ReplayWaterDefinition> water = ReplayWaterDefinition::Create(
            {CoastWaterCellSize, CoastWaterCellSize}, {}, GridDimensions(size), WaterOccupancy::Water,
            CoastWaterSurfaceHeight, CoastWaterSecondaryCullHeight);
        if (!water.has_value()) {
            return Result::GridUnavailable;
        }
        for (const CGameCtnReplayMapInputBlock& block : map.Blocks()) {
            // Only x and z of the block count, so a dirt block at any height dries its column, and
            // several in one column do no harm. A block outside the map fails the whole build.
            if (IsNamed(CoastDryBlocks, block.Identifier().Name()) &&
                !water->MarkDryCell({block.Coordinate().x, block.Coordinate().z})) {
                return Result::CellUnavailable;
            }
        }
        // Stored even if every cell was dried, since the area outside the grid is still water.
        output = std::move(water);
        return Result::Success;
    }
    // The same layer rule as in HeightsOf, but with fixed constants and no offset on the surface
    // itself.
    const float surfaceHeight =
        static_cast<float>(VudirizWaterDefaultZoneHeight + 1) * VudirizWaterSquareHeight;
    const float secondaryCullHeight = surfaceHeight + VudirizWaterSecondaryCullYOffset;
    std::optional<ReplayWaterDefinition> water =
        ReplayWaterDefinition::Create({ReplayWaterCellSize, ReplayWaterCellSize}, {}, GridDimensions(size),
                                      WaterOccupancy::Dry, surfaceHeight, secondaryCullHeight);
    if (!water.has_value()) {
        return Result::GridUnavailable;
    }
    bool wet = false;
    for (const CGameCtnReplayMapInputBlock& block : map.Blocks()) {
        if (!IsNamed(VudirizWaterBlocks, block.Identifier().Name())) {
            continue;
        }
        // Index 1 is the horizontal surface plane that Create puts first in the table.
        if (!water->MarkWaterCell({block.Coordinate().x, block.Coordinate().z}, 1)) {
            return Result::CellUnavailable;
        }
        wet = true;
    }
    // Without a single water block the output stays empty, which is how a dry map is reported.
    if (wet) {
        output = std::move(water);
    }
    return Result::Success;
}

Result BuildFromZones(const CGameCtnChallenge& challenge, const CatalogCollectionDefinition& collection,
                      const CatalogDecorationSizeDefinition& decoration,
                      std::optional<ReplayWaterDefinition>& output)
{
    const GmNat3& size = challenge.MapSize();
    if (!IsValidMapSize(size)) {
        return Result::InvalidMapSize;
    }
    if (!collection.water.has_value()) {
        return Result::Success;
    }
    if (!DecorationMatchesMap(decoration, size) || !HasValidWaterGrid(collection)) {
        return Result::InvalidCollectionWater;
    }
    // Exact occupancy then needs the blocks' own water planes; a wet zone is
    // only a broad filter.
    if (collection.water->geometryWaterPlanes) {
        return Result::Success;
    }
    // Finds out whether the ground layer has any block at all; both loop conditions stop the scan
    // at the first hit. The answer decides what a missing block means further down.
    bool mapHasPlayFieldBlock = false;
    for (u32 z = 0; z < size.z && !mapHasPlayFieldBlock; ++z) {
        for (u32 x = 0; x < size.x && !mapHasPlayFieldBlock; ++x) {
            mapHasPlayFieldBlock = challenge.GetBlockFromPlayField({x, 0, z}) != nullptr;
        }
    }
    const CollectionWaterHeights heights = HeightsOf(collection, decoration);
    // The default occupancy lasts only for the area outside the grid, because the loop below marks
    // every cell inside it one way or the other.
    std::optional<ReplayWaterDefinition> water = ReplayWaterDefinition::Create(
        {collection.squareSize, collection.squareSize}, {}, GridDimensions(size),
        collection.water->defaultWater ? WaterOccupancy::Water : WaterOccupancy::Dry, heights.surface,
        heights.secondaryCull);
    if (!water.has_value()) {
        return Result::GridUnavailable;
    }
    bool wet = false;
    for (u32 z = 0; z < size.z; ++z) {
        for (u32 x = 0; x < size.x; ++x) {
            const GmNat3 coordinate{x, 0, z};
            const CGameCtnBlock* block = challenge.GetBlockFromPlayField(coordinate);
            // A gap in a layer that has other blocks is an error. If the whole layer is empty, no
            // cell has a block and each zone comes from GetZone instead of GetRealZone.
            if (block == nullptr && mapHasPlayFieldBlock) {
                return Result::CellUnavailable;
            }
            const CGameCtnZone* zone =
                block != nullptr ? challenge.GetRealZone(coordinate) : challenge.GetZone(coordinate);
            if (zone == nullptr) {
                return Result::CellUnavailable;
            }
            const bool marked = zone->hasWater ? water->MarkWaterCell({x, z}, 1) : water->MarkDryCell({x, z});
            if (!marked) {
                return Result::CellUnavailable;
            }
            wet = wet || zone->hasWater;
        }
    }
    // A grid whose cells are all dry is dropped, whatever defaultWater says about the area
    // outside.
    if (wet) {
        output = std::move(water);
    }
    return Result::Success;
}

// Builds one plane table from all models, then visits each cell whose zone is wet, finds the plane
// of its ground block and stores that plane's table index. A cell stays dry if its block has no
// placement, no valid prototype, no water plane or no matching table entry.
Result BuildFromGeometry(const CGameCtnChallenge& challenge, const CatalogCollectionDefinition& collection,
                         const CatalogDecorationSizeDefinition& decoration,
                         const ReplaySceneBlockPlacements& placements, const StaticSceneModelCollection& models,
                         std::optional<ReplayWaterDefinition>& output)
{
    const GmNat3& size = challenge.MapSize();
    if (!IsValidMapSize(size)) {
        return Result::InvalidMapSize;
    }
    if (!collection.water.has_value() || !collection.water->geometryWaterPlanes) {
        return Result::Success;
    }
    if (!DecorationMatchesMap(decoration, size) || !HasValidWaterGrid(collection)) {
        return Result::InvalidCollectionWater;
    }
    std::vector<GmVec4> planes;
    if (const Result table = BuildPlaneTable(models, planes); table != Result::Success) {
        return table;
    }
    const CollectionWaterHeights heights = HeightsOf(collection, decoration);
    std::optional<ReplayWaterDefinition> water =
        ReplayWaterDefinition::CreateGeometry({collection.squareSize, collection.squareSize}, {}, GridDimensions(size),
                                              heights.surface, heights.secondaryCull, planes);
    if (!water.has_value()) {
        return Result::GridUnavailable;
    }
    // The first placement of each block stands for it.
    std::unordered_map<const CGameCtnBlock*, const ReplaySceneBlockPlacement*> placementOfBlock;
    for (const ReplaySceneBlockPlacement& placement : placements.CollisionPlacements()) {
        placementOfBlock.try_emplace(placement.Block(), &placement);
    }
    // Holds the plane found for each block, so that a block met in several cells has its body
    // built once. An empty plane is stored too, which spares blocks without water a second
    // attempt.
    std::unordered_map<const CGameCtnBlock*, std::optional<GmVec4>> planeOfBlock;
    bool wetZoneSeen = false;
    for (u32 z = 0; z < size.z; ++z) {
        for (u32 x = 0; x < size.x; ++x) {
            const GmNat3 coordinate{x, 0, z};
            const CGameCtnZone* zone = challenge.GetRealZone(coordinate);
            // A missing zone counts as dry here, whereas BuildFromZones treats it as a failure.
            if (zone == nullptr || !zone->hasWater) {
                continue;
            }
            wetZoneSeen = true;
            const CGameCtnBlock* block = challenge.GetGroundBlock(coordinate);
            // A wet zone must have a ground block, because there is no other source for its plane.
            if (block == nullptr) {
                return Result::CellUnavailable;
            }
            auto cached = planeOfBlock.find(block);
            if (cached == planeOfBlock.end()) {
                std::optional<GmVec4> plane;
                const auto placement = placementOfBlock.find(block);
                if (placement != placementOfBlock.end()) {
                    // The dedicated collision asset has priority and the main asset is the
                    // fallback. With neither, a default prototype goes on to the validity test
                    // below.
                    std::optional<ReplaySceneAssetPlacement> asset =
                        placement->second->DedicatedCollisionAssetPlacement();
                    if (!asset.has_value()) {
                        asset = placement->second->MainAssetPlacement();
                    }
                    const StaticSolidPrototype prototype =
                        asset.has_value() ? asset->Prototype() : StaticSolidPrototype{};
                    if (prototype.IsValid()) {
                        const Result built = PlaneOfPrototype(prototype, placement->second->WorldIso(), plane);
                        if (built != Result::Success) {
                            return built;
                        }
                    }
                }
                cached = planeOfBlock.emplace(block, plane).first;
            }
            if (!cached->second.has_value()) {
                continue;
            }
            const u8 planeIndex = PlaneIndexIn(planes, *cached->second);
            // Index 0 means that no table entry matched. The cell then needs no call, as
            // CreateGeometry starts every cell dry.
            if (planeIndex != 0 && !water->MarkWaterCell({x, z}, planeIndex)) {
                return Result::CellUnavailable;
            }
        }
    }
    // The wet zones decide here, not the marked cells, so a grid without any water cell is still
    // output when its wet zones yielded no plane.
    if (wetZoneSeen) {
        output = std::move(water);
    }
    return Result::Success;
}

// Runs a builder on an emptied output, turning allocation failures into the
// grid code and leaving the output empty on any failure.
template <typename Build>
Result Guarded(std::optional<ReplayWaterDefinition>* output, Build&& build)
{
    if (output == nullptr) {
        return Result::NoOutput;
    }
    output->reset();
    Result result = Result::GridUnavailable;
    // Only bad_alloc becomes a result code. Any other exception passes through to the caller, with
    // the output still empty because the builders assign it last.
    try {
        result = build(*output);
    } catch (const std::bad_alloc&) {
        result = Result::GridUnavailable;
    }
    if (result != Result::Success) {
        output->reset();
    }
    return result;
}

}  // namespace map_water_definition_detail

ReplayWaterBuildResult BuildReplayWaterDefinition(const CGameCtnReplayMapInput& map,
                                                  std::optional<ReplayWaterDefinition>* output)
{
    return map_water_definition_detail::Guarded(output, [&](std::optional<ReplayWaterDefinition>& out) {
        return map_water_definition_detail::BuildFromMapInput(map, out);
    });
}

// For a collection with geometryWaterPlanes this returns Success and an empty output; its water
// has to come from BuildReplayGeometryWaterDefinition.
ReplayWaterBuildResult BuildReplayWaterDefinition(const CGameCtnChallenge& challenge,
                                                  const CatalogCollectionDefinition& collection,
                                                  const CatalogDecorationSizeDefinition& decoration,
                                                  std::optional<ReplayWaterDefinition>* output)
{
    return map_water_definition_detail::Guarded(output, [&](std::optional<ReplayWaterDefinition>& out) {
        return map_water_definition_detail::BuildFromZones(challenge, collection, decoration, out);
    });
}

// The models supply the plane table and the placements supply each block's own plane, so both must
// describe the same scene. A plane that only a placement has matches no entry and leaves its cells
// dry.
ReplayWaterBuildResult BuildReplayGeometryWaterDefinition(const CGameCtnChallenge& challenge,
                                                          const CatalogCollectionDefinition& collection,
                                                          const CatalogDecorationSizeDefinition& decoration,
                                                          const ReplaySceneBlockPlacements& placements,
                                                          const StaticSceneModelCollection& models,
                                                          std::optional<ReplayWaterDefinition>* output)
{
    return map_water_definition_detail::Guarded(output, [&](std::optional<ReplayWaterDefinition>& out) {
        return map_water_definition_detail::BuildFromGeometry(challenge, collection, decoration, placements,
                                                              models, out);
    });
}
