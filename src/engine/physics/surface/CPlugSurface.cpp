#include "engine/physics/surface/CPlugSurface.h"

#include "engine/rendering/material/CPlugMaterial.h"

#include <new>
#include <stdexcept>

CPlugSurface::CPlugSurface() = default;

CPlugSurface::~CPlugSurface() = default;

void CPlugSurface::SetGeometry(CPlugSurfaceGeom* geometry)
{
    geom_.MwSetNod(geometry);
}

GmSurf* CPlugSurface::Geometry() const
{
    return geom_ ? geom_->Surface() : nullptr;
}

CPlugMaterial* CPlugSurface::MaterialAt(u32 localIndex) const
{
    return materials_[localIndex].Get();
}

int CPlugSurface::SetMaterialCount(u32 count)
{
    materials_.clear();
    try {
        materials_.resize(count);
    } catch (const std::bad_alloc&) {
        materials_.clear();
        return 0;
    } catch (const std::length_error&) {
        materials_.clear();
        return 0;
    }
    return 1;
}

int CPlugSurface::SetMaterialAt(u32 localIndex, CPlugMaterial* material)
{
    if (localIndex >= materials_.size()) {
        return 0;
    }
    materials_[localIndex].MwSetNod(material);
    return 1;
}

void CPlugSurface::ClearMaterials()
{
    materials_.clear();
}
