/*
 * Base of the renders that a bitmap can hold as its PixelUpdate_Render payload. It supplies common
 * defaults with getters, while subclasses add their own parameters and extend the class queries.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CPlug.h"
#include "engine/rendering/bitmap/SPlugVisibleFilter.h"

// What a render-target texture would show. Plain data here: nothing renders.
class CPlugBitmapRender : public CPlug {
public:
    // Subclasses hide this constant with their own, so they must override GetMwClassId too, or the
    // base id is returned.
    static constexpr u32 MwClassId = 0x09086000u;

    CPlugBitmapRender();
    ~CPlugBitmapRender() override = default;

    virtual void CleanRenderCache();
    virtual u32 GetMwClassId() const;
    // An override has to fall back to its parent's version, or the ids of its ancestors stop
    // matching.
    virtual bool MwIsKindOf(u32 classId) const;

    u32 SampleCount() const { return sampleCount_; }
    bool IsEnabled() const { return enabled_; }
    float RenderDistance() const { return renderDistance_; }
    const SPlugVisibleFilter& PrimaryFilter() const { return primaryFilter_; }
    float PrimaryFilterDepth() const { return primaryFilterDepth_; }
    const SPlugVisibleFilter& SecondaryFilter() const { return secondaryFilter_; }

private:
    u32 sampleCount_ = 1;
    bool enabled_ = false;
    float renderDistance_ = 50.0f;
    SPlugVisibleFilter primaryFilter_;
    float primaryFilterDepth_ = 0.0f;
    SPlugVisibleFilter secondaryFilter_;
};
