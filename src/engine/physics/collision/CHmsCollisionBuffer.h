#pragma once

#include "engine/core/Types.h"
#include "engine/physics/collision/CGmCollisionBuffer.h"
#include "engine/physics/collision/SHmsPhysicalCollision.h"

#include <span>
#include <vector>

// The contacts found for the corpus being processed. Cleared, never
// released, between detections, so the reserved room serves every tick.
class CHmsCollisionBuffer : public CGmCollisionBuffer {
public:
    static constexpr u32 InitialCapacity = 50;

    CHmsCollisionBuffer();
    CHmsCollisionBuffer(const CHmsCollisionBuffer&) = default;
    CHmsCollisionBuffer& operator=(const CHmsCollisionBuffer&) = default;
    virtual ~CHmsCollisionBuffer();

    // Empties the list and reserves at least minimumCapacity.
    void Reset(u32 minimumCapacity);
    // Empties the list; the capacity stays.
    void Clear() { collisions_.clear(); }

    // The index must be valid.
    GmCollision& GetCollision(u32 index) override { return collisions_[index]; }
    GmCollision& AddCollision() override { return AddPhysicalCollision(); }
    u32 GetCurrentCount() const override { return PhysicalCollisionCount(); }
    void RemoveCollisionsFrom(u32 first) override
    {
        if (first < collisions_.size()) {
            collisions_.erase(collisions_.begin() + first, collisions_.end());
        }
    }

    SHmsPhysicalCollision& AddPhysicalCollision() { return collisions_.emplace_back(); }
    SHmsPhysicalCollision& AddPhysicalCollision(const SHmsPhysicalCollision& record)
    {
        return collisions_.emplace_back(record);
    }
    u32 PhysicalCollisionCount() const { return static_cast<u32>(collisions_.size()); }
    // Null past the end.
    SHmsPhysicalCollision* PhysicalCollisionAtOrNull(u32 index)
    {
        return index < collisions_.size() ? &collisions_[index] : nullptr;
    }
    const SHmsPhysicalCollision* PhysicalCollisionAtOrNull(u32 index) const
    {
        return index < collisions_.size() ? &collisions_[index] : nullptr;
    }
    std::span<SHmsPhysicalCollision> PhysicalCollisions() { return collisions_; }
    std::span<const SHmsPhysicalCollision> PhysicalCollisions() const { return collisions_; }
    std::size_t Capacity() const { return collisions_.capacity(); }

    // Puts the records into the order the collision response handles them.
    void SortForCollisionResponse();

private:
    std::vector<SHmsPhysicalCollision> collisions_;
};
