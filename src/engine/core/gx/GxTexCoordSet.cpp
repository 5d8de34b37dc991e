/*
 * Stores texture coordinates in one of two arrays chosen by the dimension: whole pairs for two
 * components, a flat run of floats for three or four. Create picks the dimension and empties both
 * arrays, and the other methods branch on it to reach the array in use. Access by index goes
 * through one range check that throws before anything is read or written.
 */
#include "engine/core/gx/GxTexCoordSet.h"

#include <stdexcept>
#include <string>

void GxTexCoordSet::Create(GxTexCoordDimension dimension, u32 count)
{
    dimension_ = dimension;
    // Resize keeps existing elements, so without clearing, old coordinates would survive instead
    // of starting at zero.
    coordinates2_.clear();
    components_.clear();
    Resize(count);
}

u32 GxTexCoordSet::ComponentCount() const
{
    switch (dimension_) {
    case GxTexCoordDimension::Two:
        return 2;
    case GxTexCoordDimension::Three:
        return 3;
    default:
        return 4;
    }
}

u32 GxTexCoordSet::Count() const
{
    if (dimension_ == GxTexCoordDimension::Two) {
        return static_cast<u32>(coordinates2_.size());
    }
    return static_cast<u32>(components_.size() / ComponentCount());
}

const GxTexCoord* GxTexCoordSet::Data2() const
{
    // The explicit empty test matters because data() of an empty vector need not be null.
    return dimension_ == GxTexCoordDimension::Two && !coordinates2_.empty() ? coordinates2_.data() : nullptr;
}

GxTexCoord* GxTexCoordSet::Data2()
{
    return dimension_ == GxTexCoordDimension::Two && !coordinates2_.empty() ? coordinates2_.data() : nullptr;
}

void GxTexCoordSet::CheckIndex(u32 index, const char* operation) const
{
    if (index >= Count()) {
        throw std::out_of_range(std::string("GxTexCoordSet::") + operation + ": index " + std::to_string(index) +
                                " is not below the count " + std::to_string(Count()));
    }
}

GxTexCoord4 GxTexCoordSet::Coordinate4At(u32 index) const
{
    CheckIndex(index, "Coordinate4At");
    if (dimension_ == GxTexCoordDimension::Two) {
        const GxTexCoord& coordinate = coordinates2_[index];
        return {coordinate.u, coordinate.v, 1.0f, 1.0f};
    }
    const u32 components = ComponentCount();
    // The index is widened before multiplying so the offset cannot wrap at 32 bits; index 5 with
    // three components starts at float 15.
    const float* first = components_.data() + static_cast<std::size_t>(index) * components;
    return {first[0], first[1], first[2], components == 4 ? first[3] : 1.0f};
}

void GxTexCoordSet::SetCoordinate(u32 index, const GxTexCoord4& coordinate)
{
    CheckIndex(index, "SetCoordinate");
    if (dimension_ == GxTexCoordDimension::Two) {
        coordinates2_[index] = {coordinate.u, coordinate.v};
        return;
    }
    const u32 components = ComponentCount();
    float* first = components_.data() + static_cast<std::size_t>(index) * components;
    first[0] = coordinate.u;
    first[1] = coordinate.v;
    first[2] = coordinate.w;
    // A three-component set has no fourth slot: writing q there would hit the next coordinate, or
    // run past the end.
    if (components == 4) {
        first[3] = coordinate.q;
    }
}

void GxTexCoordSet::SetCoordinate(u32 index, float u, float v, float w, float q)
{
    SetCoordinate(index, GxTexCoord4{u, v, w, q});
}

void GxTexCoordSet::Resize(u32 count)
{
    if (dimension_ == GxTexCoordDimension::Two) {
        coordinates2_.resize(count);
    } else {
        components_.resize(static_cast<std::size_t>(count) * ComponentCount(), 0.0f);
    }
}

void GxTexCoordSet::Apply2DScaleOffset(float uScale, float vScale, float uOffset, float vOffset)
{
    if (dimension_ != GxTexCoordDimension::Two) {
        return;
    }
    for (GxTexCoord& coordinate : coordinates2_) {
        // Scale comes before offset: u 0.5 with scale 2 and offset 0.25 becomes 1.25.
        coordinate.u = coordinate.u * uScale + uOffset;
        coordinate.v = coordinate.v * vScale + vOffset;
    }
}
