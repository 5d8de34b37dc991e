#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CPlug.h"
#include "engine/physics/surface/GmSurf.h"

#include <memory>

class GmSurfMesh;

// The geometry node of a collision surface: it owns one shape and keeps the
// shape's local box.
class CPlugSurfaceGeom : public CPlug {
public:
    // Bounds start as no box (centre 0, half extents -1).
    CPlugSurfaceGeom();
    ~CPlugSurfaceGeom() override;

    // Drops the shape and returns to the starting bounds; the id stays.
    virtual void CreateDefaultData();

    const GmSurf* Surface() const { return shape_.get(); }
    GmSurf* Surface() { return shape_.get(); }
    // Takes the shape; a shape recomputes the bounds, none leaves them.
    void SetGmSurf(std::unique_ptr<GmSurf> shape);
    void ComputeBoundingBox();
    const GmBoxAligned& Bounds() const { return bounds_; }

    const CMwId& Id() const { return id_; }
    void SetId(const CMwId& id) { id_ = id; }
    bool HasDefaultData() const { return hasDefaultData_; }
    void SetHasDefaultData(bool value) { hasDefaultData_ = value; }

    // Mesh shapes only: move the vertices and recompute the bounds; any
    // other shape is left as it is.
    void TranslateMeshVerticesAbove(float yThreshold, float yDelta);
    void TransformByNOMat(const GmIso4& t);

private:
    template <typename Change>
    void ChangeMesh(Change change);

    CMwId id_;
    bool hasDefaultData_ = true;
    GmBoxAligned bounds_;
    std::unique_ptr<GmSurf> shape_;
};
