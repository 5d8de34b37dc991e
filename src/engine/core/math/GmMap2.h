#pragma once

#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32.h"
#include "engine/core/math/GmNat2.h"
#include "engine/core/math/GmVec2.h"

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

// A regular grid of values over the plane, row-major, with one value for
// every point outside it.
template <typename T>
class GmMap2 {
public:
    // All cells take the outside value. False (and an empty grid) when the
    // cells cannot be allocated.
    bool Init(const GmVec2& cellSize, const GmVec2& origin, const GmNat2& dimensions, T outsideValue)
    {
        cellSize_ = cellSize;
        origin_ = origin;
        outside_ = outsideValue;
        dimensions_ = {};
        cells_.clear();
        const std::size_t count = static_cast<std::size_t>(dimensions.x) * static_cast<std::size_t>(dimensions.y);
        try {
            cells_.assign(count, outsideValue);
        } catch (const std::bad_alloc&) {
            cells_.clear();
            return false;
        } catch (const std::length_error&) {
            cells_.clear();
            return false;
        }
        dimensions_ = dimensions;
        return true;
    }

    // Writes only inside the grid.
    void SetValue(u32 cellX, u32 cellY, T value)
    {
        if (cellX < dimensions_.x && cellY < dimensions_.y) {
            cells_[Index(cellX, cellY)] = value;
        }
    }

    // A point's cell: (p - origin) / cellSize per axis, truncated with the
    // engine's modular conversion: a point left of or below the origin wraps
    // to a large index and lands outside, a non-finite offset gives cell 0.
    GmNat2 CellOf(const GmVec2& point) const
    {
        return {Binary32::TruncateToUint32Modulo((point.x - origin_.x) / cellSize_.x),
                Binary32::TruncateToUint32Modulo((point.y - origin_.y) / cellSize_.y)};
    }

    bool IsInside(const GmVec2& point) const
    {
        const GmNat2 cell = CellOf(point);
        return cell.x < dimensions_.x && cell.y < dimensions_.y;
    }

    T GetValue(const GmVec2& point) const
    {
        const GmNat2 cell = CellOf(point);
        if (cell.x < dimensions_.x && cell.y < dimensions_.y) {
            return cells_[Index(cell.x, cell.y)];
        }
        return outside_;
    }

    T OutsideValue() const { return outside_; }
    const GmVec2& CellSize() const { return cellSize_; }
    const GmVec2& Origin() const { return origin_; }
    const GmNat2& Dimensions() const { return dimensions_; }
    const std::vector<T>& Cells() const { return cells_; }

private:
    std::size_t Index(u32 cellX, u32 cellY) const
    {
        return static_cast<std::size_t>(cellY) * dimensions_.x + cellX;
    }

    GmVec2 cellSize_;
    GmVec2 origin_;
    GmNat2 dimensions_;
    T outside_{};
    std::vector<T> cells_;
};
