/*
 * Rebuilds the car's contact materials from a definition and hands the car the container and the
 * remap. The optional fake-contact texture is prepared first, because materials that use it are
 * given the bitmap as they are configured. The car borrows the container, so this object must
 * outlive the car's use of it.
 */
#include "simulation/runtime/vehicle_assembly/ReplayVehicleMaterials.h"

#include "engine/game/vehicle_definition/VehicleMaterialSetDefinition.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include <vector>

void ReplayVehicleMaterials::Install(CSceneVehicleCar& car, const VehicleMaterialSetDefinition& materials)
{
    container_.Clear();
    fakeContactBitmap_.Clear();
    fakeContactFileImg_.Clear();
    car.ClearMaterialRemap();

    const std::optional<VehicleFakeContactTextureDefinition>& texture = materials.fakeContactTexture;
    if (texture.has_value() && texture->HasExpectedShape()) {
        CMwNodRef<CPlugFileImg> image = MakeMwNod<CPlugFileImg>();
        // The definition is const, so its pixels are copied and the copy is moved into the image.
        // If the image refuses them, image and bitmap both stay empty.
        std::vector<u8> pixels = texture->rgbPixels;
        if (image->AssignPixels(texture->width, texture->height, 1, CPlugFileImg::EFormat_RGB8, std::move(pixels))) {
            fakeContactFileImg_ = image;
            fakeContactBitmap_ = MakeMwNod<CPlugBitmap>();
            fakeContactBitmap_->SetImage(fakeContactFileImg_.Get());
        }
    }

    for (const VehicleMaterialDefinition& definition : materials.materials) {
        CSceneVehicleMaterial& material = container_.AddMaterial();
        const GmVec4& values = definition.blendableValues;
        const CSceneVehicleMaterial::SBlendableVals blendable{values.x, values.y, values.z, values.w};
        material.Configure(blendable, definition.fakeContactPeriodX, definition.fakeContactPeriodZ,
                           definition.fakeContactSpeedScale, definition.fakeContactDepthMax,
                           definition.feedbackSpeedDivisor, definition.feedbackScale, definition.naturalId);
        // Both conditions matter: a definition may ask for the texture although none could be
        // built.
        if (definition.usesFakeContactTexture && fakeContactBitmap_) {
            material.AttachFakeContactBitmap(fakeContactBitmap_.Get());
        }
    }
    car.BindMaterialContainer(container_);
    car.SetMaterialRemap(materials.materialIndexByNaturalId);
}
