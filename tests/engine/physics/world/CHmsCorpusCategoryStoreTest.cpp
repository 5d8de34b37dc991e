/*
 * Checks a store that keeps one ordered list of corpora per category and names a place by category
 * and index. A corpus changes category step by step through the neighbouring lists, and each step
 * swaps it to the edge of its list before it crosses over. Moves therefore reorder the corpora
 * left behind, and an index held from before a move may be out of date.
 */
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsCorpusCategoryStore.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace c_hms_corpus_category_store_test {

using Corpora = std::vector<CHmsCorpus*>;
using Membership = CHmsCorpusCategoryStore::Membership;

// The lists hold raw pointers, so the corpora sit in a fixed array whose addresses stay put.
// Declared before the store, they also outlive it.
struct Store {
    std::array<CHmsCorpus, 6> corpora;
    CHmsCorpusCategoryStore store;

    CHmsCorpus* operator[](std::size_t i) { return &corpora[i]; }
    const Corpora& In(EHmsCorpusCat category) const { return store.Category(category); }
};

TEST(CHmsCorpusCategoryStore, AddingKeepsArrivalOrderAndFirstIsTheLastOfTheFirstList)
{
    Store s;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.store.Add(s[i], EHmsCorpusCat_Dynamic), (Membership{EHmsCorpusCat_Dynamic, static_cast<u32>(i)}));
    }
    EXPECT_EQ(s.In(EHmsCorpusCat_Dynamic), (Corpora{s[0], s[1], s[2]}));
    // With the other lists empty, the answer is the last corpus of the dynamic list, not its
    // earliest arrival.
    EXPECT_EQ(s.store.FirstOrNull(), s[2]);
}

TEST(CHmsCorpusCategoryStore, MovingUpLeavesByTheBackAndEntersAtTheFront)
{
    Store s;
    for (std::size_t i = 0; i < 3; ++i) {
        s.store.Add(s[i], EHmsCorpusCat_Dynamic);
    }
    s.store.Add(s[3], EHmsCorpusCat_Dormant);
    // Corpus 1 trades places with the last one, turning 0,1,2 into 0,2,1, then crosses to the
    // front of the dormant list ahead of corpus 3.
    EXPECT_EQ(s.store.ChangeCategory({EHmsCorpusCat_Dynamic, 1}, EHmsCorpusCat_Dormant),
              (Membership{EHmsCorpusCat_Dormant, 0}));
    EXPECT_EQ(s.In(EHmsCorpusCat_Dynamic), (Corpora{s[0], s[2]}));
    EXPECT_EQ(s.In(EHmsCorpusCat_Dormant), (Corpora{s[1], s[3]}));
}

TEST(CHmsCorpusCategoryStore, MovingDownLeavesByTheFrontAndIsAppended)
{
    Store s;
    s.store.Add(s[4], EHmsCorpusCat_Dynamic);
    for (std::size_t i = 0; i < 3; ++i) {
        s.store.Add(s[i], EHmsCorpusCat_Dormant);
    }
    // Corpus 2 trades places with the first one, turning 0,1,2 into 2,1,0, then leaves by the
    // front. That is why 1 now comes before 0.
    EXPECT_EQ(s.store.ChangeCategory({EHmsCorpusCat_Dormant, 2}, EHmsCorpusCat_Dynamic),
              (Membership{EHmsCorpusCat_Dynamic, 1}));
    EXPECT_EQ(s.In(EHmsCorpusCat_Dormant), (Corpora{s[1], s[0]}));
    EXPECT_EQ(s.In(EHmsCorpusCat_Dynamic), (Corpora{s[4], s[2]}));
}

TEST(CHmsCorpusCategoryStore, AddingPassesThroughEveryListOnItsWayDown)
{
    Store s;
    s.store.Add(s[0], EHmsCorpusCat_Background);
    s.store.Add(s[1], EHmsCorpusCat_Background);
    // The new corpus enters behind 0 and 1, swaps with 0 to leave the background list by its
    // front, and goes on through the dormant list. Background is left as 1,0.
    s.store.Add(s[2], EHmsCorpusCat_Dynamic);
    EXPECT_EQ(s.In(EHmsCorpusCat_Background), (Corpora{s[1], s[0]}));
    EXPECT_TRUE(s.In(EHmsCorpusCat_Dormant).empty());
    EXPECT_EQ(s.In(EHmsCorpusCat_Dynamic), (Corpora{s[2]}));
}

TEST(CHmsCorpusCategoryStore, FindAndRemove)
{
    Store s;
    s.store.Add(s[0], EHmsCorpusCat_Static);
    s.store.Add(s[1], EHmsCorpusCat_Static);
    s.store.Add(s[2], EHmsCorpusCat_Dynamic);
    EXPECT_EQ(s.store.Find(s[1]), (Membership{EHmsCorpusCat_Static, 1}));
    EXPECT_FALSE(s.store.Remove(s[5]));
    EXPECT_FALSE(s.store.Find(s[5]).has_value());

    // Removal must leave no trace in the lists after static: the dynamic list still holds just
    // corpus 2 and background is empty.
    EXPECT_TRUE(s.store.Remove(s[0]));
    EXPECT_FALSE(s.store.Find(s[0]).has_value());
    EXPECT_EQ(s.In(EHmsCorpusCat_Static), (Corpora{s[1]}));
    EXPECT_EQ(s.In(EHmsCorpusCat_Dynamic), (Corpora{s[2]}));
    EXPECT_TRUE(s.In(EHmsCorpusCat_Background).empty());

    s.store.Clear();
    EXPECT_EQ(s.store.FirstOrNull(), nullptr);
}

TEST(CHmsCorpusCategoryStore, AMembershipOutsideTheStoreChangesNothing)
{
    Store s;
    s.store.Add(s[0], EHmsCorpusCat_Dynamic);
    // Index 7 does not exist in a list of one, so the membership comes back unchanged and no
    // corpus moves.
    EXPECT_EQ(s.store.ChangeCategory({EHmsCorpusCat_Dynamic, 7}, EHmsCorpusCat_Static),
              (Membership{EHmsCorpusCat_Dynamic, 7}));
    EXPECT_EQ(s.In(EHmsCorpusCat_Dynamic), (Corpora{s[0]}));
}

}  // namespace c_hms_corpus_category_store_test
