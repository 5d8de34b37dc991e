#pragma once

class ReplaySceneBlockPlacements;
class StaticSceneModelCollection;

namespace DodoFormat {

class StaticSolidArchive;
class StaticSolidModelList;

// Turns a read archive into the static scene models of one map: one shared
// asset of five material-variant solids per archive node, the mobils of the
// placements resolved to those assets, then the model list's records as
// models (in list order) followed by the placed blocks' models. Missing
// pieces only mark the collection incomplete; on false it is empty.
bool BuildStaticSceneModels(const StaticSolidArchive& archive, StaticSolidModelList& modelList,
                            const ReplaySceneBlockPlacements& placements, StaticSceneModelCollection& collection);

}  // namespace DodoFormat
