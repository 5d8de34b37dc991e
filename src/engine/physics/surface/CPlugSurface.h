#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"

#include <vector>

class CPlugMaterial;
class GmSurf;

// The collision surface a plug tree node carries: a geometry node and the
// table of materials its local material indices name.
class CPlugSurface : public CPlug {
public:
    CPlugSurface();
    ~CPlugSurface() override;

    CPlugSurfaceGeom* GeometryNode() const { return geom_.Get(); }
    void SetGeometry(CPlugSurfaceGeom* geometry);
    // The geometry node's shape, or null.
    GmSurf* Geometry() const;

    u32 MaterialCount() const { return static_cast<u32>(materials_.size()); }
    // The index must be below MaterialCount.
    CPlugMaterial* MaterialAt(u32 localIndex) const;
    // n empty slots: 1, or 0 with an empty table when they cannot be had.
    int SetMaterialCount(u32 count);
    // 0 for an index outside the table.
    int SetMaterialAt(u32 localIndex, CPlugMaterial* material);
    void ClearMaterials();

private:
    CMwNodRef<CPlugSurfaceGeom> geom_;
    std::vector<CMwNodRef<CPlugMaterial>> materials_;
};
