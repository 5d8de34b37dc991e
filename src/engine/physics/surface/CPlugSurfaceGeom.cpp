#include "engine/physics/surface/CPlugSurfaceGeom.h"

#include "engine/physics/surface/GmSurfMesh.h"

#include <utility>

CPlugSurfaceGeom::CPlugSurfaceGeom()
{
    bounds_.SetInvalidForPlugTree();
}

CPlugSurfaceGeom::~CPlugSurfaceGeom() = default;

void CPlugSurfaceGeom::SetGmSurf(std::unique_ptr<GmSurf> shape)
{
    shape_ = std::move(shape);
    if (shape_ != nullptr) {
        ComputeBoundingBox();
    }
}

void CPlugSurfaceGeom::ComputeBoundingBox()
{
    if (shape_ != nullptr) {
        shape_->GetBoundingBox(bounds_);
    }
}

void CPlugSurfaceGeom::TransformByNOMat(const GmIso4& t)
{
    auto* mesh = dynamic_cast<GmSurfMesh*>(shape_.get());
    if (mesh == nullptr) {
        return;
    }
    mesh->TransformByNOMat(t);
    ComputeBoundingBox();
}
