#pragma once

#include "engine/core/Types.h"

// The game's random sequence (behind GmFunc::RandNat) has one 32-bit state
// per thread. Simulation saves it, restarts it at 1 for a run and puts it
// back afterwards, so runs repeat exactly whatever other threads draw.
namespace dodo::simulation {

inline constexpr u32 GameRandomInitialState = 1;

u32 CaptureGameRandomState() noexcept;
void RestoreGameRandomState(u32 state) noexcept;
void ResetGameRandomSequence() noexcept;

// Makes a state that an owner keeps between calls the calling thread's for
// the guard's life, then takes the draws back into it and puts the thread's
// own state back. A run's sequence thus continues from call to call, on
// whichever thread makes them.
class InstalledGameRandomState {
public:
    explicit InstalledGameRandomState(u32& owned) noexcept : owned_(owned), threadState_(CaptureGameRandomState())
    {
        RestoreGameRandomState(owned_);
    }
    ~InstalledGameRandomState()
    {
        owned_ = CaptureGameRandomState();
        RestoreGameRandomState(threadState_);
    }
    InstalledGameRandomState(const InstalledGameRandomState&) = delete;
    InstalledGameRandomState& operator=(const InstalledGameRandomState&) = delete;

private:
    u32& owned_;
    u32 threadState_;
};

}  // namespace dodo::simulation
