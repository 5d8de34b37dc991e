#pragma once

#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchConfiguration.h"
#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The public GPU search request in the executor's records.
namespace vantorel::experimental {

// The most events a candidate can hold after every modifier has added its
// own, starting from the source inputs; nothing past 1048576 events or for
// a smooth radius that is negative or off the tick.
std::optional<std::size_t> CudaSearchMaximumEventCount(std::size_t sourceInputs,
                                                       const std::vector<PhysicsSandboxCudaModifier>& modifiers,
                                                       std::uint32_t tickDurationMs);

simulation::CudaSearchInputEvent ToCudaSearchInput(const PhysicsSandboxInputEvent& event) noexcept;
PhysicsSandboxInputEvent FromCudaSearchInput(const simulation::CudaSearchInputEvent& event) noexcept;

// Each modifier as the executor holds it; smooth steering appends its taper
// to weights and points at it. False when the weight table would outgrow
// 32-bit offsets.
bool ConvertCudaSearchModifiers(const std::vector<PhysicsSandboxCudaModifier>& modifiers, std::uint32_t tickDurationMs,
                                std::vector<simulation::CudaSearchModifierConfiguration>& converted,
                                std::vector<double>& weights);

simulation::CudaSearchEvaluatorConfiguration ConvertCudaSearchEvaluator(const PhysicsSandboxCudaEvaluator& evaluator) noexcept;

}  // namespace vantorel::experimental
