#pragma once

#include "engine/core/Types.h"
#include "engine/resources/material/MaterialSurfaceDefinition.h"

// The one way readers build a defined surface from a material flags word.
class MaterialSurfaceDefinitionFormatAccess {
public:
    // The low byte is the id; files are trusted to keep it in range.
    static MaterialSurfaceDefinition FromMaterialFlags(u32 flags)
    {
        return MaterialSurfaceDefinition(static_cast<EPlugSurfaceMaterialId>(flags & 0xFFu));
    }
};
