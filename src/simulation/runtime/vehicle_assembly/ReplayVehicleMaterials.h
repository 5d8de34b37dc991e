#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/bitmap/CPlugBitmap.h"
#include "engine/resources/image/CPlugFileImg.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"

class CSceneVehicleCar;
struct VehicleMaterialSetDefinition;

// The car's wheel contact materials and their fake-contact bitmap, owned
// here and borrowed by the car.
class ReplayVehicleMaterials {
public:
    // Starts over, builds one material per definition entry, and binds them
    // with the surface-material remap to the car. A texture of the wrong
    // shape is no error: the materials then go without a bitmap.
    void Install(CSceneVehicleCar& car, const VehicleMaterialSetDefinition& materials);

    const CSceneVehicleMaterialContainer& Container() const { return container_; }
    CPlugBitmap* FakeContactBitmap() const { return fakeContactBitmap_.Get(); }

private:
    CSceneVehicleMaterialContainer container_;
    CMwNodRef<CPlugFileImg> fakeContactFileImg_;
    CMwNodRef<CPlugBitmap> fakeContactBitmap_;
};
