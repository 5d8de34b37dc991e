#pragma once

#include "engine/core/Types.h"
#include "engine/core/funckeys/CFuncKeysReal.h"

#include <cstddef>
#include <vector>

class CFuncKeysReal;

namespace vantorel::simulation {

// An exact sidecar of one key curve: the keys copied and every key's
// tolerance window precomputed with whether computing it raises inexact,
// so an evaluation by binary search gives the reference's value and leaves
// the reference's inexact flag, without allocating. Inputs it cannot answer
// exactly (non-normal inputs, keys out of order) go to the curve itself.
// It never follows later changes of its curve: owners check IsFor or
// IsStorageFor before use.
class OptimizedCpuCompiledTuningCurve final {
public:
    struct Lookup {
        std::size_t index = 0;
        bool raisesInexact = false;
        bool clamped = false;
    };

    // Leaves the caller's floating-point environment as found. False, with
    // the sidecar empty, for a non-finite key position or when memory or the
    // environment cannot be had.
    bool TryBuild(const CFuncKeysReal& curve) noexcept;
    void Clear() noexcept;

    // Compiled from this curve object, whose keys have not changed since.
    // Inline: owners check it on every force pass.
    bool IsStorageFor(const CFuncKeysReal& curve) const noexcept
    {
        return source_ == &curve && curve.StorageRevision() == sourceStorageRevision_;
    }
    // And its interpolation mode has not changed either.
    bool IsFor(const CFuncKeysReal& curve) const noexcept
    {
        return IsStorageFor(curve) && static_cast<unsigned>(curve.Interpolation()) == interpolation_;
    }

    // With the curve's compiled interpolation mode.
    float Evaluate(float x) const noexcept;
    // With constant interpolation, whatever the curve's mode.
    float EvaluateConstant(float x) const noexcept;

    // Metres per second to kilometres per hour as the vehicle code converts:
    // the double product with 3.6f, narrowed natively except for subnormal
    // speeds. Only where the native binary32 path is selected.
    static float ConvertSpeedToKmh(float speed) noexcept;
    float EvaluateSpeed(float speed) const noexcept { return Evaluate(ConvertSpeedToKmh(speed)); }
    float EvaluateSpeedConstant(float speed) const noexcept { return EvaluateConstant(ConvertSpeedToKmh(speed)); }

private:
    Lookup LookupFor(float x) const noexcept;
    bool TakesFastPath(float x) const noexcept;
    // The lookup's blend between key k and its effective next key.
    float BlendFor(float x, const Lookup& lookup, std::size_t& next) const noexcept;

    const CFuncKeysReal* source_ = nullptr;
    std::vector<float> positions_;
    std::vector<float> values_;
    std::vector<float> lowerBounds_;
    std::vector<float> upperBounds_;
    std::vector<u8> lowerRaisesInexact_;
    std::vector<u8> upperRaisesInexact_;
    std::vector<u8> orderedLookupRaisesInexact_;
    u64 sourceStorageRevision_ = 0;
    unsigned interpolation_ = 0;
    bool positionsAreNondecreasing_ = false;
    bool lowerClampRaisesInexact_ = false;
    bool upperClampRaisesInexact_ = false;
};

}  // namespace vantorel::simulation
