/*
 * Checks that a zone's PrepareCollisions leaves the same state as running both preparation steps
 * on each group by hand. Two Worlds are built from one list of BodySpecs; PrepareEveryGroup drives
 * the first and the zone itself drives the second. Read flattens a world into lists of body
 * indices and values, which ExpectSamePreparation compares. This happens for two ticks on the same
 * pair of worlds, since the second tick runs over what the first left behind.
 */
#include "engine/physics/collision/CHmsCollisionManager.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace collision_zone_preparation_test {

using SGroup = CHmsCollisionManager::SGroup;

struct BodySpec {
    u32 group;
    // None: a corpus without dynamics.
    std::optional<float> speed;
    bool collisionStatic = false;
};

// The corpus is linked by address to the item and the dyna of this same object, so a body must
// stay where it was built.
struct GroupedBody {
    CHmsDyna dyna;
    CHmsItem item;
    CHmsCorpus corpus;

    explicit GroupedBody(const BodySpec& spec)
    {
        CHmsItem::Properties properties;
        properties.collisionGroup = static_cast<CHmsItem::ECollisionGroup>(spec.group);
        properties.collisionStatic = spec.collisionStatic;
        item.SetProperties(properties);
        corpus.SetItem(&item);
        // Without a speed the dyna is never linked to the corpus, so the speeds the test sets on
        // it later have no corpus to act on.
        if (spec.speed) {
            corpus.SetDynamics(&dyna);
            // The fixed 0.5 on y keeps the velocity from being the zero vector: a spec of 0.0
            // gives (0, 0.5, 0).
            dyna.SetLinearSpeed({*spec.speed, 0.5f, 0.0f});
        }
    }
};

// A zone holding its own bodies, built from the specs in order.
struct World {
    CHmsCollisionManager::SZone zone;
    std::vector<std::unique_ptr<GroupedBody>> bodies;

    explicit World(const std::vector<BodySpec>& specs)
    {
        for (const BodySpec& spec : specs) {
            // Held by pointer so that growth of the vector moves no body; the zone is given the
            // corpus's address on the next line.
            bodies.push_back(std::make_unique<GroupedBody>(spec));
            zone.AddCorpus(&bodies.back()->corpus);
        }
    }
    u32 IndexOf(const CHmsCorpus* corpus) const
    {
        for (u32 i = 0; i < bodies.size(); ++i) {
            if (&bodies[i]->corpus == corpus) {
                return i;
            }
        }
        // Larger than any real index, so a corpus from elsewhere cannot pass for one of this
        // world's bodies.
        return ~0u;
    }
};

// Every moving corpus's noted speed and every pair's setting, group against
// group, as body indices so that two worlds compare.
struct Prepared {
    // Two entries per corpus: its body index, then the bits of its squared speed.
    std::vector<std::uint32_t> speeds;
    // Two entries per pair: the coded body indices, then 1 if the pair is enabled or 0 if not.
    std::vector<int> pairs;
};

Prepared Read(const World& world)
{
    Prepared prepared;
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        const SGroup& group = *world.zone.GroupAtOrNull(g);
        for (u32 i = 0; i < group.NonStaticCorpusCount(); ++i) {
            prepared.speeds.push_back(world.IndexOf(group.NonStaticCorpusAt(i)));
            // Compared as bits because a NaN never equals itself as a float, which would fail the
            // NaN case even when both worlds agree.
            prepared.speeds.push_back(std::bit_cast<std::uint32_t>(group.MovingCorpusAt(i).linearSpeedSquared));
        }
        for (u32 t = 0; t < CHmsCollisionManager_GroupCount; ++t) {
            const SGroup& target = *world.zone.GroupAtOrNull(t);
            const auto* entry = group.FindAgainstGroupTargeting(&target);
            if (entry == nullptr) {
                continue;
            }
            for (u32 i = 0; i < group.NonStaticCorpusCount(); ++i) {
                for (u32 j = 0; j < target.NonStaticCorpusCount(); ++j) {
                    // Packs both indices into one number: body 3 against body 1 gives 3 * 64 + 1 =
                    // 193. Codes stay distinct while a world has at most 64 bodies.
                    prepared.pairs.push_back(static_cast<int>(world.IndexOf(group.NonStaticCorpusAt(i)) * 64u
                                                              + world.IndexOf(target.NonStaticCorpusAt(j))));
                    prepared.pairs.push_back(
                        entry->Schedule().IsEnabled(group.NonStaticCorpusAt(i), target.NonStaticCorpusAt(j)) ? 1 : 0);
                }
            }
        }
    }
    return prepared;
}

// Every group's two steps, whether it has work or not: what the zone's
// preparation skips must change nothing.
void PrepareEveryGroup(World& world)
{
    // Two separate loops, so that when a pair across two groups is set, both sides already have
    // this tick's infos.
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        world.zone.GroupAtOrNull(g)->ComputeNonStaticCorpusInfos();
    }
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        world.zone.GroupAtOrNull(g)->ComputeIsToPerformCollisions();
    }
}

void ExpectSamePreparation(const World& everyGroup, const World& prepared)
{
    const Prepared expected = Read(everyGroup);
    const Prepared actual = Read(prepared);
    EXPECT_EQ(expected.speeds, actual.speeds);
    EXPECT_EQ(expected.pairs, actual.pairs);
}

struct Case {
    const char* name;
    std::vector<BodySpec> bodies;
};

TEST(CollisionZonePreparation, SkippingGroupsWithoutWorkNotesTheSpeedsAndSetsThePairsOfEveryGroup)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case needs at least one body, because the second tick calls front().
    const Case cases[] = {
        {"one car", {{3, 20.0f}}},
        {"bodies in one group", {{3, 10.0f}, {3, 0.0f}, {3, 10.0f}}},
        {"bodies across groups", {{1, 1.0f}, {3, 1.0f}, {2, 0.0031623f}, {5, 4.0f}, {3, 0.003f}}},
        {"a body in the disabled group", {{3, 2.0f}, {4, 1.0f}}},
        {"no dynamics, a NaN speed, a static corpus", {{3, std::nullopt}, {1, nan}, {3, 5.0f, true}, {2, 1.0f}}},
        {"nothing moving", {{3, std::nullopt, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World everyGroup(c.bodies);
        World prepared(c.bodies);
        PrepareEveryGroup(everyGroup);
        prepared.zone.PrepareCollisions();
        ExpectSamePreparation(everyGroup, prepared);
        // A second tick at other speeds starts from the first one's settings.
        for (World* world : {&everyGroup, &prepared}) {
            for (const std::unique_ptr<GroupedBody>& body : world->bodies) {
                body->dyna.SetLinearSpeed({0.0f, 3.0f, 0.0f});
            }
        }
        // One body now differs in speed from the rest, which all move at 3; both worlds must get
        // the same change or the comparison means nothing.
        everyGroup.bodies.front()->dyna.SetLinearSpeed({7.0f, 0.0f, 0.0f});
        prepared.bodies.front()->dyna.SetLinearSpeed({7.0f, 0.0f, 0.0f});
        PrepareEveryGroup(everyGroup);
        prepared.zone.PrepareCollisions();
        ExpectSamePreparation(everyGroup, prepared);
    }
}

}  // namespace collision_zone_preparation_test
