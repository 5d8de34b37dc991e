#include "engine/physics/surface/CPlugSurfaceMaterialLibrary.h"

#include "engine/rendering/material/CPlugMaterial.h"

CPlugSurfaceMaterialLibrary::CPlugSurfaceMaterialLibrary()
{
    for (u32 id = 0; id < materials_.size(); ++id) {
        materials_[id] = MakeMwNod<CPlugMaterial>();
        materials_[id]->SetSurfaceMaterialId(static_cast<EPlugSurfaceMaterialId>(id));
    }
}

CPlugSurfaceMaterialLibrary::~CPlugSurfaceMaterialLibrary() = default;

CPlugMaterial* CPlugSurfaceMaterialLibrary::Default(u32 id) const
{
    if (id >= materials_.size()) {
        return nullptr;
    }
    return materials_[id].Get();
}

CPlugSurfaceMaterialLibrary& PlugSurfaceMaterials()
{
    // Thread-safe first initialisation: the constructor creates all the
    // materials, so no later call writes to the library.
    static CPlugSurfaceMaterialLibrary library;
    return library;
}
