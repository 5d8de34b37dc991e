#pragma once

#include "engine/core/Types.h"
#include "engine/static_scene/StaticSceneModel.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A map's static models in the order they are installed into the collision
// zone, which fixes the order of their surfaces in the static trees and so
// the order of contacts. Incomplete once some expected model was missing;
// still usable, its readers decide.
class StaticSceneModelCollection {
public:
    // Empty and complete again.
    void Clear();
    // False on allocation failure, with the list emptied (completeness kept).
    bool Reserve(u32 count);
    // False on allocation failure, with the list unchanged.
    bool Add(StaticSceneModel model);

    const std::vector<StaticSceneModel>& Models() const { return models_; }
    // Hands the models over, leaving the list empty (completeness kept).
    std::vector<StaticSceneModel> TakeModels() { return std::exchange(models_, {}); }
    bool Empty() const { return models_.empty(); }
    // missingModel names what was missing (a solid's path, a block); the
    // first name given is kept.
    void MarkIncomplete(std::string_view missingModel = {});
    bool IsComplete() const { return complete_; }
    // Empty when complete or when no name was given.
    const std::string& MissingModel() const { return missingModel_; }

private:
    std::vector<StaticSceneModel> models_;
    bool complete_ = true;
    std::string missingModel_;
};
