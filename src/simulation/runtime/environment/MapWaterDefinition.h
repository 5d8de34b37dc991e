#pragma once

#include "simulation/runtime/environment/ReplayWaterDefinition.h"

#include <optional>

class CGameCtnChallenge;
class CGameCtnReplayMapInput;
class ReplaySceneBlockPlacements;
class StaticSceneModelCollection;
struct CatalogCollectionDefinition;
struct CatalogDecorationSizeDefinition;

// The outcome of deriving a map's water. On every failure the output is empty.
enum class ReplayWaterBuildResult : int {
    // The output holds a definition only if the map has water.
    Success = 0,
    NoOutput = 1,
    InvalidMapSize = 2,
    GridUnavailable = 3,
    // A cell could not be marked, or a needed block or zone is missing.
    CellUnavailable = 4,
    // The decoration does not fit the map, or the collection's grid is invalid.
    InvalidCollectionWater = 5,
    StaticCorpusFailed = 6,
    InvalidPlaneTable = 7,
};

// From the map's blocks alone: the legacy Coast rule (wet everywhere but
// under its dirt blocks) or the Vudiriz rule (wet only under its pools).
ReplayWaterBuildResult BuildReplayWaterDefinition(const CGameCtnReplayMapInput& map,
                                                  std::optional<ReplayWaterDefinition>* output);

// One occupancy per ground cell, from the zone of that cell.
ReplayWaterBuildResult BuildReplayWaterDefinition(const CGameCtnChallenge& challenge,
                                                  const CatalogCollectionDefinition& collection,
                                                  const CatalogDecorationSizeDefinition& decoration,
                                                  std::optional<ReplayWaterDefinition>* output);

// Per-cell water planes, from the water surfaces of the blocks' collision
// models, for collections that ask for geometry water planes.
ReplayWaterBuildResult BuildReplayGeometryWaterDefinition(const CGameCtnChallenge& challenge,
                                                          const CatalogCollectionDefinition& collection,
                                                          const CatalogDecorationSizeDefinition& decoration,
                                                          const ReplaySceneBlockPlacements& placements,
                                                          const StaticSceneModelCollection& models,
                                                          std::optional<ReplayWaterDefinition>* output);
