#pragma once

#include "engine/core/math/GmVec3.h"
#include "engine/solid/CPlugPhysicalParameters.h"

class CPlugTree;

// The mass properties of a solid and the tree whose bounding box gives its
// centre of mass and inertia box. The tree is pointed to, not owned.
class CPlugPhysicalObject {
public:
    // Default parameters with the inertia of a unit sphere.
    CPlugPhysicalObject();

    CPlugPhysicalParameters& Parameters() { return parameters_; }
    const CPlugPhysicalParameters& Parameters() const { return parameters_; }
    void Configure(const CPlugPhysicalParameters& parameters) { parameters_ = parameters; }
    void BindBoundsTree(CPlugTree* tree) { boundsTree_ = tree; }
    CPlugTree* BoundsTree() const { return boundsTree_; }
    // The parameters and the bounds-tree pointer.
    void CopyFrom(const CPlugPhysicalObject& source);
    void SetComPos(const GmVec3& localCenterOfMass) { parameters_.localCenterOfMass = localCenterOfMass; }

    // Inverse inertia of a sphere of the stored mass.
    void SetInertiaMatrixSphere(float radius);
    // Inverse inertia of a box of the given mass and half extents.
    void SetInertiaMatrixBox(float mass, const GmVec3& halfExtents);

    // From the bounds tree's box (zero, or a unit sphere, without one).
    void ComputeComPos(int includeChildren);
    void ComputeInertiaMatrix(float mass, int includeChildren);
    void ComputeComPosAndInertiaMatrix(float mass, int includeChildren);
    void SetComPosAndInertiaMatrixFromTreeBoundingBox();

private:
    CPlugPhysicalParameters parameters_;
    CPlugTree* boundsTree_ = nullptr;
};
