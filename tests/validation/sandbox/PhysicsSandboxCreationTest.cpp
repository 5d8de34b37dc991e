/*
 * Checks what creating a sandbox accepts, what a handle answers before a scenario is loaded or
 * after it has been moved from, and a few pieces that need no scenario. Creation takes an asset
 * source and options; a table of option sets fixes the accepted ranges, and further tests show
 * that the source is used up even by a refused request. One shared helper runs the refusals that
 * created and moved-from handles have in common. The remaining tests cover the default state, the
 * batched advance's answers and the scenario hash.
 */
#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include "validation/sandbox/SandboxTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace physics_sandbox_creation_test {

using namespace sandboxtest;
using Code = PhysicsSandboxErrorCode;

TEST(PhysicsSandboxCreation, ChecksItsOptions)
{
    // Starts from the default options, which the first case shows to be accepted, so a refusal
    // comes from what the change did.
    const auto with = [](auto change) {
        PhysicsSandboxOptions options;
        change(options);
        return options;
    };
    // An empty horizon clears the one that CanonicalOptions set, which is how the case without a
    // horizon is made.
    const auto canonical = [](std::optional<std::uint32_t> horizon, std::uint32_t prestart = 2600,
                              std::uint32_t tick = 10) {
        PhysicsSandboxOptions options = CanonicalOptions(0);
        options.simulationHorizonMs = horizon;
        options.prestartDurationMs = prestart;
        options.tickDurationMs = tick;
        return options;
    };
    constexpr std::uint32_t signedLimit = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        PhysicsSandboxOptions options;
        bool accepted;
    };
    // The accepted maximum keeps pre-start + horizon + one tick within 2147483647. With 2600 and
    // 10, a horizon of 2147481030 sums to 2147483640, and the next multiple of 10 gives
    // 2147483650, which is too much. With 42 and 7, 2147483597 sums to 2147483646 and 2147483604
    // to 2147483653.
    const Case cases[] = {
        {"defaults", {}, true},
        {"tick 0", with([](auto& o) { o.tickDurationMs = 0; }), false},
        {"pre-start 0", with([](auto& o) { o.prestartDurationMs = 0; }), false},
        {"pre-start 2605 with tick 10", with([](auto& o) { o.prestartDurationMs = 2605; }), false},
        {"pre-start above the signed limit",
         with([](auto& o) {
             // A tick of 1 divides any pre-start, so the size alone decides here. With the usual
             // tick of 10 the limit 2147483647 would already fail as unaligned.
             o.tickDurationMs = 1;
             o.prestartDurationMs = signedLimit + 1u;
         }),
         false},
        {"pre-start at the signed limit",
         with([](auto& o) {
             o.tickDurationMs = 1;
             o.prestartDurationMs = signedLimit;
         }),
         true},
        {"recorded replay with a horizon", with([](auto& o) { o.simulationHorizonMs = 0; }), false},
        {"canonical horizon 10", canonical(10), true},
        {"canonical without a horizon", canonical(std::nullopt), false},
        {"canonical horizon 0", canonical(0), false},
        {"canonical horizon 5", canonical(5), false},
        {"canonical horizon 15", canonical(15), false},
        // The countdown, the horizon and the tick after it fit the run's clock.
        {"canonical maximum horizon", canonical(2147481030), true},
        {"canonical above the maximum horizon", canonical(2147481040), false},
        {"canonical maximum horizon of another countdown and tick", canonical(2147483597, 42, 7), true},
        {"canonical above that maximum", canonical(2147483604, 42, 7), false},
        {"canonical with the pre-start at the limit", canonical(1, signedLimit, 1), false},
        {"OptimizedCpu", with([](auto& o) { o.backend = SimulationBackend::OptimizedCpu; }), true},
        {"Cuda, whatever the build", with([](auto& o) { o.backend = SimulationBackend::Cuda; }), true},
        {"an unknown backend", with([](auto& o) { o.backend = static_cast<SimulationBackend>(5); }), false},
    };
    for (const Case& c : cases) {
        // Creation empties the source it is given, so each case needs a new one.
        const PhysicsSandboxResult<PhysicsSandbox> created = CreatePhysicsSandbox(EmptyInstallation(), c.options);
        EXPECT_EQ(static_cast<bool>(created), c.accepted) << c.name;
        if (!created) {
            EXPECT_EQ(created.Error().code, Code::InvalidRequest) << c.name;
            EXPECT_EQ(created.Error().diagnostic, "invalid sandbox creation request") << c.name;
        }
    }
}

