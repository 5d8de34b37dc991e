#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/resources/image/CPlugFileImg.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"

#include <algorithm>
#include <cmath>

namespace scene_vehicle_car_fake_contacts_detail {

// The texel of a world coordinate on a texture repeating every period. A
// ratio that rounds up to 1 would name the texel past the edge: it reads
// the last one.
u32 TexelIndex(float coordinate, float period, u32 dimension)
{
    const float ratio = std::fabs(CIfmod(coordinate, period)) / period;
    const u32 index = Binary32::TruncateToUint32Modulo(ratio * Binary32::FromUnsignedInteger(dimension));
    return std::min(index, dimension - 1);
}

}  // namespace scene_vehicle_car_fake_contacts_detail

// Bumps of the ground texture: each contacting wheel on a material with a
// relief bitmap gets a vertical contact as fast as the texel under it says.
// The first contacting wheel whose material has no usable bitmap ends the
// pass for the wheels after it too.
bool CSceneVehicleCar::FakeContactsMayApply() const
{
    const CSceneVehicleMaterialContainer* container = MaterialContainer();
    if (HmsItem() == nullptr || VehicleCorpus() == nullptr || container == nullptr) {
        return false;
    }
    for (const SSimulationWheel& wheel : wheels_) {
        if (wheel.realTimeState.contactPresent) {
            const CSceneVehicleMaterial* material =
                container->MaterialAt(MaterialRemapAt(wheel.realTimeState.contactMaterial));
            return material != nullptr && material->fakeContactBitmap != nullptr;
        }
    }
    return false;
}

void CSceneVehicleCar::CreateFakeContacts()
{
    namespace detail = scene_vehicle_car_fake_contacts_detail;
    const CHmsItem* item = HmsItem();
    CHmsCorpus* corpus = VehicleCorpus();
    const CSceneVehicleMaterialContainer* container = MaterialContainer();
    if (item == nullptr || corpus == nullptr || container == nullptr) {
        return;
    }
    const GmVec3 linearSpeed = item->GetLinearSpeed();
    for (SSimulationWheel& wheel : wheels_) {
        if (!wheel.realTimeState.contactPresent) {
            continue;
        }
        const CSceneVehicleMaterial* material =
            container->MaterialAt(MaterialRemapAt(wheel.realTimeState.contactMaterial));
        CPlugBitmap* bitmap = material != nullptr ? material->fakeContactBitmap : nullptr;
        if (bitmap == nullptr) {
            return;
        }
        const CPlugFileImg* image = bitmap->Image();
        if ((image == nullptr || image->IsInSystemMemory() == 0) && bitmap->ReGenerate() == 0) {
            return;
        }
        image = bitmap->Image();
        if (image == nullptr || image->Width() == 0 || image->Height() == 0) {
            return;
        }

        const GmVec3 sample = SceneVehicleCarDynamics::TransformPoint(corpus->LocationIso(), wheel.surfaceHandler.RestPoint());
        const u32 px = detail::TexelIndex(sample.x, material->fakeContactPeriodX, image->Width());
        const u32 py = detail::TexelIndex(sample.z, material->fakeContactPeriodZ, image->Height());
        const u8 pixel = *image->GetPixel(px, py);
        if (pixel == 0) {
            continue;
        }
        float fakeSpeed = ((Binary32::FromUnsignedInteger(pixel) / 255.0f) * linearSpeed.z) * material->fakeContactSpeedScale;
        if (fakeSpeed > material->fakeContactDepthMax) {
            fakeSpeed = material->fakeContactDepthMax;
        }

        CHmsPhysicalContact contact;
        contact.ownMaterial = EPlugSurfaceMaterialId_Concrete;
        contact.localImpulseNormal = {0.0f, 1.0f, 0.0f};
        contact.localContactPoint = wheel.surfaceHandler.RestPoint();
        contact.localRelativeSpeed = {0.0f, -fakeSpeed, 0.0f};
        contact.peerMaterial = wheel.realTimeState.contactMaterial;
        WheelAbsorbContact(wheel, contact);
    }
}
