#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/image/CPlugFileImg.h"

#include <vector>

namespace render_resource_fixtures {

// An image of the format with every byte set to `fill`.
template <typename Image = CPlugFileImg>
CMwNodRef<Image> MakeImage(u32 width, u32 height, CPlugFileImg::EFormat format, u8 fill = 0x40)
{
    auto image = MakeMwNod<Image>();
    std::vector<u8> pixels(static_cast<std::size_t>(width) * height * CPlugFileImg::BytesPerPixelOf(format), fill);
    image->AssignPixels(width, height, 1, format, std::move(pixels));
    return image;
}

// Restores the process-wide non-power-of-two level when a test ends.
class NonPowOfTwoSupportGuard {
public:
    NonPowOfTwoSupportGuard() : saved_(CPlugFileImg::s_NonPowOfTwoSupport) {}
    ~NonPowOfTwoSupportGuard() { CPlugFileImg::s_NonPowOfTwoSupport = saved_; }
    NonPowOfTwoSupportGuard(const NonPowOfTwoSupportGuard&) = delete;
    NonPowOfTwoSupportGuard& operator=(const NonPowOfTwoSupportGuard&) = delete;

private:
    CPlugFileImg::ENonPowOfTwo saved_;
};

}  // namespace render_resource_fixtures
