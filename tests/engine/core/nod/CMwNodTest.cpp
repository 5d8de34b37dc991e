/*
 * Follows reference-counted nodes through creation, copying, moving, relinking and destruction. A
 * traced node writes to a shared log, so the tests can check both that a node died and in what
 * order the notices arrived. The handle owns one count, and the node is deleted when the last
 * handle lets go.
 */
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace c_mw_nod_test {

// Records its own destruction and the deaths it is told about.
class TracedNod : public CPlug {
public:
    TracedNod(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~TracedNod() override { log_.push_back("delete " + name_); }
    void MwIsKilled(CMwNod*) override { log_.push_back(name_ + " told"); }

private:
    // Held by reference and written to from the destructor, so the log must be declared before the
    // nodes that use it.
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(CMwNodRef, MakeMwNodHoldsTheFirstReference)
{
    std::vector<std::string> log;
    {
        CMwNodRef<TracedNod> ref = MakeMwNod<TracedNod>(log, "a");
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->RefCount(), 1u);
    }
    EXPECT_EQ(log, std::vector<std::string>{"delete a"});
}

TEST(CMwNodRef, CopyMoveAndResetKeepTheCountBalanced)
{
    std::vector<std::string> log;
    CMwNodRef<TracedNod> first = MakeMwNod<TracedNod>(log, "a");
    TracedNod* node = first.Get();

    CMwNodRef<TracedNod> copy = first;
    EXPECT_EQ(node->RefCount(), 2u);

    // The move also converts to the base type and hands over the existing count, so it stays at 2
    // and the source ends up empty.
    CMwNodRef<CMwNod> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(node->RefCount(), 2u);

    moved.MwSetNod(node);  // already held: no change
    EXPECT_EQ(node->RefCount(), 2u);

    moved.MwSetNod(nullptr);
    EXPECT_EQ(node->RefCount(), 1u);
    EXPECT_TRUE(log.empty());

    first = CMwNodRef<TracedNod>();
    EXPECT_EQ(log, std::vector<std::string>{"delete a"});
}

TEST(CMwNodRef, SetTakesTheNewNodeBeforeReleasingTheOld)
{
    // The old node owns the only other reference to the new one: releasing
    // the old node first would destroy the node being linked.
    struct Owner : CMwNod {
        CMwNodRef<CMwNod> child;
    };
    CMwNodRef<CMwNod> link = MakeMwNod<Owner>();
    Owner* owner = static_cast<Owner*>(link.Get());
    owner->child = MakeMwNod<CMwNod>();
    CMwNod* child = owner->child.Get();

    link.MwSetNod(child);
    ASSERT_EQ(link.Get(), child);
    // The old owner died with its own reference to the child, leaving just the one in link.
    EXPECT_EQ(child->RefCount(), 1u);
}

TEST(CMwNod, ReleaseAtZeroDoesNothingAndDependantsHearOfTheDeath)
{
    std::vector<std::string> log;
    // Lives on the stack, so a release at count 0 must not delete it.
    TracedNod watcher(log, "watcher");
    watcher.MwRelease();  // count already 0: nothing
    EXPECT_TRUE(log.empty());

    CMwNodRef<TracedNod> watched = MakeMwNod<TracedNod>(log, "watched");
    watched->AddDependant(&watcher);
    watched.Clear();
    // The traced destructor logs before the dependants are told, so a notified watcher can no
    // longer treat the node as a TracedNod.
    EXPECT_EQ(log, (std::vector<std::string>{"delete watched", "watcher told"}));
}

}  // namespace c_mw_nod_test
