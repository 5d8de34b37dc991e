#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

#include <vector>

namespace vantorel::simulation {

// The input actions and value kinds the executor reads by number.
enum class CudaSearchAction : u32 { Accelerate = 1, Gas = 2, Brake = 3, Steer = 4, SteerLeft = 5, SteerRight = 6 };
inline constexpr u32 CudaSearchSwitchValue = 1;
inline constexpr u32 CudaSearchAnalogValue = 2;

// What an executor makes of its configuration before touching the device:
// the inputs split at the mutable boundary and at the materialization
// horizon, the modifier windows made relative to the boundary, and how the
// candidates' inputs are held on the device.
struct CudaSearchExecutorPlan {
    s64 mutableBoundaryMs = 0;
    // Absolute times.
    std::vector<CudaSearchInputEvent> prefixInputs;
    // Times relative to the mutable boundary.
    std::vector<CudaSearchInputEvent> windowInputs;
    std::vector<CudaSearchInputEvent> tailInputs;
    cuda_search_detail::DeviceControlState branchControls;
    std::vector<CudaSearchModifierConfiguration> modifiers;
    // The most events a candidate's window may hold.
    u32 windowEventCapacity = 0;
    u32 baselineTickCount = 0;
    u32 evaluationTickCount = 0;
    u32 collisionShapeCount = 0;
    CudaHandlingSpecialization handlingSpecialization = CudaHandlingSpecialization::Generic;
    bool plainTicks = false;
    // The candidates take the stunt rules, in records of their own.
    bool stuntRules = false;
    bool canonicalInputs = false;
    // Exactly one of these three, or none for the general path.
    bool compactSteering = false;
    bool sparseEvents = false;
    bool coalescedEdits = false;
    bool narrowEdits = false;
    bool materializedInputs = false;
    bool editIndexScratch = false;
    u32 editCapacity = 0;
    u32 coalescedInputCount = 0;
    std::vector<u32> compactInputIndices;
    // Per window input: its place among the compact indices, or -1.
    std::vector<s32> compactInputOffsets;
    std::vector<u32> sharedEligibleIndices;
};

// The configuration's own checks; null when it passes, else the refusal.
const char* CheckCudaSearchExecutorConfiguration(const CudaSearchExecutorConfiguration& configuration) noexcept;

// Everything after the configuration check that needs only the packed
// configuration's header; null on success, else the refusal. Throws
// std::bad_alloc.
const char* PlanCudaSearchExecutor(const CudaSearchExecutorConfiguration& configuration,
                                   const CudaPackedStaticConfigurationHeader& header, CudaSearchExecutorPlan& plan);

// The bytes of the coalesced edits of a batch of candidateCount; 0 without
// coalesced edits.
u64 CudaCoalescedEditStorageBytes(const CudaSearchExecutorPlan& plan, u32 candidateCount) noexcept;

// Whether the coalesced edits fit at the start of input scratch A.
bool CudaEditsShareScratch(const CudaSearchExecutorPlan& plan, u32 capacity, u64 storageBytes) noexcept;

}  // namespace vantorel::simulation
