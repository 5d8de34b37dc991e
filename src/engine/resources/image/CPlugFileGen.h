#pragma once

#include "engine/resources/image/CPlugFileImg.h"

#include <optional>

// An image made by the engine rather than read from a file.
class CPlugFileGen : public CPlugFileImg {
public:
    static constexpr u32 CheckerCount = 8;
    static constexpr u32 CheckerSide = 64;
    static constexpr u32 CheckerCellSide = 8;

    CPlugFileGen() = default;
    ~CPlugFileGen() override = default;

    // Fills the image with checker pattern `index` (0 to 7) without mip data
    // and returns 1; any other index leaves the image without pixels (0).
    int GenChecker(u32 index);
    std::optional<u32> CheckerIndex() const { return checkerIndex_; }

    // 0 without a checker index, else the checker regenerated.
    int ReGenerate() override;

private:
    std::optional<u32> checkerIndex_;
};
