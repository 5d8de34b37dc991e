#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/world/CHmsCollisionSubstepObserver.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForces.h"
#include "support/physics/RigidBodyScene.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

class OptimizedCpuStaticSurfaceTransformCache;

namespace optimized_cpu_test {

// One way of stepping a dynamic zone.
enum class ZoneStepPath : u8 {
    Reference,
    OptimizedCpu,
    OptimizedCpuCached,
    OptimizedCpuNativeBinary32,
    OptimizedCpuNativeBinary32Cached,
};

inline constexpr ZoneStepPath AllZoneStepPaths[] = {
    ZoneStepPath::Reference,
    ZoneStepPath::OptimizedCpu,
    ZoneStepPath::OptimizedCpuCached,
    ZoneStepPath::OptimizedCpuNativeBinary32,
    ZoneStepPath::OptimizedCpuNativeBinary32Cached,
};

const char* ZoneStepPathName(ZoneStepPath path);

// What a moving body looks like and where it starts.
struct MovingBodyShape {
    // Ellipsoid children of a plain root, at least 1.
    u32 ellipsoidCount = 1;
    // One more child holding a sphere.
    bool withSphere = false;
    // The last ellipsoid hangs one level deeper, under a placed plain node.
    bool nestLastEllipsoid = false;
    // The root's box moved far above its children: the walk never tests
    // the root (it has no surface), so its box says nothing.
    bool misplacedRootBox = false;
    float maxStepDistance = 0.3f;
    GmVec3 start{0.0f, 0.9f, 0.0f};
    GmVec3 linearSpeed{1.5f, -2.0f, 0.5f};
    GmVec3 angularSpeed{0.3f, 1.0f, -0.2f};
};

// Bytes of everything a step leaves behind, appended in order: per substep
// its corpus and time step, then the body's state and the zone's contacts;
// pointers as the order in which they were first seen, so that two scenes
// built alike log alike.
class ZoneStepLog final : public CHmsCollisionSubstepObserver {
public:
    explicit ZoneStepLog(CHmsCollisionBuffer& buffer) : buffer_(&buffer) {}

    void BeforeCollisionSubstep(CHmsCorpus& corpus, float dt) override;
    void AfterCollisionSubstep(CHmsCorpus& corpus, float dt) override;
    void AppendState(const CHmsDyna& dyna);
    void AppendContacts(const CHmsCollisionBuffer& buffer);

    const std::vector<u8>& Bytes() const { return bytes_; }
    u32 SubstepCount() const { return substeps_; }
    u32 ContactCount() const { return contacts_; }

private:
    template <typename T>
    void Append(const T& value)
    {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + sizeof(T));
        std::memcpy(bytes_.data() + at, &value, sizeof(T));
    }
    void AppendPointer(const void* pointer);

    CHmsCollisionBuffer* buffer_;
    std::vector<u8> bytes_;
    std::map<const void*, u32> seen_;
    u32 substeps_ = 0;
    u32 contacts_ = 0;
};

// A small map: a rippled mesh, a flat mesh and a box, and one moving body
// above them, falling and spinning.
class ZoneStepScene {
public:
    explicit ZoneStepScene(const MovingBodyShape& shape);
    ~ZoneStepScene();

    // Certifies a cache for the cached paths on first use.
    void Step(ZoneStepPath path);
    // Another static body, after the cache was certified.
    void AddStaticBox(const GmVec3& at);

    physicstest::RigidBody& Body() { return *body_; }
    physicstest::RigidBodyScene& Scene() { return scene_; }
    ZoneStepLog& Log() { return log_; }

private:
    CMwNodRef<CPlugMaterial> material_;
    physicstest::RigidBodyScene scene_;
    physicstest::RigidBody* body_ = nullptr;
    ZoneStepLog log_;
    std::unique_ptr<OptimizedCpuStaticSurfaceTransformCache> cache_;
    OptimizedCpuVehicleForceContext forces_;
};

}  // namespace optimized_cpu_test
