/*
 * Builds a challenge and its static scene from a map input and hands both to the caller's
 * simulation session. The scene definition comes first, then the challenge built from it, the
 * block placements read from that challenge, the water and the static models. The session is
 * touched only by the last two calls, so a refusal before them leaves it as it was. A failed step
 * returns at once with its result code, and some steps also record a detail in the failure member.
 */
#include "validation/planning/CGameCtnReplayChallengeMapPreload.h"

#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "format/asset_repository/ReplayAssetRepository.h"
#include "simulation/replay/BuildReplayChallenge.h"
#include "simulation/replay/BuildReplaySceneDefinition.h"
#include "simulation/replay/DEzadIzuVirazozorAreviderezuz.h"
#include "simulation/replay/ReplaySceneAssetCopies.h"
#include "simulation/runtime/environment/MapWaterDefinition.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include <new>
#include <optional>
#include <utility>

namespace vantorel::detail {

namespace {

using Result = ReplayChallengePreloadResult;

// Building the scene configures the block infos it takes; private copies keep
// the cached repositories as every later map expects them.
bool DefineScene(const CGameCtnReplayMapInput& mapInput, DodoFormat::ReplayAssetRepository& mapAssets,
                 DodoFormat::ReplayAssetRepository& decorationAssets, ReplaySceneDefinition& scene,
                 ReplayChallengePreloadFailure& failure)
{
    ReplaySceneAssetCopies mapCopies(mapAssets);
    std::optional<ReplaySceneAssetCopies> decorationCopies;
    // When one repository serves both roles, the map's blocks and the decoration share a single
    // set of copies. A second set is made only if the addresses differ.
    if (&mapAssets != &decorationAssets) {
        decorationCopies.emplace(decorationAssets);
    }
    CatalogAssetRepository& decorations = decorationCopies ? *decorationCopies : mapCopies;
    ReplaySceneDefinitionFailure refused;
    if (!BuildReplaySceneDefinition(mapInput, mapCopies, decorations, scene, &refused)) {
        failure = {std::move(refused.detail), std::move(refused.asset)};
        return false;
    }
    if (!scene.AppendAutomaticBase(mapInput, mapCopies)) {
        failure.detail = "the collection's default base is not installed";
        return false;
    }
    return true;
}

bool AsksForGeometryWater(const ReplaySceneDefinition& scene)
{
    // Each test guards the dereference after it, so the order matters. If any part is absent or
    // the flag is off, Preload skips its second water pass.
    return scene.Collection() && scene.Collection()->water && scene.Collection()->water->geometryWaterPlanes &&
           scene.DecorationSize();
}

}  // namespace

Result CGameCtnReplayChallengeMapPreload::Preload(const CGameCtnReplayMapInput& input,
                                                  DodoFormat::ReplayAssetRepository& assets,
                                                  ReplaySimulationSession& target)
{
    return Preload(input, assets, assets, target);
}

Result CGameCtnReplayChallengeMapPreload::Preload(const CGameCtnReplayMapInput& input,
                                                  DodoFormat::ReplayAssetRepository& map,
                                                  DodoFormat::ReplayAssetRepository& decoration,
                                                  ReplaySimulationSession& target)
{
    try {
        // Later steps read this member copy, not the caller's input. Running out of memory during
        // the copy becomes a result code instead of an exception.
        mapInput = input;
    } catch (const std::bad_alloc&) {
        return Result::AllocationFailed;
    }
    mapAssets = &map;
    decorationAssets = &decoration;
    session = &target;

    if (!DefineScene(mapInput, *mapAssets, *decorationAssets, scene, failure)) {
        return Result::SceneDefinitionFailed;
    }
    sceneDefined = true;

    DEzadIzuVirazozorAreviderezuz construction;
    ReplayChallengeBuildReport report;
    // A true return is not enough: the challenge pointer is dereferenced just below, so null
    // counts as a failure too.
    if (!BuildReplayChallenge(mapInput, scene, construction, report) || construction.Challenge() == nullptr) {
        return Result::ChallengeConstructionFailed;
    }
    CGameCtnChallenge& challenge = *construction.Challenge();

    ReplaySceneBlockPlacements placements;
    placements.PopulateFromChallenge(challenge);
    placements.SetRetainedLogicalStartPlacements(construction.RetainedLogicalStartPlacements());

    // The two presence checks must stay ahead of the call, which dereferences both values.
    if (!scene.Collection() || !scene.DecorationSize() ||
        BuildReplayWaterDefinition(challenge, *scene.Collection(), *scene.DecorationSize(), &water) !=
            ReplayWaterBuildResult::Success) {
        return Result::WaterDefinitionFailed;
    }
    // The local placements are moved from here on; the steps below read them through the
    // construction's pointer.
    construction.SetPreparedBlockPlacements(std::move(placements));

    StaticSceneModelCollection models;
    const ReplaySceneBlockPlacements* prepared = construction.PreparedBlockPlacements();
    // Models come from the repositories themselves, not from the copies in DefineScene, which
    // ended with that call.
    if (prepared == nullptr ||
        !mapAssets->CollectStaticSceneModels(decorationAssets, mapInput, *prepared, models)) {
        failure.detail = "the map's static models cannot be built";
        return Result::StaticSceneFailed;
    }
    // A model without its solid would leave a hole the car falls through.
    if (!models.IsComplete()) {
        failure = {"a static model's solid cannot be read", models.MissingModel()};
        return Result::StaticSceneFailed;
    }
    // This pass needs the collected models, so it has to run before they are moved into the
    // session. It writes to the same water member as the first pass.
    if (AsksForGeometryWater(scene) &&
        BuildReplayGeometryWaterDefinition(challenge, *scene.Collection(), *scene.DecorationSize(), *prepared, models,
                                           &water) != ReplayWaterBuildResult::Success) {
        return Result::WaterDefinitionFailed;
    }

    if (!session->PreloadChallenge(construction)) {
        return Result::ChallengeConstructionFailed;
    }
    // If this install fails, the session already holds the preloaded challenge.
    return session->InstallStaticScene(std::move(models)) ? Result::Success : Result::StaticSceneFailed;
}

}  // namespace vantorel::detail
