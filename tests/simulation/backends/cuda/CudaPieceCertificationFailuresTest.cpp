/*
 * Runs four certification hosts against a scripted device that fails at a chosen call. Pieces
 * describes each host by its name, buffer count, launch mark and a callable that reduces its
 * result to an Outcome. The test derives the failure cases from that description, runs each on a
 * new device, and compares the diagnostic, the launches seen and the allocations still live. A
 * host that gains or loses a buffer needs its count changed here, or some failing steps go
 * untested or never happen.
 */
#include "simulation/backends/cuda/CudaCollisionOrdering.h"
#include "simulation/backends/cuda/CudaPreCollisionDynamics.h"
#include "simulation/backends/cuda/CudaRaceContact.h"
#include "simulation/backends/cuda/CudaShapeWorldPose.h"
#include "simulation/backends/cuda/ScriptedTimelineDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cuda_piece_certification_failures_test {

using namespace vantorel::simulation;
using cudatest::ScriptedTimelineDevice;

// The part that the hosts' different result types have in common, so one loop can check them all.
struct Outcome {
    bool success;
    std::string diagnostic;
};

// Each single-piece host with a request it accepts: its buffers (each
// allocated, then filled), its one launch, its one download.
struct Piece {
    // Start of each expected diagnostic; the test appends setup or execution to it.
    const char* step;
    int buffers;
    // What the device's launch record must read once this piece's kernel launch has been
    // attempted.
    const char* launched;
    std::function<Outcome(ScriptedTimelineDevice&)> run;
};

std::vector<Piece> Pieces()
{
    return {
        {"CUDA collision ordering", 1, "O",
         [](ScriptedTimelineDevice& d) {
             const auto e = ExecuteCudaCollisionOrderingOn(d, std::vector<cuda::collision::CudaCollision>(3));
             return Outcome{e.success, e.diagnostic};
         }},
        {"CUDA shape world pose", 3, "W",
         [](ScriptedTimelineDevice& d) {
             const auto state = std::make_unique<CudaCandidateState>();
             // The final 1 selects the second of the two shapes, the highest index the list
             // allows.
             const auto e = ExecuteCudaShapeWorldPoseOn(d, std::vector<CudaVehicleCollisionShape>(2), *state, 1);
             return Outcome{e.success, e.diagnostic};
         }},
        {"CUDA race contact", 2, "C",
         [](ScriptedTimelineDevice& d) {
             const auto state = std::make_unique<CudaCandidateState>();
             const auto e = std::make_unique<CudaRaceContactExecution>(ExecuteCudaRaceContactOn(d, *state, {}));
             return Outcome{e->success, e->diagnostic};
         }},
        {"CUDA pre-collision dynamics", 2, "D",
         [](ScriptedTimelineDevice& d) {
             const auto e = CertifyCudaPreCollisionDynamicsOn(d);
             return Outcome{e.success, e.diagnostic};
         }},
    };
}

// Every device call of every piece failing in turn: the step it belongs to
// and the runtime's error in the diagnostic, nothing left on the device.
TEST(CudaPieceCertification, EveryFailingDeviceStepGivesItsTextAndLeavesNothingOnTheDevice)
{
    // Failed allocations and failed copies in either direction share this error text; only a
    // failed launch has its own.
    const std::string outOfMemory = " failed: cudaErrorMemoryAllocation (out of memory)";
    for (const Piece& piece : Pieces()) {
        const std::string setup = std::string(piece.step) + " setup" + outOfMemory;
        const std::string execution = std::string(piece.step) + " execution";
        // One failure: the script arms it on the device before the run, and the other two strings
        // are what must be seen afterwards.
        struct Case {
            std::string name;
            std::function<void(ScriptedTimelineDevice&)> script;
            std::string diagnostic;
            std::string launched;
        };
        std::vector<Case> cases;
        // Counts from 1, as the device's failure counters do. A piece with 3 buffers gets 3
        // allocation and 3 upload cases, plus launch and download, so 8 in all.
        for (int b = 1; b <= piece.buffers; ++b) {
            // The index is captured by value because the script runs after this loop has ended.
            // The empty launch record requires that a failed setup never reaches the kernel.
            cases.push_back({"allocation " + std::to_string(b), [b](ScriptedTimelineDevice& d) { d.failAllocation = b; },
                             setup, ""});
            cases.push_back({"upload " + std::to_string(b), [b](ScriptedTimelineDevice& d) { d.failCopyToDevice = b; },
                             setup, ""});
        }
        // A refused launch is still recorded by the device, so the mark is expected although the
        // kernel failed.
        cases.push_back({"launch",
                         [](ScriptedTimelineDevice& d) { d.certificationLaunchError = ScriptedTimelineDevice::LaunchFailure; },
                         execution + " failed: cudaErrorLaunchFailure (unspecified launch failure)", piece.launched});
        cases.push_back({"download", [](ScriptedTimelineDevice& d) { d.failCopyToHost = 1; }, execution + outOfMemory,
                         piece.launched});
        for (const Case& c : cases) {
            // A new device per case, so that armed failures, launches and live allocations do not
            // carry over.
            ScriptedTimelineDevice device;
            c.script(device);
            const Outcome outcome = piece.run(device);
            EXPECT_FALSE(outcome.success) << piece.step << ", " << c.name;
            EXPECT_EQ(outcome.diagnostic, c.diagnostic) << piece.step << ", " << c.name;
            EXPECT_EQ(device.launched, c.launched) << piece.step << ", " << c.name;
            EXPECT_TRUE(device.live.empty()) << piece.step << ", " << c.name;
        }
    }
}

}  // namespace cuda_piece_certification_failures_test
