#pragma once

#include "engine/resources/material/EPlugSurfaceMaterialId.h"

#include <optional>

class MaterialSurfaceDefinitionFormatAccess;

// The contact material a material file assigns, if it assigns one.
class MaterialSurfaceDefinition {
public:
    MaterialSurfaceDefinition() = default;

    bool IsDefined() const { return materialId_.has_value(); }
    EPlugSurfaceMaterialId MaterialId() const { return materialId_.value_or(EPlugSurfaceMaterialId_Concrete); }

    // Leaves the material's own id alone when none is defined.
    template <typename Material>
    void ApplyTo(Material& material) const
    {
        if (materialId_.has_value()) {
            material.SetSurfaceMaterialId(*materialId_);
        }
    }

    friend bool operator==(const MaterialSurfaceDefinition&, const MaterialSurfaceDefinition&) = default;

private:
    friend class MaterialSurfaceDefinitionFormatAccess;

    explicit MaterialSurfaceDefinition(EPlugSurfaceMaterialId id) : materialId_(id) {}

    std::optional<EPlugSurfaceMaterialId> materialId_;
};
