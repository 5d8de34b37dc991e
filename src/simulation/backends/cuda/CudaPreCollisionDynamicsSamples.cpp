/*
 * Builds the bodies and step lengths for the pre-collision comparison from a small deterministic
 * generator. One Values object runs through all samples, so each body depends on the draws made
 * before it. Adding, removing or reordering a draw, or changing the loop order, therefore changes
 * the bodies that follow. The two result vectors grow together, and entry i of one belongs to
 * entry i of the other.
 */
#include "simulation/backends/cuda/CudaPreCollisionDynamicsSamples.h"

#include "engine/core/math/GmQuat.h"
#include "engine/physics/dynamics/CHmsDyna.h"

namespace vantorel::simulation {

namespace cuda_pre_collision_dynamics_samples_detail {

// A fixed sequence of values, the same on every platform.
struct Values {
    // Must not be zero: the shifts and xors in Uniform turn zero into zero, and the sequence would
    // never leave it.
    u32 word = 0x9E3779B9u;

    float Uniform(float low, float high)
    {
        word ^= word << 13;
        word ^= word >> 17;
        word ^= word << 5;
        // The upper 24 bits fit a float exactly, and the division by 2^24 gives a fraction from 0
        // up to but not including 1. A value of 8388608 gives 0.5, so Uniform(1, 2000) returns
        // 1000.5.
        return low + (high - low) * static_cast<float>(word >> 8) * (1.0f / 16777216.0f);
    }
    // Braces fix the order of evaluation from left to right, so x, y and z take successive draws
    // on every compiler.
    GmVec3 Vector(float range) { return {Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)}; }
    GmMat3 Matrix(float range) { return {Vector(range), Vector(range), Vector(range)}; }
};

enum class Limit { None, Loose, Binding };

CudaDynamicBodyState Sample(Values& values, u32 dynamicType, bool turning, Limit limit, bool replacements)
{
    CudaDynamicBodyState body;
    body.dynamicType = dynamicType;
    body.dynamicActive = replacements ? 1 : 0;
    if (limit != Limit::None) {
        body.maxAngularSpeed.present = 1;
        body.maxAngularSpeed.value = limit == Limit::Loose ? 1000.0f : 0.5f;
    }
    body.parameters.mass = values.Uniform(1.0f, 2000.0f);
    body.parameters.bodyInertiaLike = values.Matrix(1.0f);
    body.parameters.localCenterOfMass = values.Vector(1.0f);
    CHmsDyna::CHmsStateDyna& s = body.current;
    s.rotationQuat = {values.Uniform(-1.0f, 1.0f), values.Uniform(-1.0f, 1.0f), values.Uniform(-1.0f, 1.0f),
                      values.Uniform(-1.0f, 1.0f)};
    // Normalised before the matrix is set from it, so both describe the same rotation.
    s.rotationQuat.Normalize();
    s.rotation.Set(s.rotationQuat);
    s.position = values.Vector(1000.0f);
    s.linearSpeed = values.Vector(100.0f);
    s.linearCorrectionSpeed = replacements ? values.Vector(1.0f) : GmVec3{};
    // Below the threshold each component stays under 1e-5 in size.
    s.angularSpeed = turning ? values.Vector(20.0f) : values.Vector(5.0e-6f);
    s.force = values.Vector(1.0e5f);
    s.torque = values.Vector(1.0e4f);
    s.inverseInertiaWorld = values.Matrix(1.0f);
    s.tweakedLinearSpeedValid = turning;
    s.tweakedLinearSpeed = values.Vector(10.0f);
    // Copied once current is complete. Changing one member afterwards in write, and another in
    // temporary, keeps the three states distinguishable in the comparison.
    body.write = s;
    body.write.position = values.Vector(10.0f);
    body.temporary = s;
    body.temporary.force = values.Vector(10.0f);
    if (replacements) {
        body.collisionReplacements.count = 1;
        body.collisionReplacements.values[0] = values.Vector(0.1f);
    }
    return body;
}

}  // namespace cuda_pre_collision_dynamics_samples_detail

CudaPreCollisionDynamicsSamples MakeCudaPreCollisionDynamicsSamples()
{
    namespace d = cuda_pre_collision_dynamics_samples_detail;
    const u32 types[] = {CHmsDyna::EDynamicType_LinearOnly, CHmsDyna::EDynamicType_FullAngularDynamics,
                         CHmsDyna::EDynamicType_Frozen};
    const d::Limit limits[] = {d::Limit::None, d::Limit::Loose, d::Limit::Binding};
    const float steps[] = {0.01f, 0.005f, 0.0025f, 0.01f / 3.0f};
    d::Values values;
    CudaPreCollisionDynamicsSamples samples;
    for (const u32 type : types) {
        for (const bool turning : {false, true}) {
            for (const d::Limit limit : limits) {
                for (const float step : steps) {
                    // Alternates with the sample index. The inner loop has four steps, so the
                    // first and third step lengths get replacements and the second and fourth do
                    // not.
                    const bool replacements = samples.bodies.size() % 2 == 0;
                    samples.bodies.push_back(d::Sample(values, type, turning, limit, replacements));
                    samples.steps.push_back(step);
                }
            }
        }
    }
    return samples;
}

}  // namespace vantorel::simulation