TEST(PhysicsSandboxCreation, AlwaysEmptiesTheSourceAndRefusesAnEmptyOne)
{
    AssetSource source = EmptyInstallation();
    ASSERT_TRUE(CreatePhysicsSandbox(std::move(source), {}));
    // What is left of the source holds no provider, so creation fails.
    ExpectFailure(CreatePhysicsSandbox(std::move(source), {}), Code::InvalidRequest,
                  "invalid sandbox creation request");

    // The refusal is caused by the tick, not the source, yet the source is taken all the same: a
    // second attempt with valid options fails as well.
    AssetSource refused = EmptyInstallation();
    PhysicsSandboxOptions invalid;
    invalid.tickDurationMs = 0;
    ASSERT_FALSE(CreatePhysicsSandbox(std::move(refused), invalid));
    EXPECT_FALSE(CreatePhysicsSandbox(std::move(refused), {}));
}

TEST(PhysicsSandboxCreation, ACreatedSandboxStartsEmpty)
{
    PhysicsSandboxOptions options = CanonicalOptions(1000);
    // Batched differs from Reference, the answer of a moved-from handle, so the checks after the
    // move can tell the two handles apart.
    options.backend = SimulationBackend::Batched;
    PhysicsSandbox sandbox = Created(options);
    EXPECT_EQ(sandbox.Backend(), SimulationBackend::Batched);
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    EXPECT_FALSE(impl.loaded);
    EXPECT_EQ(impl.cursor, 0u);
    // The requested horizon stays in the options, while the sandbox's own horizon is 0 as long as
    // no scenario is loaded.
    EXPECT_EQ(impl.simulationHorizonMs, 0u);
    EXPECT_EQ(impl.options.simulationHorizonMs, 1000u);
    EXPECT_FALSE(impl.inputs);
    EXPECT_FALSE(impl.controlPlan);
    EXPECT_TRUE(impl.validationState.installedPacks.empty());

    PhysicsSandbox moved = std::move(sandbox);
    EXPECT_EQ(sandbox.Backend(), SimulationBackend::Reference);
    EXPECT_EQ(moved.Backend(), SimulationBackend::Batched);
}

// Every operation of a handle without a scenario fails with its own answer.
void ExpectEveryOperationRefused(PhysicsSandbox& sandbox, const char* stateDiagnostic)
{
    // An empty view, so LoadReplay below has no replay to read and is refused as a bad request for
    // a created sandbox too.
    const ByteView bytes{};
    ExpectFailure(sandbox.ReadMapName(), Code::InvalidSandbox, "sandbox has no loaded map name");
    ExpectFailure(sandbox.ReadInputs(), Code::InvalidSandbox, "sandbox has no loaded inputs");
    ExpectFailure(sandbox.ReplaceInputs({}), Code::InvalidSandbox, "sandbox has no loaded scenario");
    ExpectFailure(sandbox.ReplaceInputWindow(0, 10, {}), Code::InvalidRequest, "invalid sandbox input window");
    ExpectFailure(sandbox.AdvanceTicks(1), Code::InvalidRequest, "invalid sandbox tick advance");
    ExpectFailure(sandbox.SetSimulationHorizonMs(1000), Code::InvalidRequest, "invalid canonical simulation horizon");
    ExpectFailure(sandbox.CaptureState(), Code::InvalidSandbox, "sandbox has no state to capture");
    ExpectFailure(sandbox.RestoreState(PhysicsSandboxState{}), Code::IncompatibleState,
                  "sandbox state is incompatible");
    // The one answer here that differs between a moved-from handle and one not yet loaded, which
    // is why the caller passes its text.
    ExpectFailure(sandbox.ReadState(), Code::InvalidSandbox, stateDiagnostic);
    ExpectFailure(sandbox.ReadScene(), Code::InvalidSandbox, "sandbox has no loaded scene");
    ExpectFailure(sandbox.ReadRenderScene(), Code::InvalidSandbox, "sandbox has no loaded render scene");
    ExpectFailure(ClonePhysicsSandbox(sandbox), Code::InvalidSandbox, "source sandbox is not loaded");
    ExpectFailure(sandbox.LoadReplay(bytes, {"run"}), Code::InvalidRequest, "invalid sandbox scenario request");
}

