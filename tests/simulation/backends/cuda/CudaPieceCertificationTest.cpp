/*
 * Exercises the certification entry points that pick their own device instead of being given one.
 * Requests that break a precondition must be refused with a fixed text. Valid requests on a
 * machine without a CUDA device must get as far as setup and return the runtime's error. The
 * second test skips itself when a device is present, since setup could then succeed.
 */
#include "simulation/backends/cuda/CudaPieceCertification.h"

#include <cuda_runtime_api.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cuda_piece_certification_test {

using namespace vantorel::simulation;

TEST(CudaPieceCertification, RefusedRequestsTouchNoDevice)
{
    const auto state = std::make_unique<CudaCandidateState>();
    EXPECT_EQ(ExecuteCudaCollisionOrderingForCertification({}).diagnostic,
              "invalid CUDA collision ordering certification request");
    // Two shapes allow indices 0 and 1, so 2 is one past the end; the test below passes 1 and gets
    // beyond this check.
    EXPECT_EQ(ExecuteCudaShapeWorldPoseForCertification(std::vector<CudaVehicleCollisionShape>(2), *state, 2).diagnostic,
              "invalid CUDA shape world pose certification request");
}

// Each entry point on the process's device: on a machine without one, the
// first device call fails and says so.
TEST(CudaPieceCertification, WithoutADeviceEachSetupFailsWithTheRuntimeError)
{
    int devices = 0;
    // Both a failing query and a count of zero let the test continue; only a successful count
    // above zero skips it.
    if (cudaGetDeviceCount(&devices) == cudaSuccess && devices > 0) {
        GTEST_SKIP() << "a CUDA device is present";
    }
    const auto state = std::make_unique<CudaCandidateState>();
    const std::vector<cuda::collision::CudaCollision> collisions(3);
    const std::vector<CudaVehicleCollisionShape> shapes(2);
    // Each row pairs the expected start of the diagnostic with a call reduced to success and text,
    // as the result types differ.
    const struct {
        const char* step;
        std::function<std::pair<bool, std::string>()> run;
    } cases[] = {
        {"CUDA collision ordering setup",
         [&] {
             const auto e = ExecuteCudaCollisionOrderingForCertification(collisions);
             return std::pair{e.success, e.diagnostic};
         }},
        {"CUDA shape world pose setup",
         [&] {
             const auto e = ExecuteCudaShapeWorldPoseForCertification(shapes, *state, 1);
             return std::pair{e.success, e.diagnostic};
         }},
        {"CUDA race contact setup",
         [&] {
             const auto e = std::make_unique<CudaRaceContactExecution>(ExecuteCudaRaceContactForCertification(*state, {}));
             return std::pair{e->success, e->diagnostic};
         }},
        {"CUDA pre-collision dynamics setup",
         [] {
             const auto e = CertifyCudaPreCollisionDynamics();
             return std::pair{e.success, e.diagnostic};
         }},
    };
    for (const auto& c : cases) {
        const auto [success, diagnostic] = c.run();
        EXPECT_FALSE(success) << c.step;
        // Only the start and the closing bracket are fixed, because the error name and its
        // description depend on why the runtime found no device.
        EXPECT_EQ(diagnostic.rfind(std::string(c.step) + " failed: cudaError", 0), 0u) << diagnostic;
        EXPECT_EQ(diagnostic.back(), ')') << diagnostic;
    }
}

}  // namespace cuda_piece_certification_test
