#include "simulation/backends/cuda/CudaCollisionOrdering.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/collision/CollisionResponseSort.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/backends/cuda/StartedCertificationRun.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/gpu/CudaCollisionConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace cuda_collision_ordering_test {

using namespace vantorel::simulation;
using cuda::collision::CudaCollision;
using cudatest::HostTimelineDevice;
using cudatest::ScriptedTimelineDevice;

// The reference's contacts of the run's car where it stands, as a detection
// tags them; each carries its place in the reference's order as its moving
// shape.
std::vector<CudaCollision> ReferenceContacts(const cudatest::StartedCertificationRun& run)
{
    const auto* runtime = run.prepared.session->Runtime();
    EXPECT_NE(runtime, nullptr);
    if (runtime == nullptr) {
        return {};
    }
    // The capture puts the runtime back as it was.
    const std::optional<std::vector<GmCollision>> detected =
        const_cast<ReplaySimulationRuntime&>(*runtime).CaptureCollisionReferenceForTesting();
    EXPECT_TRUE(detected.has_value());
    std::vector<CudaCollision> contacts;
    for (const GmCollision& c : detected.value_or(std::vector<GmCollision>{})) {
        CudaCollision contact = CudaCollisionOf(c);
        contact.movingShapeIndex = static_cast<u32>(contacts.size());
        contacts.push_back(contact);
    }
    return contacts;
}

// The reference's sort of the same list. The sort never reads the local
// materials, so each record carries its place in the input there.
std::vector<CudaCollision> ReferenceOrder(const std::vector<CudaCollision>& input)
{
    std::vector<SHmsPhysicalCollision> records(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        records[i].separation = input[i].separation;
        records[i].impulseNormal = input[i].impulseNormal;
        records[i].contactPoint = input[i].contactPoint;
        records[i].sphereMergePrimary = input[i].sphereMergePrimary != 0;
        records[i].extraNegated = input[i].extraNegated;
        records[i].localMaterialA = GmLocalMaterialIndex::FromIndex(static_cast<u16>(i));
    }
    SortCollisionsForResponse(records);
    std::vector<CudaCollision> ordered;
    for (const SHmsPhysicalCollision& record : records) {
        ordered.push_back(input[record.localMaterialA.Index()]);
    }
    return ordered;
}

std::vector<CudaCollision> Repeated(const std::vector<CudaCollision>& contacts, std::size_t count)
{
    std::vector<CudaCollision> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(contacts[i % contacts.size()]);
    }
    return out;
}

// The reference's sorted contacts shuffled and sorted back on the host
// device: the same records in the reference sort's order, tags and all. With
// copies (records that compare equal) and at the full capacity the order is
// the sort's own steps.
TEST(CudaCollisionOrdering, OnTheHostDeviceContactsComeInTheReferenceSortsOrder)
{
    dodo::simulation::DeterministicExecutionScope scope;
    cudatest::StartedCertificationRun run;
    const std::vector<CudaCollision> sorted = ReferenceContacts(run);
    ASSERT_GT(sorted.size(), 2u);
    std::vector<CudaCollision> reversed(sorted.rbegin(), sorted.rend());
    std::vector<CudaCollision> rotated = sorted;
    std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
    const struct {
        const char* name;
        std::vector<CudaCollision> input;
    } cases[] = {
        {"reversed", reversed},
        {"rotated", rotated},
        {"one", {sorted[1]}},
        {"each three times", Repeated(reversed, 3 * sorted.size())},
        {"the capacity", Repeated(rotated, cuda::collision::CollisionCapacity)},
    };
    for (const auto& c : cases) {
        HostTimelineDevice device;
        const CudaCollisionOrderingExecution execution = ExecuteCudaCollisionOrderingOn(device, c.input);
        ASSERT_TRUE(execution.success) << c.name << ": " << execution.diagnostic;
        EXPECT_EQ(execution.diagnostic, "CUDA collision ordering certification kernel completed");
        const std::vector<CudaCollision> expected = ReferenceOrder(c.input);
        ASSERT_EQ(execution.collisions.size(), expected.size()) << c.name;
        EXPECT_EQ(std::memcmp(execution.collisions.data(), expected.data(), expected.size() * sizeof(CudaCollision)), 0)
            << c.name;
        EXPECT_TRUE(device.live.empty()) << c.name;
    }
    // Distinct records come back in the detection's own order.
    HostTimelineDevice device;
    const CudaCollisionOrderingExecution execution = ExecuteCudaCollisionOrderingOn(device, reversed);
    ASSERT_EQ(execution.collisions.size(), sorted.size());
    EXPECT_EQ(std::memcmp(execution.collisions.data(), sorted.data(), sorted.size() * sizeof(CudaCollision)), 0);
}

TEST(CudaCollisionOrdering, AnEmptyListOrOneOverTheCapacityTouchesNoDevice)
{
    for (const std::size_t count : {std::size_t{0}, std::size_t{cuda::collision::CollisionCapacity + 1}}) {
        ScriptedTimelineDevice device;
        const std::vector<CudaCollision> contacts(count);
        const CudaCollisionOrderingExecution execution = ExecuteCudaCollisionOrderingOn(device, contacts);
        EXPECT_FALSE(execution.success) << count;
        EXPECT_TRUE(execution.collisions.empty()) << count;
        EXPECT_EQ(execution.diagnostic, "invalid CUDA collision ordering certification request") << count;
        EXPECT_EQ(device.allocations, 0) << count;
    }
}

}  // namespace cuda_collision_ordering_test
