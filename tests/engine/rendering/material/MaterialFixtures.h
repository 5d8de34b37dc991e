#pragma once

#include "engine/rendering/material/CPlugMaterial.h"

namespace material_fixtures {

// A material whose model can be set, as a material loader would.
class ModelledMaterial : public CPlugMaterial {
public:
    void SetModelMaterial(CPlugMaterial* model) { materialModel.MwSetNod(model); }
};

}  // namespace material_fixtures
