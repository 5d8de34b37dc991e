#pragma once

#include "engine/core/Types.h"

// Which object categories a render looks at: the tested categories, and
// among them the ones that must be set.
class SPlugVisibleFilter {
public:
    static constexpr u32 DefaultTestedCategories = 824;

    SPlugVisibleFilter() = default;
    SPlugVisibleFilter(u32 testedCategories, u32 selectedCategories)
        : testedCategories_(testedCategories), selectedCategories_(selectedCategories) {}

    void SetDefaultValues()
    {
        testedCategories_ = DefaultTestedCategories;
        selectedCategories_ = 0;
    }
    void ClearSelection()
    {
        testedCategories_ = 0;
        selectedCategories_ = 0;
    }

    // Selected bits outside the tested mask do not count.
    bool HasEquivalentSelection(const SPlugVisibleFilter& other) const
    {
        return testedCategories_ == other.testedCategories_ &&
               (testedCategories_ & selectedCategories_) == (other.testedCategories_ & other.selectedCategories_);
    }

    u32 TestedCategories() const { return testedCategories_; }
    u32 SelectedCategories() const { return selectedCategories_; }

private:
    u32 testedCategories_ = 0;
    u32 selectedCategories_ = 0;
};
