#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"

#include <array>

class CPlugMaterial;

// One default material per surface material id, for surfaces that need a
// material for a bare id. The process holds one library (PlugSurfaceMaterials),
// filled completely when it is created so that any number of threads may
// read it; its materials are shared by every surface that takes them.
class CPlugSurfaceMaterialLibrary {
public:
    CPlugSurfaceMaterialLibrary();
    ~CPlugSurfaceMaterialLibrary();
    CPlugSurfaceMaterialLibrary(const CPlugSurfaceMaterialLibrary&) = delete;
    CPlugSurfaceMaterialLibrary& operator=(const CPlugSurfaceMaterialLibrary&) = delete;

    // Null for an id of EPlugSurfaceMaterialId_Count or more.
    CPlugMaterial* Default(u32 id) const;
    CPlugMaterial* Default(EPlugSurfaceMaterialId id) const { return Default(static_cast<u32>(id)); }

private:
    std::array<CMwNodRef<CPlugMaterial>, EPlugSurfaceMaterialId_Count> materials_;
};

CPlugSurfaceMaterialLibrary& PlugSurfaceMaterials();
