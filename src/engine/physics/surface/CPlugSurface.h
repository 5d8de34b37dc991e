#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/tree/CPlugTreeSurface.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"

#include <vector>

class CGmCollisionBuffer;
class CPlugMaterial;
class GmSurf;
class SPlugSurfaceLocatedPair;

// The collision surface a plug tree node carries: a geometry node and the
// table of materials its local material indices name.
class CPlugSurface final : public CPlugTreeSurface {
public:
    CPlugSurface();
    ~CPlugSurface() override;

    // A tree's surface: trees hold it as the CPlugTreeSurface they know.
    static CPlugSurface* Of(CPlugTreeSurface* surface) { return static_cast<CPlugSurface*>(surface); }
    static const CPlugSurface* Of(const CPlugTreeSurface* surface) { return static_cast<const CPlugSurface*>(surface); }

    const GmBoxAligned* GeometryBounds(bool recompute) override;
    CMwNodRef<CPlugTreeSurface> CopySharingGeometry(const MaterialCopy& copy) const override;
    CMwNodRef<CPlugTreeSurface> CopyMeshMovedBy(const GmIso4& iso) const override;

    CPlugSurfaceGeom* GeometryNode() const { return geom_.Get(); }
    void SetGeometry(CPlugSurfaceGeom* geometry);
    // The geometry node's shape, or null.
    GmSurf* Geometry() const { return geom_ ? geom_->Surface() : nullptr; }

    u32 MaterialCount() const { return static_cast<u32>(materials_.size()); }
    // The index must be below MaterialCount.
    CPlugMaterial* MaterialAt(u32 localIndex) const;
    // The material of the only slot, or null for any other table.
    CPlugMaterial* SingleMaterial() const;
    // n empty slots: 1, or 0 with an empty table when they cannot be had.
    int SetMaterialCount(u32 count);
    // 0 for an index outside the table.
    int SetMaterialAt(u32 localIndex, CPlugMaterial* material);
    void AttachSingleMaterial(CPlugMaterial* material);
    void ClearMaterials();
    // The surface material a shape's local index stands for. A file may name
    // a slot that is missing or empty: that contact is concrete.
    // Inline: the detection stamps two per contact.
    EPlugSurfaceMaterialId SurfaceMaterialIdFromLocalIndex(GmLocalMaterialIndex localIndex) const
    {
        const u32 index = localIndex.Index();
        if (index >= materials_.size() || !materials_[index]) {
            return EPlugSurfaceMaterialId_Concrete;
        }
        return materials_[index]->SurfaceMaterialId();
    }

    // The geometry node's bounds; no box without a node.
    GmBoxAligned GeomBox() const;
    // 1 unless the geometry box is empty (x half extent below 0; NaN passes).
    int AllowsStaticCollisionRecordAppend() const;
    int UsesSphereContactBuffer() const
    {
        const GmSurf* shape = Geometry();
        return shape != nullptr && shape->UsesSphereContactBuffer() != 0 ? 1 : 0;
    }
    void TranslateMeshVerticesAbove(float yThreshold, float yDelta);
    // A new surface with its own copy of a mesh shape and the same
    // materials; null when the shape is not a mesh or memory runs out.
    CMwNodRef<CPlugSurface> CloneMeshSurface() const;

    // The contacts of the pair, with the surface materials stamped on the
    // new ones; 1 when there were any.
    static int ComputeCollision(const SPlugSurfaceLocatedPair& pair, CGmCollisionBuffer& buffer);
    // The same through the optimized CPU backend's sphere-mesh query.
    static int ComputeCollisionOptimizedCpu(const SPlugSurfaceLocatedPair& pair, CGmCollisionBuffer& buffer);

private:
    CMwNodRef<CPlugSurfaceGeom> geom_;
    std::vector<CMwNodRef<CPlugMaterial>> materials_;
};
