/*
 * Keeps a stored local box in step with the owned shape: installing a shape or editing a mesh
 * recomputes the box, and readers get the stored value. Mesh edits go through one helper that
 * filters out other shape kinds.
 */
#include "engine/physics/surface/CPlugSurfaceGeom.h"

#include "engine/physics/surface/GmSurfMesh.h"

#include <utility>

CPlugSurfaceGeom::CPlugSurfaceGeom()
{
    bounds_.SetInvalidForPlugTree();
}

CPlugSurfaceGeom::~CPlugSurfaceGeom() = default;

void CPlugSurfaceGeom::CreateDefaultData()
{
    shape_.reset();
    bounds_.SetInvalidForPlugTree();
    hasDefaultData_ = true;
}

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

template <typename Change>
void CPlugSurfaceGeom::ChangeMesh(Change change)
{
    // The exact type test is false for null as well, so the cast below only ever sees a live mesh.
    if (!GmSurf::IsExactly<GmSurfMesh>(shape_.get())) {
        return;
    }
    change(static_cast<GmSurfMesh&>(*shape_));
    ComputeBoundingBox();
}

void CPlugSurfaceGeom::TranslateMeshVerticesAbove(float yThreshold, float yDelta)
{
    ChangeMesh([&](GmSurfMesh& mesh) { mesh.TranslateVerticesAbove(yThreshold, yDelta); });
}

void CPlugSurfaceGeom::TransformByNOMat(const GmIso4& t)
{
    ChangeMesh([&](GmSurfMesh& mesh) { mesh.TransformByNOMat(t); });
}
