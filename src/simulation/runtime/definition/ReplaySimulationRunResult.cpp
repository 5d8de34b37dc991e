/*
 * Translates the outcome of building a map's static scene into the result code of a run.
 */
#include "simulation/runtime/definition/ReplaySimulationRunResult.h"

#include "simulation/replay/ReplayMapScene.h"

ReplaySimulationRunResult MapReplaySceneResult(ReplayMapSceneResult result)
{
    switch (result) {
    case ReplayMapSceneResult::Ready:
        return ReplaySimulationRunResult::Success;
    case ReplayMapSceneResult::MissingModelSources:
        return ReplaySimulationRunResult::StaticSceneSourcesMissing;
    case ReplayMapSceneResult::CorpusCountMismatch:
        return ReplaySimulationRunResult::StaticSceneCorpusCountMismatch;
    case ReplayMapSceneResult::StationaryCorpusInstallFailed:
        return ReplaySimulationRunResult::StaticSceneInstallFailed;
    // Values without a case of their own, including ones added to the enum later, are reported as
    // a construction failure and never as Success.
    default:
        return ReplaySimulationRunResult::StaticSceneConstructionFailed;
    }
}
