/*
 * Moves tangent and binormal lists, taken by value, into the visual in place of the old ones;
 * computing boxes does nothing.
 */
#include "format/static_solid/asset/StaticSolidArchiveVisual.h"

#include <utility>

StaticSolidArchiveVisual::~StaticSolidArchiveVisual() = default;

void StaticSolidArchiveVisual::ComputeBoundingBox(u32, const CPlugVisual*) {}

void StaticSolidArchiveVisual::SetTangentFrames(std::vector<GmVec3> tangentList, std::vector<GmVec3> binormalList)
{
    tangents = std::move(tangentList);
    binormals = std::move(binormalList);
}
