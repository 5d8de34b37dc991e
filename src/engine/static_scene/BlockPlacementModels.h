#pragma once

class ReplaySceneBlockPlacements;
class StaticSceneModelCollection;

// Appends the static models of the map's placed blocks and pylons, in the
// order they entered the scene: per block its main or dedicated collision
// model, checkpoint trigger, sub-mobils and helper assembly, or its clip
// assembly. Missing pieces only mark the collection incomplete; false on
// allocation failure or when a non-empty assembly gives no usable solid.
bool AppendBlockPlacementModels(const ReplaySceneBlockPlacements& placements, StaticSceneModelCollection& models);
