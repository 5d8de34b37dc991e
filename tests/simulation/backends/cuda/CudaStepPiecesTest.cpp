/*
 * Drives seven step pieces through one table, so that a single test body can cover entry points
 * with different signatures and record types. Each row wraps its entry point in a lambda of a
 * common shape, and OutcomeOf reduces the returned record to the parts that all share. A test
 * scripts what the kernel does to the state and report it is given, or which device call fails,
 * and then checks parameters, buffer sizes and diagnostics. The last test uses the host device
 * instead, where the real kernel bodies run.
 */
#include "simulation/backends/cuda/CudaStepPieces.h"

#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CarForces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The step piece host over a scripted device: what goes up and comes back,
// the refusals before any device work, and what each device failure says.
namespace cuda_step_pieces_test {

using namespace vantorel::simulation;
using cuda::collision::CudaCollision;
using cuda::collision::CudaCollisionScratch;
using cuda_timeline_detail::ExecuteStepPieceParameters;
using cuda_timeline_detail::StepPiece;
using cuda_timeline_detail::StepPieceStatus;
using cudatest::ScriptedTimelineDevice;

// Stands for a device block; the scripted kernels never read it.
const u8 Block[8] = {};

// Every piece as the generic parts of its record.
struct Outcome {
    bool success = false;
    std::string diagnostic;
    std::unique_ptr<CudaCandidateState> finalState = std::make_unique<CudaCandidateState>();
};

// Accepts any record with a success flag, a diagnostic and a final state. All three are copied, so
// the outcome outlives the record it was made from.
template <typename Execution>
Outcome OutcomeOf(const Execution& execution)
{
    Outcome outcome;
    outcome.success = execution.success;
    outcome.diagnostic = execution.diagnostic;
    *outcome.finalState = execution.finalState;
    return outcome;
}

// One row of the table. The two flags are what the tests derive their expectations from, so a new
// piece needs them to agree with what its entry point passes on. The runner is a plain function
// pointer, which a lambda converts to only if it captures nothing.
struct Piece {
    StepPiece piece;
    const char* name;
    // Decides whether the launch gets a scene and a scratch buffer, and whether that scratch is
    // copied back.
    bool readsScene;
    // When false, the row drops the time step it is given, the kernel sees 0, and a bad value
    // cannot make the request invalid.
    bool takesTimeStep;
    Outcome (*run)(CudaTimelineDeviceApi&, const void* scene, const void* configuration, const CudaCandidateState&,
                   float dt);
};

const std::vector<Piece>& Pieces()
{
    // The order matters: the test of device failures picks the prefix as row 0 and the collision
    // as row 4. The table is static, so references to its rows stay valid.
    static const std::vector<Piece> pieces = {
        {StepPiece::VehiclePrefix, "vehicle prefix", false, true,
         [](CudaTimelineDeviceApi& d, const void*, const void* c, const CudaCandidateState& s, float dt) {
             return OutcomeOf(*std::make_unique<CudaVehiclePrefixExecution>(ExecuteCudaVehiclePrefixOn(d, c, s, dt)));
         }},
        {StepPiece::VehicleForce, "vehicle force", false, true,
         [](CudaTimelineDeviceApi& d, const void*, const void* c, const CudaCandidateState& s, float dt) {
             return OutcomeOf(*std::make_unique<CudaVehicleForceExecution>(ExecuteCudaVehicleForceOn(d, c, s, dt)));
         }},
        {StepPiece::VehicleForcePass, "vehicle force pass", false, true,
         [](CudaTimelineDeviceApi& d, const void*, const void* c, const CudaCandidateState& s, float dt) {
             return OutcomeOf(
                 *std::make_unique<CudaVehicleForceExecution>(ExecuteCudaVehicleForcePassOn(d, c, s, dt)));
         }},
        {StepPiece::PreCollision, "pre-collision", false, true,
         [](CudaTimelineDeviceApi& d, const void*, const void* c, const CudaCandidateState& s, float dt) {
             return OutcomeOf(*std::make_unique<CudaPhysicsStepExecution>(ExecuteCudaPreCollisionOn(d, c, s, dt)));
         }},
        {StepPiece::Collision, "collision", true, false,
         [](CudaTimelineDeviceApi& d, const void* scene, const void* c, const CudaCandidateState& s, float) {
             return OutcomeOf(*std::make_unique<CudaCollisionExecution>(ExecuteCudaCollisionOn(d, scene, c, s)));
         }},
        {StepPiece::CollisionSubstep, "collision substep", true, true,
         [](CudaTimelineDeviceApi& d, const void* scene, const void* c, const CudaCandidateState& s, float dt) {
             return OutcomeOf(
                 *std::make_unique<CudaPhysicsStepExecution>(ExecuteCudaCollisionSubstepOn(d, scene, c, s, dt)));
         }},
        {StepPiece::PhysicsStep, "physics step", true, false,
         [](CudaTimelineDeviceApi& d, const void* scene, const void* c, const CudaCandidateState& s, float) {
             return OutcomeOf(*std::make_unique<CudaPhysicsStepExecution>(ExecuteCudaPhysicsStepOn(d, scene, c, s)));
         }},
    };
    return pieces;
}

std::string Named(const Piece& piece, const char* rest)
{
    return std::string("CUDA ") + piece.name + " " + rest;
}

// The state and the report go up; the report, the state and, for a piece
// that meets the map, the collision scratch come back, and nothing stays.
TEST(CudaStepPieces, EveryPieceLaunchesItsNumberOverOneStateAndReturnsWhatTheKernelLeft)
{
    for (const Piece& piece : Pieces()) {
        SCOPED_TRACE(piece.name);
        ScriptedTimelineDevice device;
        ExecuteStepPieceParameters seen;
        u32 uploadedStatus = 0;
        // The report is read in here because its buffer is released before the runner returns. The
        // copy of the parameters keeps pointers to such buffers too, and the checks below compare
        // them without following them.
        device.stepPiece = [&](ExecuteStepPieceParameters& p) {
            seen = p;
            uploadedStatus = p.result->status;
            // A mark that can reach the final state only by being copied back from the device's
            // state.
            p.state->candidateId = 17;
            p.result->status = static_cast<u32>(StepPieceStatus::Completed);
        };
        const auto start = std::make_unique<CudaCandidateState>();
        // Two different addresses, so a scene and a configuration passed in the wrong order would
        // be noticed.
        const Outcome outcome = piece.run(device, Block, Block + 4, *start, 0.004f);
        EXPECT_TRUE(outcome.success);
        EXPECT_EQ(outcome.diagnostic, Named(piece, "certification kernel completed"));
        EXPECT_EQ(outcome.finalState->candidateId, 17u);
        EXPECT_EQ(device.launched, "P");
        EXPECT_EQ(seen.piece, static_cast<u32>(piece.piece));
        EXPECT_EQ(seen.dt, piece.takesTimeStep ? 0.004f : 0.0f);
        EXPECT_EQ(seen.deviceStaticConfiguration, Block + 4);
        EXPECT_EQ(seen.deviceScene, piece.readsScene ? Block : nullptr);
        EXPECT_EQ(seen.collisionScratch != nullptr, piece.readsScene);
        EXPECT_EQ(uploadedStatus, static_cast<u32>(StepPieceStatus::NotRun));
        // Sizes in the order of allocation: the state, the scratch for a piece that reads the
        // scene, then the report of 16 bytes. The way back has another order: report, state,
        // scratch.
        std::vector<u64> buffers{sizeof(CudaCandidateState), 16};
        std::vector<u64> back{16, sizeof(CudaCandidateState)};
        if (piece.readsScene) {
            buffers.insert(buffers.begin() + 1, sizeof(CudaCollisionScratch));
            back.push_back(sizeof(CudaCollisionScratch));
        }
        EXPECT_EQ(device.allocationSizes, buffers);
        EXPECT_EQ(device.copyToHostSizes, back);
        EXPECT_TRUE(device.live.empty());
    }
}

TEST(CudaStepPieces, ARequestWithoutItsBlocksOrWithABadTimeStepTouchesNoDevice)
{
    const auto start = std::make_unique<CudaCandidateState>();
    for (const Piece& piece : Pieces()) {
        SCOPED_TRACE(piece.name);
        // One device serves all six runs of a piece, so that the allocations can be added up at
        // the end.
        ScriptedTimelineDevice device;
        const std::string invalid = "invalid " + Named(piece, "certification request");
        EXPECT_EQ(piece.run(device, Block, nullptr, *start, 0.01f).diagnostic, invalid);
        // A missing scene matters only to a piece that reads one. The others launch, but no kernel
        // is scripted here, so the report comes back as uploaded, with status 1 for not run.
        EXPECT_EQ(piece.run(device, nullptr, Block, *start, 0.01f).diagnostic,
                  piece.readsScene ? invalid : Named(piece, "certification kernel failed status=1 detail=0"));
        // NaN and infinity are listed beside zero and a negative value because neither is caught
        // by a plain test for less than or equal to zero.
        for (const float dt : {0.0f, -0.01f, std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity()}) {
            const Outcome outcome = piece.run(device, Block, Block, *start, dt);
            EXPECT_EQ(outcome.success, false);
            // Every run fails, but for different reasons: a piece with a time step is refused as
            // invalid, while one without it launches and fails because no kernel reported
            // completion.
            EXPECT_EQ(outcome.diagnostic == invalid, piece.takesTimeStep) << dt;
        }
        // Two buffers for a run without a scene, three for each with one.
        EXPECT_EQ(device.allocations, (piece.readsScene ? 0 : 2) + (piece.takesTimeStep ? 0 : 4 * 3));
        EXPECT_TRUE(device.live.empty());
    }
}

TEST(CudaStepPieces, EachDeviceFailureNamesItsStepAndTheRuntimesError)
{
    const auto start = std::make_unique<CudaCandidateState>();
    const Piece& collision = Pieces()[4];
    const Piece& prefix = Pieces()[0];
    struct Case {
        const Piece& piece;
        void (*fail)(ScriptedTimelineDevice&);
        const char* diagnostic;
    };
    // The numbers say which call of its kind fails. For the collision, allocation 2 is the scratch
    // and copy 3 to the host is the scratch coming back; copy 1 is the report. Failures up to the
    // upload are named setup, those from the launch on execution.
    const Case cases[] = {
        {collision, [](ScriptedTimelineDevice& d) { d.failAllocation = 2; },
         "CUDA collision setup failed: cudaErrorMemoryAllocation (out of memory)"},
        {prefix, [](ScriptedTimelineDevice& d) { d.failCopyToDevice = 2; },
         "CUDA vehicle prefix setup failed: cudaErrorMemoryAllocation (out of memory)"},
        {collision, [](ScriptedTimelineDevice& d) { d.stepPieceLaunchError = ScriptedTimelineDevice::LaunchFailure; },
         "CUDA collision execution failed: cudaErrorLaunchFailure (unspecified launch failure)"},
        {collision, [](ScriptedTimelineDevice& d) { d.failCopyToHost = 3; },
         "CUDA collision execution failed: cudaErrorMemoryAllocation (out of memory)"},
        {prefix, [](ScriptedTimelineDevice& d) { d.failCopyToHost = 1; },
         "CUDA vehicle prefix execution failed: cudaErrorMemoryAllocation (out of memory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diagnostic);
        ScriptedTimelineDevice device;
        c.fail(device);
        // The kernel would report completion, so the scripted device error is the one thing that
        // can make the run fail.
        device.stepPiece = [](ExecuteStepPieceParameters& p) {
            p.result->status = static_cast<u32>(StepPieceStatus::Completed);
        };
        const Outcome outcome = c.piece.run(device, Block, Block, *start, 0.01f);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.diagnostic, c.diagnostic);
        // Buffers allocated before the failure must be released on each of these paths as well.
        EXPECT_TRUE(device.live.empty());
    }
}

// The kernel's own report: a stopped piece, the contacts a detection listed
// and the status of one that failed.
TEST(CudaStepPieces, TheKernelsReportReachesTheRecord)
{
    const auto start = std::make_unique<CudaCandidateState>();
    ScriptedTimelineDevice device;
    device.stepPiece = [](ExecuteStepPieceParameters& p) {
        p.result->status = static_cast<u32>(StepPieceStatus::Failed);
        // Two codes packed into one number, 16 bits apart: the 196609 in the diagnostic below is 3
        // * 65536 + 1.
        p.result->detail = cuda_timeline_detail::TimelineFailureDetail(
            static_cast<u32>(gpu_kernels::CandidateTickStatus::StageFailed),
            static_cast<u32>(gpu_kernels::CandidateTickStage::Forces));
    };
    const auto force =
        std::make_unique<CudaVehicleForceExecution>(ExecuteCudaVehicleForceOn(device, Block, *start, 0.01f));
    EXPECT_FALSE(force->success);
    // A kernel that ran and failed is told apart from a piece that is not supported.
    EXPECT_TRUE(force->supported);
    EXPECT_EQ(force->diagnostic, "CUDA vehicle force certification kernel failed status=4 detail=196609");

    device.stepPiece = [](ExecuteStepPieceParameters& p) {
        p.result->status = static_cast<u32>(StepPieceStatus::Completed);
        p.result->collisionCount = 2;
        // The scratch begins with the list of contacts, so the kernel's entries can be written
        // through its address. The count in the report says how many of them the host takes over.
        auto* contacts = reinterpret_cast<CudaCollision*>(p.collisionScratch);
        contacts[0].separation = {0.0f, 0.25f, 0.0f};
        contacts[1].movingShapeIndex = 3;
    };
    auto collision =
        std::make_unique<CudaCollisionExecution>(ExecuteCudaCollisionOn(device, Block, Block, *start));
    EXPECT_TRUE(collision->success);
    EXPECT_EQ(collision->status, cuda::collision::Status::Success);
    EXPECT_EQ(collision->collisionCount, 2u);
    // Must stop the test on a shorter list, as the two entries are indexed next.
    ASSERT_EQ(collision->collisions.size(), 2u);
    EXPECT_EQ(collision->collisions[0].separation.y, 0.25f);
    EXPECT_EQ(collision->collisions[1].movingShapeIndex, 3u);

    device.stepPiece = [](ExecuteStepPieceParameters& p) {
        p.result->status = static_cast<u32>(StepPieceStatus::Failed);
        p.result->detail = cuda_timeline_detail::TimelineFailureDetail(
            static_cast<u32>(gpu_kernels::CandidateTickStatus::CollisionFailed),
            static_cast<u32>(cuda::collision::Status::Overflow));
        // A count is reported along with the failure, yet the record's list must stay empty:
        // contacts are handed on only from a completed kernel. The collision status is unpacked
        // from the detail.
        p.result->collisionCount = 2;
    };
    collision = std::make_unique<CudaCollisionExecution>(ExecuteCudaCollisionOn(device, Block, Block, *start));
    EXPECT_FALSE(collision->success);
    EXPECT_EQ(collision->status, cuda::collision::Status::Overflow);
    EXPECT_TRUE(collision->collisions.empty());

    // A kernel that never ran leaves the report as uploaded.
    ScriptedTimelineDevice silent;
    collision = std::make_unique<CudaCollisionExecution>(ExecuteCudaCollisionOn(silent, Block, Block, *start));
    EXPECT_FALSE(collision->success);
    // A detail of 0 carries no collision status, and the record then shows InvalidScene.
    EXPECT_EQ(collision->status, cuda::collision::Status::InvalidScene);
    EXPECT_EQ(collision->diagnostic, "CUDA collision certification kernel failed status=1 detail=0");
}

// The kernels' bodies refuse blocks of another layout and an unknown piece
// before touching the state.
TEST(CudaStepPieces, TheKernelRefusesForeignBlocksAndUnknownPieces)
{
    const auto start = std::make_unique<CudaCandidateState>();
    start->candidateId = 5;
    // A filler that does not match the layout the kernels expect. On the host device the bodies
    // run on the CPU, so ordinary host addresses serve as device blocks.
    const std::vector<u8> foreign(4096, 0x5A);
    cudatest::HostTimelineDevice host;
    const auto prefix = std::make_unique<CudaVehiclePrefixExecution>(
        ExecuteCudaVehiclePrefixOn(host, foreign.data(), *start, 0.01f));
    EXPECT_FALSE(prefix->success);
    EXPECT_EQ(prefix->diagnostic, "CUDA vehicle prefix certification kernel failed status=2 detail=0");
    // The state has gone to the kernel and back, so equality of all its bytes shows that the
    // refusal came before any write to it.
    EXPECT_EQ(std::memcmp(&prefix->finalState, start.get(), sizeof(CudaCandidateState)), 0);
    const auto collision = std::make_unique<CudaCollisionExecution>(
        ExecuteCudaCollisionOn(host, foreign.data(), foreign.data(), *start));
    EXPECT_EQ(collision->status, cuda::collision::Status::InvalidScene);

    cuda_timeline_detail::DeviceStepPieceResult result;
    // The body is called directly because each entry point sets its own valid piece number. The
    // configuration is foreign here too, yet the status names the unknown piece, so the number is
    // judged before the block.
    ExecuteStepPieceParameters unknown{nullptr, foreign.data(), start.get(), nullptr, 8, 0.01f, &result};
    host.stepPiece(unknown);
    EXPECT_EQ(result.status, static_cast<u32>(StepPieceStatus::UnknownPiece));
    // The parameters point at this very state, not at a copy, so a write by the kernel would show
    // here.
    EXPECT_EQ(start->candidateId, 5u);
}

}  // namespace cuda_step_pieces_test
