#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CPlug.h"
#include "engine/physics/surface/GmSurf.h"

#include <memory>

// The geometry node of a collision surface: it owns one shape and keeps the
// shape's local box.
class CPlugSurfaceGeom : public CPlug {
public:
    // Bounds start as no box (centre 0, half extents -1).
    CPlugSurfaceGeom();
    ~CPlugSurfaceGeom() override;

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

    // Mesh shapes only: moves the vertices and recomputes the bounds.
    void TransformByNOMat(const GmIso4& t);

private:
    CMwId id_;
    bool hasDefaultData_ = true;
    GmBoxAligned bounds_;
    std::unique_ptr<GmSurf> shape_;
};
