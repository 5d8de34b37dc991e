#pragma once

#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"

#include <functional>

class CPlugMaterial;

// The collision surface a tree node carries, as far as the tree itself uses
// it: its bounds and the copies that tree copies and optimisation make. The
// physics defines the surface (CPlugSurface), the only implementation.
class CPlugTreeSurface : public CPlug {
public:
    // The material a copy puts where the source has the given one; null leaves the slot empty.
    using MaterialCopy = std::function<CMwNodRef<CPlugMaterial>(CPlugMaterial* material)>;

    // The bounds of the geometry node, recomputed first when asked and the
    // node has a shape; null without a geometry node.
    virtual const GmBoxAligned* GeometryBounds(bool recompute) = 0;
    // A surface on the same geometry node whose materials are copy's answers;
    // null when the material slots cannot be had.
    virtual CMwNodRef<CPlugTreeSurface> CopySharingGeometry(const MaterialCopy& copy) const = 0;
    // A surface with its own copy of the mesh shape moved by iso and the same
    // materials; null when the shape is not a mesh.
    virtual CMwNodRef<CPlugTreeSurface> CopyMeshMovedBy(const GmIso4& iso) const = 0;
};
