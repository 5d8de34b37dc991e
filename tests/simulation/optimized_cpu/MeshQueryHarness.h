#pragma once

#include "engine/physics/PhysicsExpectations.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"
#include "support/physics/CollisionList.h"

#include <gtest/gtest.h>

// One mesh query's answer, contacts and the status flags it left, so an
// optimized query can be held against the reference field by field.
namespace optimized_cpu_test {

inline void ExpectSameContacts(const physics_support::CollisionList& actual,
                               const physics_support::CollisionList& expected)
{
    ASSERT_EQ(actual.GetCurrentCount(), expected.GetCurrentCount());
    for (u32 i = 0; i < actual.GetCurrentCount(); ++i) {
        SCOPED_TRACE(i);
        physics_test::ExpectSameContact(actual[i], expected[i]);
    }
}

struct QueryOutcome {
    int result = 0;
    unsigned flags = 0;
    physics_support::CollisionList contacts;
};

template <typename Query>
QueryOutcome RunQuery(unsigned mxcsr, Query query)
{
    QueryOutcome outcome;
    outcome.flags = FlagsLeftBy(mxcsr, [&] { outcome.result = query(outcome.contacts); });
    return outcome;
}

}  // namespace optimized_cpu_test
