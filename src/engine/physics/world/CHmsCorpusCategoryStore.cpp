/*
 * Moves corpora between the category lists and reports the position each one ends up at. Add and
 * Remove both work at the Background list and leave the travelling to ChangeCategory, which
 * crosses one boundary per loop turn. A Membership is only a position: changing the store can
 * shift other corpora, so an index kept from earlier must be looked up again with Find.
 */
#include "engine/physics/world/CHmsCorpusCategoryStore.h"

#include <algorithm>
#include <utility>

CHmsCorpusCategoryStore::Membership CHmsCorpusCategoryStore::Add(CHmsCorpus* corpus, EHmsCorpusCat category)
{
    // No search for an existing entry is made, so the caller must not add a corpus twice. With a
    // category out of range the corpus stays in Background.
    std::vector<CHmsCorpus*>& background = lists_[EHmsCorpusCat_Background];
    background.push_back(corpus);
    const Membership entered{EHmsCorpusCat_Background, static_cast<u32>(background.size() - 1)};
    return category == EHmsCorpusCat_Background ? entered : ChangeCategory(entered, category);
}

CHmsCorpusCategoryStore::Membership CHmsCorpusCategoryStore::ChangeCategory(Membership membership,
                                                                            EHmsCorpusCat newCategory)
{
    u32 category = membership.category;
    u32 index = membership.index;
    if (category >= EHmsCorpusCat_Count || newCategory >= EHmsCorpusCat_Count || index >= lists_[category].size()) {
        return membership;
    }
    CHmsCorpus* const corpus = lists_[category][index];
    while (category < newCategory) {
        // Leaves by the back: the last element fills the hole.
        std::vector<CHmsCorpus*>& list = lists_[category];
        // With A, B, C in the list and A leaving, C takes its place and the list becomes C, B. A
        // then enters the next list at index 0, pushing that list's indices up by one.
        if (index + 1 != list.size()) {
            list[index] = list.back();
        }
        list.pop_back();
        ++category;
        std::vector<CHmsCorpus*>& next = lists_[category];
        next.insert(next.begin(), corpus);
        index = 0;
    }
    while (category > newCategory) {
        // Leaves by the front: swapped with the first, which is then erased.
        std::vector<CHmsCorpus*>& list = lists_[category];
        // With A, B, C in the list and C leaving, the swap gives C, B, A and the erase leaves B,
        // A. C is then appended to the list below.
        if (index != 0) {
            std::swap(list[0], list[index]);
        }
        list.erase(list.begin());
        --category;
        std::vector<CHmsCorpus*>& next = lists_[category];
        index = static_cast<u32>(next.size());
        next.push_back(corpus);
    }
    return {static_cast<EHmsCorpusCat>(category), index};
}

std::optional<CHmsCorpusCategoryStore::Membership> CHmsCorpusCategoryStore::Find(const CHmsCorpus* corpus) const
{
    for (u32 category = 0; category < EHmsCorpusCat_Count; ++category) {
        const std::vector<CHmsCorpus*>& list = lists_[category];
        const auto found = std::find(list.begin(), list.end(), corpus);
        if (found != list.end()) {
            return Membership{static_cast<EHmsCorpusCat>(category), static_cast<u32>(found - list.begin())};
        }
    }
    return std::nullopt;
}

bool CHmsCorpusCategoryStore::Remove(CHmsCorpus* corpus)
{
    std::optional<Membership> membership = Find(corpus);
    if (!membership) {
        return false;
    }
    if (membership->category != EHmsCorpusCat_Background) {
        // The returned membership must replace the old one, whose index belongs to another list.
        membership = ChangeCategory(*membership, EHmsCorpusCat_Background);
    }
    std::vector<CHmsCorpus*>& background = lists_[EHmsCorpusCat_Background];
    background[membership->index] = background.back();
    background.pop_back();
    return true;
}

CHmsCorpus* CHmsCorpusCategoryStore::FirstOrNull() const
{
    for (const std::vector<CHmsCorpus*>& list : lists_) {
        if (!list.empty()) {
            return list.back();
        }
    }
    return nullptr;
}

void CHmsCorpusCategoryStore::Clear()
{
    for (std::vector<CHmsCorpus*>& list : lists_) {
        list.clear();
    }
}
