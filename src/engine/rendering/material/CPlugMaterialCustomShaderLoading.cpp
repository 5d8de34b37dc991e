/*
 * Loads a shader from its fid while the parameters of a custom material are in force. The
 * parameters are merged into a local frame, which stays active only for the duration of the load.
 * Without a custom material the load runs with no frame added here.
 */
#include "engine/rendering/material/CPlugMaterialCustom.h"

#include "engine/rendering/shader/CPlugShader.h"
#include "engine/resources/system/CSystemFid.h"
#include "engine/resources/system/CSystemFidParameters.h"

#include <optional>

CMwNodRef<CPlugShader> CPlugMaterialCustom::ShaderLoadFromFidParam(CSystemFid* shaderFid,
                                                                   CPlugMaterialCustom* customMaterial)
{
    // Declared before the scope, so it is destroyed after it and outlives the scope's use of it.
    CSystemFidParameters frame;
    // Pops the frame on every way out, exceptions included.
    std::optional<CSystemFidParameters::Scope> scope;
    if (customMaterial != nullptr) {
        customMaterial->UpdateFidParameters();
        // The model's parameters first, so the custom material's own win.
        if (const CSystemFidParameters* associated = customMaterial->AssociatedMaterialParameters()) {
            frame.MergeForFid(*associated, shaderFid);
        }
        frame.MergeForFid(customMaterial->FidParameters(), shaderFid);
        scope.emplace(frame, true);
    }
    CMwNodRef<CMwNod> node;
    if (shaderFid != nullptr) {
        shaderFid->LoadNode(node);
    }
    // A null fid, or a node that is not a shader, ends as an empty reference.
    return CMwNodRef<CPlugShader>(dynamic_cast<CPlugShader*>(node.Get()));
}
