/*
 * Keeps the model list together with a completeness flag and the name of the first missing model.
 * Allocation failures become false returns instead of exceptions.
 */
#include "engine/static_scene/StaticSceneModelCollection.h"

#include <new>
#include <stdexcept>

void StaticSceneModelCollection::Clear()
{
    models_.clear();
    complete_ = true;
    missingModel_.clear();
}

void StaticSceneModelCollection::MarkIncomplete(std::string_view missingModel)
{
    complete_ = false;
    // A call without a name leaves this empty, so a later call can still supply one.
    if (missingModel_.empty()) {
        missingModel_ = missingModel;
    }
}

bool StaticSceneModelCollection::Reserve(u32 count)
{
    try {
        models_.reserve(count);
    } catch (const std::bad_alloc&) {
        models_.clear();
        return false;
    } catch (const std::length_error&) {
        models_.clear();
        return false;
    }
    return true;
}

bool StaticSceneModelCollection::Add(StaticSceneModel model)
{
    try {
        models_.push_back(std::move(model));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
