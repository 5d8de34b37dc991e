/*
 * Times one pre-collision step of 256 rigid bodies in two implementations: CHmsDyna, and the
 * kernel function BodyPreCollisionStep called on the CPU. Bodies() makes the starting states from
 * a fixed seed, so both benchmarks begin with equal bodies. One loads them into CHmsDyna objects
 * through the clone restore, the other copies them field by field into flat records. The timed
 * loops then step the same objects again and again without resetting them, and report bodies per
 * second.
 */
#include "engine/physics/dynamics/CHmsDyna.h"
#include "simulation/gpu_kernels/BodyIntegration.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace gpu_kernels_body_bench {

using namespace vantorel::simulation;

// Spinning car-sized bodies with an angular limit: the branch every tick of
// a moving car takes.
std::vector<CHmsDyna::RuntimeClone> Bodies()
{
    // The fixed seed makes each call return the same 256 bodies, which the two benchmarks rely on,
    // since each calls this function for itself.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto vector = [&](float scale) { return GmVec3{unit(random) * scale, unit(random) * scale, unit(random) * scale}; };
    std::vector<CHmsDyna::RuntimeClone> bodies(256);
    for (CHmsDyna::RuntimeClone& body : bodies) {
        body.dynamicType = CHmsDyna::EDynamicType_FullAngularDynamics;
        body.maxAngularSpeed = 15.0f;
        body.dynaParams.mass = 1200.0f;
        body.dynaParams.bodyInertiaLike.SetDiagonal(0.001f, 0.0008f, 0.002f);
        body.dynaParams.localCenterOfMass = {0.0f, -0.2f, 0.1f};
        CHmsDyna::CHmsStateDyna& s = body.currentState;
        s.rotationQuat = {1.0f, 0.0f, 0.0f, 0.0f};
        s.rotation.SetIdentity();
        s.position = vector(500.0f);
        s.linearSpeed = vector(60.0f);
        // Components stay within 3, so the angular speed starts at no more than sqrt(27), about
        // 5.2, below the limit of 15.
        s.angularSpeed = vector(3.0f);
        s.force = vector(2.0e4f);
        s.torque = vector(3.0e3f);
        // Under the identity rotation the world tensor equals the body's own, hence the same
        // diagonal as bodyInertiaLike.
        s.inverseInertiaWorld.SetDiagonal(0.001f, 0.0008f, 0.002f);
    }
    return bodies;
}

// The reference dynamics, which the optimized CPU backend runs for the body.
void BodyPreCollisionReference(benchmark::State& state)
{
    std::vector<CHmsDyna> dynas(Bodies().size());
    const std::vector<CHmsDyna::RuntimeClone> bodies = Bodies();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        dynas[i].PrepareRuntimeCloneRestore(bodies[i]);
        dynas[i].RestoreRuntimeClone(bodies[i]);
    }
    for (auto _ : state) {
        for (CHmsDyna& dyna : dynas) {
            dyna.DoPreCollisionDynamic(0.01f);
        }
        // Makes the compiler treat the stepped bodies as read, so that their stores are not
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(dynas.size()));
}
BENCHMARK(BodyPreCollisionReference);

// The same step as the GPU kernels run it, here on the CPU.
void BodyPreCollisionHostAndDevice(benchmark::State& state)
{
    std::vector<CudaDynamicBodyState> candidates;
    for (const CHmsDyna::RuntimeClone& body : Bodies()) {
        CudaDynamicBodyState candidate;
        EncodeCudaOptional(body.maxAngularSpeed, candidate.maxAngularSpeed);
        candidate.parameters = body.dynaParams;
        candidate.current = body.currentState;
        candidate.dynamicType = static_cast<u32>(body.dynamicType);
        candidates.push_back(candidate);
    }
    for (auto _ : state) {
        for (CudaDynamicBodyState& candidate : candidates) {
            gpu_kernels::BodyPreCollisionStep(candidate, 0.01f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(candidates.size()));
}
BENCHMARK(BodyPreCollisionHostAndDevice);

}  // namespace gpu_kernels_body_bench
