/*
 * Adds only a class id to the base render, so that camera renders can be told apart by id.
 */
#pragma once

#include "engine/rendering/bitmap/CPlugBitmapRender.h"

// A render seen through a camera.
class CPlugBitmapRenderCamera : public CPlugBitmapRender {
public:
    static constexpr u32 MwClassId = 0x09089000u;

    CPlugBitmapRenderCamera() = default;
    ~CPlugBitmapRenderCamera() override = default;

    u32 GetMwClassId() const override { return MwClassId; }
    bool MwIsKindOf(u32 classId) const override
    {
        // Passing the query on keeps the base render's id and its ancestors' ids valid here.
        return classId == MwClassId || CPlugBitmapRender::MwIsKindOf(classId);
    }
};
