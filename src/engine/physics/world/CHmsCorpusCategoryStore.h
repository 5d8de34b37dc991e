#pragma once

#include "engine/core/Types.h"
#include "engine/physics/world/EHmsCorpusCat.h"

#include <array>
#include <optional>
#include <vector>

class CHmsCorpus;

// Every corpus of a zone, once, in five lists by category. The lists keep the
// order one array cut at the category boundaries would have: a corpus changes
// category one boundary at a time, leaving and entering at the ends that face
// each other.
class CHmsCorpusCategoryStore {
public:
    struct Membership {
        EHmsCorpusCat category = EHmsCorpusCat_Static;
        u32 index = 0;

        friend bool operator==(const Membership&, const Membership&) = default;
    };

    // Enters at the Background end and moves down to the category.
    Membership Add(CHmsCorpus* corpus, EHmsCorpusCat category);
    // A membership or category outside the store is returned unchanged.
    Membership ChangeCategory(Membership membership, EHmsCorpusCat newCategory);
    // Categories 0 to 4, each list from the front: the first match.
    std::optional<Membership> Find(const CHmsCorpus* corpus) const;
    // False when the corpus is not in the store.
    bool Remove(CHmsCorpus* corpus);
    // The last corpus of the first non-empty list.
    CHmsCorpus* FirstOrNull() const;
    void Clear();

    const std::vector<CHmsCorpus*>& Category(EHmsCorpusCat category) const { return lists_[category]; }

private:
    std::array<std::vector<CHmsCorpus*>, EHmsCorpusCat_Count> lists_;
};
