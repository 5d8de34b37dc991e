/*
 * Compiles four curves of a car tuning for the geared drive and tells whether the compiled forms
 * still match that tuning. One table pairs each compiled member with a getter for its source
 * curve, and building, detaching, rebinding and checking all walk it, so they agree on the order
 * and on the index into linked. TryBuild or TryRebind ties the object to a tuning by address, and
 * IsFor then has to answer true before the compiled curves stand in for that tuning's own.
 */
#include "simulation/optimized_cpu/OptimizedCpuCompiledModel6Tuning.h"

#include "engine/core/funckeys/CFuncKeys.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <array>
#include <utility>

namespace vantorel::simulation {

// Model 6 is CSceneVehicleCarHandlingModel_GearedDrive (5).
namespace compiled_model6_tuning_detail {

using Compiled = OptimizedCpuCompiledTuningCurve OptimizedCpuCompiledModel6Tuning::*;

// Pairs a member pointer with a plain function, so the table can be constexpr and a new curve
// needs one entry and a matching CurveCount.
struct CurveSource {
    Compiled compiled;
    const CSceneVehicleTuningCurve& (*curve)(const CSceneVehicleCarTuning&);
};

// In the order the curves are compiled and compared.
constexpr std::array<CurveSource, OptimizedCpuCompiledModel6Tuning::CurveCount> Curves{{
    {&OptimizedCpuCompiledModel6Tuning::damperModulation,
     [](const CSceneVehicleCarTuning& t) -> const CSceneVehicleTuningCurve& {
         return t.suspension.damperAbsorbModulationCurve;
     }},
    {&OptimizedCpuCompiledModel6Tuning::rolloverLateralFromSpeedRatio,
     [](const CSceneVehicleCarTuning& t) -> const CSceneVehicleTuningCurve& {
         return t.gearedDrive.burnout.rolloverLateralFromSpeedRatioCurve;
     }},
    {&OptimizedCpuCompiledModel6Tuning::rearGearAcceleration,
     [](const CSceneVehicleCarTuning& t) -> const CSceneVehicleTuningCurve& {
         return t.gearedDrive.transmission.rearGearAccelFromSpeedCurve;
     }},
    {&OptimizedCpuCompiledModel6Tuning::burnoutRollover,
     [](const CSceneVehicleCarTuning& t) -> const CSceneVehicleTuningCurve& {
         return t.gearedDrive.burnout.rolloverFromSpeedCurve;
     }},
}};

}  // namespace compiled_model6_tuning_detail

bool OptimizedCpuCompiledModel6Tuning::TryBuild(const CSceneVehicleCarTuning& tuning) noexcept
{
    using compiled_model6_tuning_detail::Curves;
    // Every curve is checked for a binding before the first Value() call below.
    for (const auto& entry : Curves) {
        if (!entry.curve(tuning).IsBound()) {
            return false;
        }
    }
    // Built aside and moved in at the end, so a failure at any curve leaves this object as it was.
    OptimizedCpuCompiledModel6Tuning fresh;
    fresh.source = &tuning;
    for (std::size_t i = 0; i < Curves.size(); ++i) {
        const CFuncKeysReal& curve = Curves[i].curve(tuning).Value();
        if (!(fresh.*Curves[i].compiled).TryBuild(curve)) {
            return false;
        }
        // Only the address is kept. IsFor later compares it with the tuning's current target to
        // notice a relinked curve.
        fresh.linked[i] = &curve;
    }
    *this = std::move(fresh);
    return true;
}

void OptimizedCpuCompiledModel6Tuning::Detach() noexcept
{
    using compiled_model6_tuning_detail::Curves;
    // With source null, IsFor answers false for every tuning until a build or rebind succeeds.
    source = nullptr;
    linked = {};
    checkedAtChangeCount = NeverChecked;
    for (const auto& entry : Curves) {
        (this->*entry.compiled).Detach();
    }
}

bool OptimizedCpuCompiledModel6Tuning::TryRebind(const CSceneVehicleCarTuning& tuning) noexcept
{
    using compiled_model6_tuning_detail::Curves;
    // Unlike TryBuild, this gives up the old binding first. If a later curve fails, some curves
    // may already be rebound, but source is still null and IsFor refuses the object.
    Detach();
    for (const auto& entry : Curves) {
        if (!entry.curve(tuning).IsBound() || !(this->*entry.compiled).TryRebind(entry.curve(tuning).Value())) {
            return false;
        }
    }
    for (std::size_t i = 0; i < Curves.size(); ++i) {
        linked[i] = &Curves[i].curve(tuning).Value();
    }
    // Set last, once all curves and links are in place. The change count is still NeverChecked
    // from Detach, which leaves the storage comparison to IsFor.
    source = &tuning;
    return true;
}

// Every curve's mode counts. Unrolled over the table, as the router asks
// this on every force pass.
bool OptimizedCpuCompiledModel6Tuning::IsFor(const CSceneVehicleCarTuning& tuning) const noexcept
{
    using compiled_model6_tuning_detail::Curves;
    if (source != &tuning) {
        return false;
    }
    // Read before the full check: a change during it leaves the count behind.
    const u64 changeCount = FuncKeysChangeCount();
    const auto linksAndModesMatch = [&]<std::size_t... I>(std::index_sequence<I...>) {
        // A followed tuning's built links are never null, so the link's
        // target alone tells an unbound or relinked curve.
        const auto one = [&](const CSceneVehicleTuningCurve& curve, const CFuncKeysReal* built,
                             const OptimizedCpuCompiledTuningCurve& compiled) {
            // The address comparison comes first, so built is dereferenced only while the tuning
            // still points at it.
            return curve.Target() == built && compiled.HasModeOf(*built);
        };
        return (one(Curves[I].curve(tuning), linked[I], this->*Curves[I].compiled) && ...);
    };
    if (!linksAndModesMatch(std::make_index_sequence<Curves.size()>{})) {
        return false;
    }
    // Links and modes are compared on every call, but the curves' storage only when the change
    // count has moved since the last full match.
    if (changeCount == checkedAtChangeCount) {
        return true;
    }
    const auto matches = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return ((this->*Curves[I].compiled).IsStorageFor(*linked[I]) && ...);
    };
    if (!matches(std::make_index_sequence<Curves.size()>{})) {
        return false;
    }
    // Stored only after a full match, so a mismatch is checked again on the next call. If the
    // count was 7 when read and becomes 8 during the check, 7 is stored and the next call compares
    // the storage again.
    checkedAtChangeCount = changeCount;
    return true;
}

}  // namespace vantorel::simulation
