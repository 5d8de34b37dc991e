/*
 * Creates the shader node and removes layers by removing all passes.
 */
#include "engine/rendering/shader/CPlugShaderApply.h"

CMwNod* CPlugShaderApply::MwNewCPlugShaderApply()
{
    return new CPlugShaderApply();
}

void CPlugShaderApply::RemoveLayers()
{
    RemovePasses();
}