TEST(PhysicsSandboxLifetime, AMovedFromHandleRefusesEverything)
{
    PhysicsSandbox sandbox = Created(CanonicalOptions(1000));
    PhysicsSandbox kept = std::move(sandbox);
    ExpectEveryOperationRefused(sandbox, "sandbox is moved-from");
    // One real byte makes the view non-empty, so the missing data cannot be the reason for this
    // refusal.
    const std::uint8_t byte = 0;
    ExpectFailure(sandbox.LoadScenario({&byte, 1}, {"run"}), Code::InvalidRequest,
                  "invalid sandbox scenario request");
}

TEST(PhysicsSandboxLifetime, ACreatedSandboxHasNoScenarioYet)
{
    PhysicsSandbox sandbox = Created(CanonicalOptions(1000));
    ExpectEveryOperationRefused(sandbox, "sandbox has no loaded scenario");
}

TEST(PhysicsSandboxState, ADefaultHandleViewsTheDefaultState)
{
    // No sandbox is involved: a state made on its own still has a readable view, with the identity
    // rotation (w = 1), an upright camera support and the last wheel in contact.
    const PhysicsSandboxState state;
    const PhysicsSandboxStateView& view = state.View();
    EXPECT_EQ(view.car.rotationW, 1.0f);
    EXPECT_EQ(view.totalLaps, 1u);
    EXPECT_FALSE(view.playMode);
    EXPECT_EQ(view.car.cameraSupportUp.y, 1.0f);
    EXPECT_TRUE(view.car.wheelContact[3]);
    EXPECT_FALSE(view.car.wheelSliding[0]);
}

TEST(AdvancePhysicsSandboxes, RefusesWhatIsNotABatchedSandbox)
{
    PhysicsSandboxOptions batchedOptions = CanonicalOptions(1000);
    batchedOptions.backend = SimulationBackend::Batched;
    PhysicsSandbox batched = Created(batchedOptions);
    PhysicsSandbox reference = Created(CanonicalOptions(1000));
    // There is one result per pointer, in the order given. A null or a sandbox of another backend
    // gets an error in its own place and does not keep the batched one from being asked.
    const auto results = AdvancePhysicsSandboxes({&batched, nullptr, &reference}, 1);
    ASSERT_EQ(results.size(), 3u);
    // The batched sandbox gets its own advance's answer: it has no scenario.
    ExpectFailure(results[0], Code::InvalidRequest, "invalid sandbox tick advance");
    ExpectFailure(results[1], Code::InvalidRequest, "batched advance requires batched sandboxes");
    ExpectFailure(results[2], Code::InvalidRequest, "batched advance requires batched sandboxes");
}

TEST(ScenarioFingerprint, IsTheSystemsByteHash)
{
    // The expected values are written out, so a change to the hash fails here even if it stays
    // consistent with itself. A single zero byte must hash differently from no bytes at all.
    EXPECT_EQ(detail::Fingerprint({}), 0x14650FB0739D0383ull);
    const std::string abc = "abc";
    EXPECT_EQ(detail::Fingerprint({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
              0xE16801510DB89EFDull);
    const std::uint8_t zero = 0;
    EXPECT_EQ(detail::Fingerprint({&zero, 1}), 4953163356653287321ull);
}

}  // namespace physics_sandbox_creation_test
