/*
 * Translates the sandbox's search request into the flat records the executor reads, converts input
 * events in both directions, and bounds how many events a modifier pipeline can produce. The
 * variant types of the request become a kind number plus general-purpose fields whose meaning
 * depends on that kind. CudaSearchMaximumEventCount only measures, while
 * ConvertCudaSearchModifiers does the filling and places the weights of all smooth modifiers in
 * one shared table.
 */
#include "validation/api/sandbox/CudaSearchSessionRequest.h"

#include "validation/api/sandbox/CudaSmoothSteeringWeights.h"

#include <limits>
#include <type_traits>

namespace vantorel::experimental {

namespace cuda_search_session_request_detail {

namespace sim = vantorel::simulation;

// Ceiling for the source events and everything the modifiers may add, taken together: 1,048,576.
constexpr std::size_t EventLimit = 1024 * 1024;

sim::CudaSearchWindow Window(const PhysicsSandboxCudaModifierWindow& window)
{
    return {window.minimumTimeMs, window.maximumTimeMs, window.seed};
}

sim::CudaSearchChannel Channel(const PhysicsSandboxCudaInsertionChannel& channel)
{
    return {channel.enabled ? 1u : 0u, channel.minimumCount, channel.maximumCount, channel.maximumHoldMs};
}

sim::CudaSearchChannel Channel(const PhysicsSandboxCudaDeletionChannel& channel)
{
    // Deletion has no minimum count and no hold time, so those two slots of the shared channel
    // record are zero.
    return {channel.enabled ? 1u : 0u, 0, channel.maximumCount, 0};
}

// The events one modifier may add; nothing when it cannot be bounded.
std::optional<std::size_t> Added(const PhysicsSandboxCudaModifier& modifier, std::uint32_t tick)
{
    constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();
    if (const auto* smooth = std::get_if<PhysicsSandboxCudaSmoothSteeringModifier>(&modifier)) {
        // Only a radius of zero or more whole ticks gives a usable bound.
        if (smooth->radiusMs < 0 || smooth->radiusMs % tick != 0) {
            return std::nullopt;
        }
        // Counts the ticks on both sides of the centre plus two more. A radius of 50 with a tick
        // of 10 gives 5 * 2 + 2 = 12 events per deformation, so three deformations may add 36.
        const std::size_t perDeformation = static_cast<std::size_t>(smooth->radiusMs / tick) * 2 + 2;
        // Dividing first shows whether the product below would overflow. A count of zero skips the
        // division and yields a bound of zero.
        if (smooth->deformationCount != 0 && perDeformation > largest / smooth->deformationCount) {
            return std::nullopt;
        }
        return perDeformation * smooth->deformationCount;
    }
    if (const auto* insertion = std::get_if<PhysicsSandboxCudaInputInsertionModifier>(&modifier)) {
        std::uint64_t operations = 0;
        // Disabled channels count for nothing, whatever their maximum. Steering at 4, accelerate
        // at 2 and a disabled brake at 9 make 6 operations, and at two events each the bound is
        // 12.
        for (const PhysicsSandboxCudaInsertionChannel* channel :
             {&insertion->steering, &insertion->accelerate, &insertion->brake}) {
            operations += channel->enabled ? channel->maximumCount : 0;
        }
        if (operations > largest / 2) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(operations) * 2;
    }
    // The remaining modifier kinds are taken to add no events.
    return 0;
}

}  // namespace cuda_search_session_request_detail

// Starts from the source events and adds each modifier's worst case, giving up as soon as one has
// no bound or the limit would be passed. With 1,048,570 source events only 6 more fit, so a
// modifier that may add 12 is refused.
std::optional<std::size_t> CudaSearchMaximumEventCount(std::size_t sourceInputs,
                                                       const std::vector<PhysicsSandboxCudaModifier>& modifiers,
                                                       std::uint32_t tickDurationMs)
{
    namespace d = cuda_search_session_request_detail;
    // A zero tick is refused here because Added divides by it.
    if (tickDurationMs == 0 || sourceInputs > d::EventLimit) {
        return std::nullopt;
    }
    std::size_t total = sourceInputs;
    for (const PhysicsSandboxCudaModifier& modifier : modifiers) {
        const std::optional<std::size_t> added = d::Added(modifier, tickDurationMs);
        // The subtraction cannot wrap: total starts at or below the limit, and this test keeps it
        // there after each addition.
        if (!added || *added > d::EventLimit - total) {
            return std::nullopt;
        }
        total += *added;
    }
    return total;
}

// Analog values and switch states share one signed slot, and the stored kind tells which of them
// it holds. FromCudaSearchInput reverses this, so the two must change together.
simulation::CudaSearchInputEvent ToCudaSearchInput(const PhysicsSandboxInputEvent& event) noexcept
{
    const bool analog = event.value.kind == PhysicsSandboxInputValueKind::Analog;
    return {event.timeMs, static_cast<std::uint32_t>(event.action), static_cast<std::uint32_t>(event.value.kind),
            analog ? event.value.analog : static_cast<std::int32_t>(event.value.switchState)};
}

PhysicsSandboxInputEvent FromCudaSearchInput(const simulation::CudaSearchInputEvent& event) noexcept
{
    PhysicsSandboxInputEvent converted;
    converted.timeMs = event.timeMs;
    converted.action = static_cast<PhysicsSandboxInputAction>(event.action);
    converted.value.kind = static_cast<PhysicsSandboxInputValueKind>(event.valueKind);
    // The kind is restored first because it decides which field receives the value; the other
    // field keeps its default.
    if (converted.value.kind == PhysicsSandboxInputValueKind::Analog) {
        converted.value.analog = event.value;
    } else {
        converted.value.switchState = static_cast<PhysicsSandboxSwitchState>(event.value);
    }
    return converted;
}

// Appends to both outputs without clearing them. On false they keep what earlier modifiers added,
// so the caller must discard them.
bool ConvertCudaSearchModifiers(const std::vector<PhysicsSandboxCudaModifier>& modifiers, std::uint32_t tickDurationMs,
                                std::vector<simulation::CudaSearchModifierConfiguration>& converted,
                                std::vector<double>& weights)
{
    namespace d = cuda_search_session_request_detail;
    using Kind = simulation::CudaSearchModifierKind;
    for (const PhysicsSandboxCudaModifier& modifier : modifiers) {
        simulation::CudaSearchModifierConfiguration out;
        // The kind is the alternative's position in the variant, so the executor's enum must list
        // its kinds in the same order. Reordering the variant alone would silently change what
        // each modifier does.
        out.kind = static_cast<Kind>(modifier.index());
        out.window = std::visit([](const auto& alternative) { return d::Window(alternative.window); }, modifier);
        if (const auto* existing = std::get_if<PhysicsSandboxCudaExistingEventModifier>(&modifier)) {
            out.minimumCount = existing->minimumCount;
            out.maximumCount = existing->maximumCount;
            out.timeParameterMs = existing->maximumTimeShiftMs;
            // Here the primary range is the steering delta and the secondary one the absolute
            // steering; the insertion branch below places its absolute range first instead.
            out.analogMinimum = existing->steeringDeltaMinimum;
            out.analogMaximum = existing->steeringDeltaMaximum;
            out.secondaryAnalogMinimum = existing->steeringAbsoluteMinimum;
            out.secondaryAnalogMaximum = existing->steeringAbsoluteMaximum;
            out.optionFlags = (existing->absoluteSteering ? simulation::AbsoluteSteeringFlag : 0u) |
                              (existing->toggleAccelerate ? simulation::ToggleAccelerateFlag : 0u) |
                              (existing->toggleBrake ? simulation::ToggleBrakeFlag : 0u);
        } else if (const auto* smooth = std::get_if<PhysicsSandboxCudaSmoothSteeringModifier>(&modifier)) {
            // The deformation count travels in minimumCount; maximumCount keeps its default for
            // this kind.
            out.minimumCount = smooth->deformationCount;
            out.timeParameterMs = smooth->radiusMs;
            out.analogMinimum = smooth->amplitudeMinimum;
            out.analogMaximum = smooth->amplitudeMaximum;
            // Taken before the insertion below, so it points at this modifier's first weight. If
            // the first smooth modifier adds 11 weights at offset 0, the next one starts at 11.
            out.weightOffset = static_cast<std::uint32_t>(weights.size());
            const std::optional<std::vector<double>> taper =
                CudaSmoothSteeringWeights(smooth->radiusMs, tickDurationMs, weights.size());
            // The helper is told the table's current size, and without a taper from it the whole
            // conversion fails.
            if (!taper) {
                return false;
            }
            weights.insert(weights.end(), taper->begin(), taper->end());
        } else if (const auto* insertion = std::get_if<PhysicsSandboxCudaInputInsertionModifier>(&modifier)) {
            out.steering = d::Channel(insertion->steering);
            out.accelerate = d::Channel(insertion->accelerate);
            out.brake = d::Channel(insertion->brake);
            out.analogMinimum = insertion->steeringAbsoluteMinimum;
            out.analogMaximum = insertion->steeringAbsoluteMaximum;
            out.secondaryAnalogMinimum = insertion->steeringOffsetMinimum;
            out.secondaryAnalogMaximum = insertion->steeringOffsetMaximum;
            // The flag marks a request for offset steering; both ranges are copied either way.
            out.optionFlags = insertion->steeringOffset ? simulation::OffsetSteeringFlag : 0u;
        } else if (const auto* deletion = std::get_if<PhysicsSandboxCudaInputDeletionModifier>(&modifier)) {
            out.steering = d::Channel(deletion->steering);
            out.accelerate = d::Channel(deletion->accelerate);
            out.brake = d::Channel(deletion->brake);
        }
        converted.push_back(out);
    }
    return true;
}

// The layout of values depends on the kind, which is again the variant's index, so the enum order
// must match here too. An alternative without a branch below passes on its kind alone and leaves
// the defaults in place.
simulation::CudaSearchEvaluatorConfiguration ConvertCudaSearchEvaluator(const PhysicsSandboxCudaEvaluator& evaluator) noexcept
{
    simulation::CudaSearchEvaluatorConfiguration out;
    out.kind = static_cast<simulation::CudaSearchEvaluatorKind>(evaluator.index());
    double* v = out.values;
    const auto vector = [](double* at, const PhysicsSandboxCudaVector& value) {
        at[0] = value.x;
        at[1] = value.y;
        at[2] = value.z;
    };
    if (const auto* velocity = std::get_if<PhysicsSandboxCudaVelocityEvaluator>(&evaluator)) {
        // Bit 1 stands for projected velocity and bit 2 for the alignment test, so both together
        // give 3.
        out.optionFlags = (velocity->projected ? 1u : 0u) | (velocity->alignmentEnabled ? 2u : 0u);
        vector(v, velocity->direction);
        v[3] = velocity->minimumAlignment;
    } else if (const auto* point = std::get_if<PhysicsSandboxCudaPointEvaluator>(&evaluator)) {
        vector(v, point->target);
    } else if (const auto* pose = std::get_if<PhysicsSandboxCudaPoseEvaluator>(&evaluator)) {
        vector(v, pose->targetPosition);
        v[3] = pose->targetRotationX;
        v[4] = pose->targetRotationY;
        v[5] = pose->targetRotationZ;
        v[6] = pose->targetRotationW;
        // Slot 7 is the highest one written by any kind: position takes 0 to 2, rotation 3 to 6,
        // and the weight comes last.
        v[7] = pose->rotationWeight;
    } else if (const auto* volume = std::get_if<PhysicsSandboxCudaVolumeEntryEvaluator>(&evaluator)) {
        vector(v, volume->minimum);
        // The maximum corner follows directly after the minimum, in slots 3 to 5.
        vector(v + 3, volume->maximum);
    }
    return out;
}

}  // namespace vantorel::experimental
