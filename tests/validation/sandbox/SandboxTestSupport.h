/*
 * Shared helpers for sandbox tests: they create a sandbox without real assets, build switch and
 * analog input events, and check failures by code and exact text. Created joins the first steps,
 * taking options and a source that defaults to the empty one.
 */
#pragma once

#include "vantorel/experimental/PhysicsSandbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace sandboxtest {

using namespace vantorel;
using namespace vantorel::experimental;

// A source whose provider has nothing to give.
inline AssetSource EmptyInstallation()
{
    // Each request succeeds with no bytes, so a sandbox can be created without game files, and a
    // missing asset is not reported as a provider error.
    Result<AssetSource> source =
        CreateAssetSource([](const AssetRequest&) { return Result<AssetBytes>::Success({}); });
    EXPECT_TRUE(source);
    return std::move(source).Value();
}

inline PhysicsSandboxOptions CanonicalOptions(std::uint32_t horizonMs)
{
    PhysicsSandboxOptions options;
    options.timelineMode = PhysicsSandboxTimelineMode::Canonical;
    options.simulationHorizonMs = horizonMs;
    return options;
}

inline PhysicsSandbox Created(const PhysicsSandboxOptions& options = {}, AssetSource source = EmptyInstallation())
{
    PhysicsSandboxResult<PhysicsSandbox> created = CreatePhysicsSandbox(std::move(source), options);
    EXPECT_TRUE(created);
    return std::move(created).Value();
}

inline PhysicsSandboxInputEvent Switch(std::int32_t timeMs, PhysicsSandboxInputAction action,
                                       PhysicsSandboxSwitchState state = PhysicsSandboxSwitchState::Pressed)
{
    PhysicsSandboxInputEvent event;
    event.timeMs = timeMs;
    event.action = action;
    // The kind says which value field counts; the analog field keeps its default.
    event.value.kind = PhysicsSandboxInputValueKind::Switch;
    event.value.switchState = state;
    return event;
}

inline PhysicsSandboxInputEvent Analog(std::int32_t timeMs, PhysicsSandboxInputAction action, std::int32_t value)
{
    PhysicsSandboxInputEvent event;
    event.timeMs = timeMs;
    event.action = action;
    event.value.kind = PhysicsSandboxInputValueKind::Analog;
    event.value.analog = value;
    return event;
}

// Expects a failure with that code and text.
template <typename T>
void ExpectFailure(const PhysicsSandboxResult<T>& result, PhysicsSandboxErrorCode code, const char* diagnostic)
{
    // ASSERT returns from this helper, so Error is never read from a success. The calling test
    // still carries on afterwards.
    ASSERT_FALSE(result) << diagnostic;
    EXPECT_EQ(result.Error().code, code) << diagnostic;
    EXPECT_EQ(result.Error().diagnostic, diagnostic);
}

}  // namespace sandboxtest
