#include "simulation/control/ReplayHeldInputState.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace replay_held_input_state_detail {

using Action = ReplayControlInputAction;

// Below this magnitude an analog steer tied with a digital key's time does
// not take over from released keys.
constexpr s32 SteerTieThreshold = 655;
// Analog gas beyond 0.3 of full scale opens a gate: negative accelerates.
constexpr s32 GasGateThreshold = 19661;

std::optional<ReplayStuntInputAction> StuntInputActionOf(Action action)
{
    switch (action) {
    case Action::SteerLeft:
        return ReplayStuntInputAction::SteerLeft;
    case Action::SteerRight:
        return ReplayStuntInputAction::SteerRight;
    case Action::Steer:
        return ReplayStuntInputAction::Steer;
    case Action::Accelerate:
        return ReplayStuntInputAction::Accelerate;
    case Action::Brake:
        return ReplayStuntInputAction::Brake;
    case Action::Gas:
        return ReplayStuntInputAction::Gas;
    default:
        return std::nullopt;
    }
}

}  // namespace replay_held_input_state_detail

void ReplayHeldInputState::Apply(const ReplayControlInputEvent& event)
{
    using namespace replay_held_input_state_detail;
    if (const auto stuntAction = StuntInputActionOf(event.action)) {
        stuntInputLastChangeTimeMs_[static_cast<std::size_t>(*stuntAction)] = event.timeMs;
    }
    const auto time = static_cast<s32>(event.timeMs);
    const bool active = event.active;
    switch (event.action) {
    case Action::Accelerate:
        accelerate_ = active;
        accelerateTime_ = time;
        break;
    case Action::Gas:
        gasValue_ = event.analogValue;
        gasTime_ = time;
        break;
    case Action::Brake:
        brake_ = active;
        brakeTime_ = time;
        break;
    case Action::Steer:
        steerValue_ = event.analogValue;
        steerTime_ = time;
        break;
    case Action::SteerLeft:
        steerLeft_ = active;
        steerLeftTime_ = time;
        break;
    case Action::SteerRight:
        steerRight_ = active;
        steerRightTime_ = time;
        break;
    case Action::RaceRunning:
        raceRunning_ = active;
        break;
    case Action::Respawn:
    case Action::FinishLine:
    case Action::Unmapped:
        break;
    }
}

ReplayVehicleControlState ReplayHeldInputState::Controls() const
{
    using namespace replay_held_input_state_detail;
    ReplayVehicleControlState controls;

    const s32 digitalSteerTime = std::max(steerLeftTime_, steerRightTime_);
    const bool keysUp = !steerLeft_ && !steerRight_;
    const bool analogSteers = steerTime_ > digitalSteerTime ||
                              (steerTime_ == digitalSteerTime && keysUp && std::abs(steerValue_) > SteerTieThreshold);
    if (analogSteers) {
        controls.steering = static_cast<float>(steerValue_) / static_cast<float>(ReplayControlAnalogFullScale);
    } else if (steerLeft_) {
        controls.steering = -1.0f;
    } else if (steerRight_) {
        controls.steering = 1.0f;
    }

    const s32 digitalGateTime = std::max(accelerateTime_, brakeTime_);
    const bool analogGas = gasTime_ > digitalGateTime || (gasTime_ == digitalGateTime && !accelerate_ && !brake_);
    if (analogGas) {
        controls.lowSpeedGateA = gasValue_ <= -GasGateThreshold ? 1.0f : 0.0f;
        controls.lowSpeedGateB = gasValue_ >= GasGateThreshold ? 1.0f : 0.0f;
    } else {
        controls.lowSpeedGateA = accelerate_ ? 1.0f : 0.0f;
        controls.lowSpeedGateB = brake_ ? 1.0f : 0.0f;
    }
    return controls;
}

ReplayStuntInputState ReplayHeldInputState::StuntInput(u32 validationPrestartMs, u32 inputTimeBaseMs) const
{
    ReplayStuntInputState state;
    for (std::size_t i = 0; i < state.lastChangeTimeMs.size(); ++i) {
        const u64 shifted = static_cast<u64>(validationPrestartMs) + stuntInputLastChangeTimeMs_[i];
        if (shifted > inputTimeBaseMs) {
            state.lastChangeTimeMs[i] = static_cast<u32>(std::min<u64>(shifted - inputTimeBaseMs, 0xFFFFFFFFu));
        }
    }
    return state;
}
