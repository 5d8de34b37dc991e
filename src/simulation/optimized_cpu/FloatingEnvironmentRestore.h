#pragma once

#include "engine/core/Types.h"

#include <cfenv>

namespace vantorel::simulation {

// Saves the thread's whole floating-point environment (the C library's and,
// on x86, MXCSR with its status flags) and puts it back once, at Restore or
// on destruction, so builders that probe status flags leave them as found.
class FloatingEnvironmentRestore {
public:
    FloatingEnvironmentRestore() noexcept;
    ~FloatingEnvironmentRestore();
    FloatingEnvironmentRestore(const FloatingEnvironmentRestore&) = delete;
    FloatingEnvironmentRestore& operator=(const FloatingEnvironmentRestore&) = delete;

    bool Captured() const noexcept { return captured_; }
    // True when the environment was put back exactly (MXCSR reads back as
    // saved); later calls do nothing and answer true.
    bool Restore() noexcept;

private:
    std::fenv_t environment_{};
    u32 mxcsr_ = 0;
    bool captured_ = false;
    bool restored_ = false;
};

}  // namespace vantorel::simulation
