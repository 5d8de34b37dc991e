/*
 * Manages a node's lifetime: the release that drops the last reference deletes the node, and its
 * destructor then notifies the dependants.
 */
#include "engine/core/nod/CMwNod.h"

#include <algorithm>

CMwNod::~CMwNod()
{
    // A dependant may unregister itself from inside MwIsKilled.
    const std::vector<CMwNod*> dependants = std::move(dependants_);
    for (CMwNod* dependant : dependants) {
        dependant->MwIsKilled(this);
    }
}

void CMwNod::SetIdName(const char*) {}

void CMwNod::MwIsKilled(CMwNod*) {}

void CMwNod::OnNodLoaded() {}

void CMwNod::MwRelease()
{
    u32 count = refCount_.load(std::memory_order_relaxed);
    do {
        if (count == 0) {
            return;
        }
    } while (!refCount_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_relaxed));
    // count keeps the value from before the decrement, so 1 means this call took the last
    // reference.
    if (count == 1) {
        delete this;
    }
}

void CMwNod::AddDependant(CMwNod* dependant)
{
    if (dependant != nullptr) {
        dependants_.push_back(dependant);
    }
}

void CMwNod::RemoveDependant(CMwNod* dependant)
{
    // Removes one entry only; a dependant added twice stays registered once.
    const auto found = std::find(dependants_.begin(), dependants_.end(), dependant);
    if (found != dependants_.end()) {
        dependants_.erase(found);
    }
}
