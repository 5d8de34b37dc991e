/*
 * Joins a reference-held geometry node with an indexed list of material references, and offers
 * bounds, copying and collision on top. The copies differ in what they share: CopySharingGeometry
 * keeps the same geometry node, while CopyMeshMovedBy and CloneMeshSurface build a new node around
 * a copied mesh. Both collision entry points pass through CollideLocatedPairAndStamp and differ
 * only in the shape test they hand it.
 */
#include "engine/physics/surface/CPlugSurface.h"

#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "engine/physics/surface/SurfacePairCollision.h"
#include "engine/rendering/material/CPlugMaterial.h"

#include <memory>
#include <new>
#include <stdexcept>

CPlugSurface::CPlugSurface() = default;

CPlugSurface::~CPlugSurface() = default;

void CPlugSurface::SetGeometry(CPlugSurfaceGeom* geometry)
{
    geom_.MwSetNod(geometry);
}

// The index is not checked here, so it must be below the material count; SetMaterialAt does check.
CPlugMaterial* CPlugSurface::MaterialAt(u32 localIndex) const
{
    return materials_[localIndex].Get();
}

// Null can mean no materials, several, or a single slot that is empty.
CPlugMaterial* CPlugSurface::SingleMaterial() const
{
    return materials_.size() == 1 ? materials_.front().Get() : nullptr;
}

int CPlugSurface::SetMaterialCount(u32 count)
{
    // Clearing before the resize empties every slot even when the count is unchanged, so old
    // materials do not survive. On failure the list is left empty and 0 is returned.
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

void CPlugSurface::AttachSingleMaterial(CPlugMaterial* material)
{
    materials_.assign(1, CMwNodRef<CPlugMaterial>(material));
}

void CPlugSurface::ClearMaterials()
{
    materials_.clear();
}

GmBoxAligned CPlugSurface::GeomBox() const
{
    if (!geom_) {
        GmBoxAligned none;
        none.SetInvalidForPlugTree();
        return none;
    }
    return geom_->Bounds();
}

int CPlugSurface::AllowsStaticCollisionRecordAppend() const
{
    // Only a negative x extent refuses; a flat box with x extent 0 is still accepted.
    return GeomBox().halfExtents.x < 0.0f ? 0 : 1;
}

void CPlugSurface::TranslateMeshVerticesAbove(float yThreshold, float yDelta)
{
    if (geom_) {
        geom_->TranslateMeshVerticesAbove(yThreshold, yDelta);
    }
}

const GmBoxAligned* CPlugSurface::GeometryBounds(bool recompute)
{
    if (!geom_) {
        return nullptr;
    }
    // Recomputing needs a shape; a node without one returns the bounds it already has.
    if (recompute && geom_->Surface() != nullptr) {
        geom_->ComputeBoundingBox();
    }
    return &geom_->Bounds();
}

CMwNodRef<CPlugTreeSurface> CPlugSurface::CopySharingGeometry(const MaterialCopy& copy) const
{
    CMwNodRef<CPlugSurface> clone = MakeMwNod<CPlugSurface>();
    // Both surfaces now refer to one node, so moving mesh vertices through either changes the
    // other as well.
    clone->SetGeometry(GeometryNode());
    if (clone->SetMaterialCount(MaterialCount()) == 0) {
        return {};
    }
    for (u32 i = 0; i < MaterialCount(); ++i) {
        // A null result from the callback leaves slot i empty, and later materials keep their
        // indices.
        if (const CMwNodRef<CPlugMaterial> material = copy(MaterialAt(i))) {
            clone->SetMaterialAt(i, material.Get());
        }
    }
    return clone;
}

CMwNodRef<CPlugTreeSurface> CPlugSurface::CopyMeshMovedBy(const GmIso4& iso) const
{
    // The cast also accepts types derived from GmSurfMesh, but the copy made below is a plain
    // GmSurfMesh.
    const auto* mesh = dynamic_cast<const GmSurfMesh*>(Geometry());
    if (mesh == nullptr) {
        return {};
    }
    CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
    CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
    if (const CPlugSurfaceGeom* from = GeometryNode()) {
        geometry->SetId(from->Id());
        geometry->SetHasDefaultData(from->HasDefaultData());
    }
    geometry->SetGmSurf(std::make_unique<GmSurfMesh>(*mesh));
    // The transform needs the shape to be in place already, and it acts on the copy, leaving this
    // surface's mesh where it was.
    geometry->TransformByNOMat(iso);
    surface->SetGeometry(geometry.Get());
    // If the slots cannot be allocated, the moved surface is still returned, with no materials;
    // CopySharingGeometry returns an empty reference in that case.
    if (surface->SetMaterialCount(MaterialCount()) != 0) {
        for (u32 i = 0; i < MaterialCount(); ++i) {
            surface->SetMaterialAt(i, MaterialAt(i));
        }
    }
    return surface;
}

CMwNodRef<CPlugSurface> CPlugSurface::CloneMeshSurface() const
{
    const GmSurf* shape = Geometry();
    if (!GmSurf::IsExactly<GmSurfMesh>(shape)) {
        return {};
    }
    try {
        CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
        geometry->SetId(geom_->Id());
        geometry->SetHasDefaultData(geom_->HasDefaultData());
        geometry->SetGmSurf(std::make_unique<GmSurfMesh>(static_cast<const GmSurfMesh&>(*shape)));
        CMwNodRef<CPlugSurface> clone = MakeMwNod<CPlugSurface>();
        clone->SetGeometry(geometry.Get());
        // Copies the references, so both surfaces share the material nodes although their meshes
        // are separate.
        clone->materials_ = materials_;
        return clone;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

int CPlugSurface::ComputeCollision(const SPlugSurfaceLocatedPair& pair, CGmCollisionBuffer& buffer)
{
    return CollideLocatedPairAndStamp(pair, buffer, [&buffer](const LocatedGmSurf& a, const LocatedGmSurf& b) {
        return GmSurf::ComputeCollision(a, b, buffer);
    });
}

int CPlugSurface::ComputeCollisionOptimizedCpu(const SPlugSurfaceLocatedPair& pair, CGmCollisionBuffer& buffer)
{
    // Same wrapper as ComputeCollision, but sphere-mesh and ellipsoid-mesh queries are supplied as
    // callbacks. Each takes the round shape first and the mesh second, and writes to the caller's
    // buffer.
    return CollideLocatedPairAndStamp(pair, buffer, [&buffer](const LocatedGmSurf& a, const LocatedGmSurf& b) {
        return CollideWithMeshQueries(
            a, b, buffer,
            [&buffer](const LocatedGmSurf& sphere, const LocatedGmSurf& mesh) {
                return GmCollision_Sphere_Mesh_OptimizedCpu(sphere, mesh, buffer);
            },
            [&buffer](const LocatedGmSurf& ellipsoid, const LocatedGmSurf& mesh) {
                return GmCollision_Ellipsoid_Mesh_OptimizedCpu(ellipsoid, mesh, buffer);
            });
    });
}
