#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/Binary32Truncation.h"
#include "engine/core/binary32/PortableRemainder.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/game/vehicle_definition/VehicleMaterialDefinition.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_kernels/VehicleGround.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// Bumps of the ground texture: each touching wheel on a material with the
// fake-contact texture gets a vertical contact, as fast as the texel under
// its rest point says. The first touching wheel whose material has no
// texture ends the pass for the wheels after it too. The wheel's contact
// handler takes each contact as it takes one of the collision response.
namespace vantorel::simulation::gpu_kernels {

// The configuration's one texture: square, three bytes a pixel, read by its
// first byte; absent when pixels is null.
struct FakeContactTexture {
    const u8* pixels = nullptr;
    u32 width = 0;
    u32 height = 0;
};

inline constexpr u32 FakeContactTextureBytesPerPixel = 3;

// A contact in the car's frame with the normal straight up, no peer body
// and nothing to push out; the car's own material is concrete.
struct FakeGroundContact {
    GmVec3 localContactPoint;
    GmVec3 localRelativeSpeed;
    u32 peerMaterial = 0;
};

namespace vehicle_fake_contacts_detail {

// The texel of a coordinate on a texture repeating every period; a ratio
// that rounds up to 1 would name the texel past the edge: it reads the last.
VANTOREL_HOST_DEVICE inline u32 TexelIndex(float coordinate, float period, u32 dimension)
{
    const float ratio = GmMath::Abs(binary32_portable::Fmod(coordinate, period)) / period;
    const u32 index =
        Binary32::TruncateToUint32Modulo(ratio * Binary32::NarrowDouble(static_cast<double>(dimension)));
    return index < dimension - 1 ? index : dimension - 1;
}

}  // namespace vehicle_fake_contacts_detail

// absorb(wheelIndex, contact) is the wheel's contact handler. The speed is
// the body's at the start: the contacts' impulses do not change the bumps
// of the wheels after them.
template <class WheelContactHandler>
VANTOREL_HOST_DEVICE inline void CreateFakeContacts(CudaVehicleState& car, const CudaDynamicBodyState& body,
                                                    const VehicleMaterialTables& materials,
                                                    const FakeContactTexture& texture, WheelContactHandler&& absorb)
{
    namespace d = vehicle_fake_contacts_detail;
    const GmVec3 linearSpeed = GmMath::TransformDirectionTranspose(body.current.rotation, body.current.linearSpeed);
    const GmIso4 location = BodyPose(body);
    for (u32 w = 0; w < car.wheels.count; ++w) {
        const CudaWheelState& wheel = car.wheels.values[w];
        if (!wheel.realTime.contactPresent) {
            continue;
        }
        const VehicleMaterialDefinition* material =
            MaterialFor(materials, static_cast<u32>(wheel.realTime.contactMaterial));
        if (material == nullptr || !material->usesFakeContactTexture || texture.pixels == nullptr ||
            texture.width == 0 || texture.height == 0) {
            return;
        }
        const GmVec3 restPoint = wheel.restPose.translation;
        const GmVec3 sample = GmMath::TransformPoint(location, restPoint);
        const u32 px = d::TexelIndex(sample.x, material->fakeContactPeriodX, texture.width);
        const u32 py = d::TexelIndex(sample.z, material->fakeContactPeriodZ, texture.height);
        const u8 pixel = texture.pixels[(static_cast<u64>(py) * texture.width + px) * FakeContactTextureBytesPerPixel];
        if (pixel == 0) {
            continue;
        }
        float fakeSpeed = ((Binary32::NarrowDouble(static_cast<double>(pixel)) / 255.0f) * linearSpeed.z) *
                          material->fakeContactSpeedScale;
        if (fakeSpeed > material->fakeContactDepthMax) {
            fakeSpeed = material->fakeContactDepthMax;
        }
        FakeGroundContact contact;
        contact.localContactPoint = restPoint;
        contact.localRelativeSpeed = {0.0f, -fakeSpeed, 0.0f};
        contact.peerMaterial = static_cast<u32>(wheel.realTime.contactMaterial);
        absorb(w, contact);
    }
}

}  // namespace vantorel::simulation::gpu_kernels
