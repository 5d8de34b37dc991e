/*
 * Keeps contacts in a vector behind the collision buffer interface, so that they can be counted,
 * read and cut back.
 */
#pragma once

#include "engine/physics/collision/CGmCollisionBuffer.h"

#include <vector>

namespace physics_support {

// The plainest contact sink: a growing array of contacts.
class CollisionList final : public CGmCollisionBuffer {
public:
    GmCollision& GetCollision(u32 index) override { return contacts_.at(index); }
    // A later add may reallocate the vector, so the returned reference must not be kept across it.
    GmCollision& AddCollision() override { return contacts_.emplace_back(); }
    u32 GetCurrentCount() const override { return static_cast<u32>(contacts_.size()); }
    void RemoveCollisionsFrom(u32 first) override
    {
        // Cutting at 2 of 5 contacts keeps the first two; an index at or past the end removes
        // nothing.
        if (first < contacts_.size()) {
            contacts_.erase(contacts_.begin() + first, contacts_.end());
        }
    }

    const std::vector<GmCollision>& Contacts() const { return contacts_; }
    const GmCollision& operator[](u32 index) const { return contacts_.at(index); }

private:
    std::vector<GmCollision> contacts_;
};

}  // namespace physics_support
