/*
 * Holds the registered mutators listed here to two shared contracts: a result depends on the
 * inputs alone, and a candidate stays well formed and leaves the past untouched. The mutators are
 * built from their default settings plus a few changes, then called over a range of iteration
 * indexes on one base drive. The first test calls them directly, the second through a pipeline of
 * one pass. Results are compared as candidates taken from the mutation together with its base.
 */
#include "search/mutation/CompositeInputMutator.h"
#include "search/mutators/MutatorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quenwick {
namespace mutator_determinism_test {

using namespace quenwick::test;

struct Configured {
    std::string id;
    SettingsMap changes;
};

// A new mutator is covered here only after it is added to this list. The extra settings bring in
// more channels, and a minimum of one steering insertion keeps an iteration from inserting
// nothing.
const std::vector<Configured> kEveryMutator = {
    {"random-steering", {}},
    {"existing-event-perturbation", {}},
    {"smooth-steering", {}},
    {"input-insertion", {{"steerMinCount", "1"}, {"accelerateEnabled", "true"}, {"brakeEnabled", "true"}}},
    {"input-deletion", {{"accelerateEnabled", "true"}, {"brakeEnabled", "true"}}},
};

// The contract of every mutation: the same settings, base, iteration index
// and stream give the same candidate, from any object; another index gives
// another candidate.
TEST(MutatorDeterminism, TheSameWordsGiveTheSameCandidate)
{
    const InputEventList base = RichDrive();
    for (const Configured& configured : kEveryMutator) {
        SCOPED_TRACE(configured.id);
        const auto first = RegisteredMutator(configured.id, configured.changes);
        const auto second = RegisteredMutator(configured.id, configured.changes);
        int differing = 0;
        for (std::uint64_t index = 0; index < 8; ++index) {
            const InputMutation a = first->Mutate(ContextFor(base, index, 10, true));
            const InputMutation again = first->Mutate(ContextFor(base, index, 10, true));
            // By now the first object has served more calls than the second, so equal results show
            // that no state carries over from one call to the next.
            const InputMutation b = second->Mutate(ContextFor(base, index, 10, true));
            EXPECT_EQ(CandidateOf(a, base), CandidateOf(again, base));
            EXPECT_EQ(CandidateOf(a, base), CandidateOf(b, base));
            EXPECT_EQ(a.mutationCount, b.mutationCount);
            const InputMutation next = first->Mutate(ContextFor(base, index + 1, 10, true));
            // Compares neighbouring indexes, 0 with 1 up to 7 with 8, so a mutator that returned
            // the same candidate twice in a row would miss the total of 8.
            differing += CandidateOf(a, base) != CandidateOf(next, base) ? 1 : 0;
        }
        EXPECT_EQ(differing, 8);
    }
}

// As the search uses them: each mutator a pass of a pipeline, whose final
// suffix replacement guards the past (existing-event perturbation alone
// consults only its window).
TEST(MutatorDeterminism, EveryCandidateIsCanonicalAndKeepsThePastBeforeTheBoundary)
{
    const InputEventList base = RichDrive();
    for (const Configured& configured : kEveryMutator) {
        SCOPED_TRACE(configured.id);
        std::vector<std::unique_ptr<InputMutator>> passes;
        passes.push_back(RegisteredMutator(configured.id, configured.changes));
        CompositeInputMutator pipeline(std::move(passes));
        for (std::uint64_t index = 0; index < 20; ++index) {
            // The last argument follows the parity of the index, so both of its values are
            // exercised.
            const InputEventList candidate =
                CandidateOf(pipeline.Mutate(ContextFor(base, index, 3000, index % 2 == 0)), base);
            EXPECT_TRUE(IsNormalizedInputEventList(candidate, 10));
            const auto past = [](const InputEventList& events) {
                InputEventList before;
                for (const InputEvent& event : events) {
                    // Strictly earlier than 3000: an event at the boundary itself may change.
                    if (event.timeMs < 3000) {
                        before.push_back(event);
                    }
                }
                return before;
            };
            EXPECT_EQ(past(candidate), past(base));
        }
    }
}

}  // namespace mutator_determinism_test
}  // namespace quenwick
