/*
 * Runs the pre-collision step for a fixed set of bodies on the device and again on the host, then
 * compares the results bit for bit. The samples go up in two buffers, the kernel updates the
 * bodies in place, and the stepped bodies come back before the host repeats the step on copies. A
 * device failure ends the run with an error report and no comparison. Otherwise all states are
 * compared even after a mismatch, so the counts cover the whole set while the diagnostic names the
 * first difference.
 */
#include "simulation/backends/cuda/CudaPreCollisionDynamics.h"

#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaPreCollisionDynamicsSamples.h"
#include "simulation/backends/cuda/CudaTimelineDeviceBuffer.h"
#include "simulation/gpu_kernels/BodyIntegration.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace vantorel::simulation {

namespace cuda_pre_collision_dynamics_detail {

// Names one stretch of bytes in the body record, so the comparison can walk a table and still
// report which field differs.
struct BodyField {
    const char* name;
    std::size_t offset;
    std::size_t size;
};

// The path serves as the printed name and as the member looked up, so a nested one such as
// current.force is reported in that form. A field added to the record is not compared until it is
// listed in the table.
#define VANTOREL_BODY_FIELD(path) \
    BodyField { #path, offsetof(CudaDynamicBodyState, path), sizeof(CudaDynamicBodyState::path) }

// Every field of the body record, the states' members one by one.
constexpr BodyField BodyFields[] = {
    VANTOREL_BODY_FIELD(maxAngularSpeed),
    VANTOREL_BODY_FIELD(parameters),
    VANTOREL_BODY_FIELD(physicalParameters),
    VANTOREL_BODY_FIELD(corpusLocalIso),
    VANTOREL_BODY_FIELD(temporary),
    VANTOREL_BODY_FIELD(write),
    VANTOREL_BODY_FIELD(current.rotationQuat),
    VANTOREL_BODY_FIELD(current.rotation),
    VANTOREL_BODY_FIELD(current.position),
    VANTOREL_BODY_FIELD(current.linearSpeed),
    VANTOREL_BODY_FIELD(current.linearCorrectionSpeed),
    VANTOREL_BODY_FIELD(current.angularSpeed),
    VANTOREL_BODY_FIELD(current.force),
    VANTOREL_BODY_FIELD(current.torque),
    VANTOREL_BODY_FIELD(current.inverseInertiaWorld),
    VANTOREL_BODY_FIELD(current.tweakedLinearSpeedValid),
    VANTOREL_BODY_FIELD(current.tweakedLinearSpeed),
    VANTOREL_BODY_FIELD(collisionReplacements),
    VANTOREL_BODY_FIELD(dynamicActive),
    VANTOREL_BODY_FIELD(dynamicType),
};

#undef VANTOREL_BODY_FIELD

// The first field of the two bodies whose bits differ; null when none.
// Every field is counted as checked.
const char* FirstDifferentField(const CudaDynamicBodyState& device, const CudaDynamicBodyState& host, u64& checked)
{
    // Bytes are compared instead of values, so 0.0f and -0.0f differ while NaNs with equal bits
    // match. Going by field skips padding between the listed fields, though padding inside a
    // listed field would still count.
    const auto* deviceBytes = reinterpret_cast<const unsigned char*>(&device);
    const auto* hostBytes = reinterpret_cast<const unsigned char*>(&host);
    const char* first = nullptr;
    for (const BodyField& field : BodyFields) {
        ++checked;
        // After the first difference the comparison is skipped, but the loop goes on so that
        // checked grows by the full table for each state.
        if (first == nullptr && std::memcmp(deviceBytes + field.offset, hostBytes + field.offset, field.size) != 0) {
            first = field.name;
        }
    }
    return first;
}

CudaDynamicsCertificationResult Certify(CudaTimelineDeviceApi& device)
{
    CudaDynamicsCertificationResult result;
    const CudaPreCollisionDynamicsSamples samples = MakeCudaPreCollisionDynamicsSamples();
    const std::size_t count = samples.bodies.size();
    std::vector<CudaDynamicBodyState> stepped(count);
    int failure = CudaTimelineDeviceApi::Success;
    {
        // The buffers live only in this block, so both are gone before the host comparison starts.
        CudaTimelineDeviceBuffer bodyBuffer(device);
        CudaTimelineDeviceBuffer stepBuffer(device);
        int setup = bodyBuffer.Upload(samples.bodies.data(), count * sizeof(CudaDynamicBodyState));
        // The steps go up only after the bodies did, so setup holds the first failure.
        if (setup == CudaTimelineDeviceApi::Success) {
            setup = stepBuffer.Upload(samples.steps.data(), count * sizeof(float));
        }
        if (setup != CudaTimelineDeviceApi::Success) {
            result.diagnostic = CudaTimelineErrorReport(device, "CUDA pre-collision dynamics setup", setup);
            return result;
        }
        // The bodies are passed as writable and the steps as const: the kernel leaves its results
        // in the buffer that held the input, and the download below reads them from there.
        cuda_timeline_detail::IntegratePreCollisionDynamicsParameters parameters{
            bodyBuffer.As<CudaDynamicBodyState>(), stepBuffer.As<const float>(), static_cast<u32>(count)};
        failure = device.LaunchIntegratePreCollisionDynamics(parameters);
        if (failure == CudaTimelineDeviceApi::Success) {
            failure = bodyBuffer.Download(stepped.data(), count * sizeof(CudaDynamicBodyState));
        }
    }
    if (failure != CudaTimelineDeviceApi::Success) {
        result.diagnostic = CudaTimelineErrorReport(device, "CUDA pre-collision dynamics execution", failure);
        return result;
    }
    const char* firstField = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, because the step changes its argument and the samples are const. It starts from
        // the same bits that were uploaded.
        CudaDynamicBodyState expected = samples.bodies[i];
        gpu_kernels::BodyPreCollisionStep(expected, samples.steps[i]);
        ++result.checkedStates;
        // Called for each state, also after a mismatch. With 72 samples and 20 listed fields a
        // full run adds 1440 to checkedFields.
        const char* field = FirstDifferentField(stepped[i], expected, result.checkedFields);
        if (field != nullptr && firstField == nullptr) {
            firstField = field;
            result.firstMismatchState = i;
        }
    }
    result.success = firstField == nullptr;
    // firstField is null on success, so it may be appended to the text only in the other branch.
    result.diagnostic = result.success ? "CUDA pre-collision dynamics are bit-exact"
                                       : "CUDA pre-collision dynamics differ state=" +
                                             std::to_string(result.firstMismatchState) + " field=" + firstField;
    return result;
}

}  // namespace cuda_pre_collision_dynamics_detail

CudaDynamicsCertificationResult CertifyCudaPreCollisionDynamicsOn(CudaTimelineDeviceApi& device) noexcept
{
    // Only the samples, the results and the diagnostic texts allocate.
    return NeverThrowing([&] { return cuda_pre_collision_dynamics_detail::Certify(device); });
}

}  // namespace vantorel::simulation
