/*
 * Builds exact quarter turns about Y and turns existing matrices about Y or Z by mixing rows, so
 * the new turn applies last.
 */
#include "engine/core/math/GmMat3.h"

#include "engine/core/binary32/ElementaryFunctions.h"

void GmMat3::SetRotateQuarterY(u32 quarterTurns)
{
    static constexpr float cosines[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    const float c = cosines[quarterTurns & 3u];
    // Sine is cosine three quarters on: one turn gives c = 0, s = 1, taking +Z to +X.
    const float s = cosines[(quarterTurns + 3u) & 3u];
    basisX = {c, 0.0f, -s};
    basisY = {0.0f, 1.0f, 0.0f};
    basisZ = {s, 0.0f, c};
}

void GmMat3::RotateY(float angle)
{
    RotateY(angle, [](float value) { return CIsin(value); }, [](float value) { return CIcos(value); });
}

void GmMat3::RotateZ(float angle)
{
    const float s = CIsin(angle);
    const float c = CIcos(angle);
    // Both new rows need both old ones.
    const GmVec3 rowX = Row(GmAxis::X);
    const GmVec3 rowY = Row(GmAxis::Y);
    SetRow(GmAxis::X, GmMath::Subtract(GmMath::Scale(rowX, c), GmMath::Scale(rowY, s)));
    SetRow(GmAxis::Y, GmMath::Add(GmMath::Scale(rowX, s), GmMath::Scale(rowY, c)));
}
