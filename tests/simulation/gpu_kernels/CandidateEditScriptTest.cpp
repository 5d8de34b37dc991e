/*
 * Checks that an event list written as edits against a window of events comes back unchanged, and
 * that the edits are few. CountEdits runs the script writer into a sink that only tallies. The two
 * round-trip helpers instead write into sparse or coalesced storage, describe it in a
 * CandidateInputEncoding and read the list back through VisitCandidateInputs. They return an empty
 * optional when the writer refuses, so a refusal stays distinct from an empty list. Hand-made
 * cases pin exact counts and capacity limits, while RandomLists feeds seeded random pairs to the
 * broad test.
 */
#include "simulation/gpu_kernels/CandidateEditScript.h"

#include "simulation/gpu_kernels/CandidateEncodingFixtures.h"
#include "simulation/search_arithmetic/BoundedEventList.h"
#include "simulation/gpu_kernels/CandidateInputSource.h"
#include "simulation/gpu_kernels/CoalescedEditEncoding.h"
#include "simulation/gpu_kernels/SparseEditEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace candidate_edit_script_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
using namespace candidate_encoding_fixtures;

// Step in milliseconds between generated event times, also handed to NormalizeEvents.
constexpr s32 Tick = 10;
constexpr u32 Accelerate = 1;
constexpr u32 Brake = 3;
constexpr u32 Steer = 4;

CudaSearchInputEvent Steering(s32 timeMs, s32 value)
{
    return {timeMs, Steer, SearchAnalogValueKind, value};
}

CudaSearchInputEvent Pressed(s32 timeMs, u32 action, bool pressed)
{
    return {timeMs, action, SearchSwitchValueKind, pressed ? 1 : 0};
}

// Two sums tie the tally to its inputs: keeps, replaces and deletes make up the window's length,
// and keeps, replaces and inserts make up the list's. The defaulted equality lets a case compare
// all four at once.
struct EditCounts {
    u32 keeps = 0;
    u32 replaces = 0;
    u32 deletes = 0;
    u32 inserts = 0;

    bool operator==(const EditCounts&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints the counts by name when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const EditCounts& counts)
{
    return out << "keep " << counts.keeps << " replace " << counts.replaces << " delete " << counts.deletes
               << " insert " << counts.inserts;
}

// Sink for WriteCandidateEditScript that ignores indices and events. Its callbacks return true
// throughout, as a tally has no capacity to run out of.
struct CountingSink {
    EditCounts counts;

    bool Keep(u32)
    {
        ++counts.keeps;
        return true;
    }
    bool Replace(u32, const CudaSearchInputEvent&)
    {
        ++counts.replaces;
        return true;
    }
    bool Delete(u32)
    {
        ++counts.deletes;
        return true;
    }
    bool Insert(u32, const CudaSearchInputEvent&)
    {
        ++counts.inserts;
        return true;
    }
};

EditCounts CountEdits(const EventList& window, const EventList& list)
{
    CountingSink sink;
    // EXPECT rather than ASSERT, because the fatal form cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(WriteCandidateEditScript(window.data(), static_cast<u32>(window.size()), list.data(),
                                         static_cast<u32>(list.size()), sink));
    return sink.counts;
}

// A sparse row of `capacity` entries, read back as the kernels read a slot.
std::optional<EventList> SparseRoundTrip(const EventList& window, const EventList& list, u32 capacity)
{
    // Both arrays start with a recognisable pattern instead of zeros, so an entry read without
    // having been written is likely to spoil the result.
    std::vector<u32> anchors(capacity, 0x5A5A5A5Au);
    EventList events(capacity, {-7, 7, 7, -7});
    if (!WriteSparseEdits(window.data(), static_cast<u32>(window.size()), list.data(), static_cast<u32>(list.size()),
                          anchors.data(), events.data(), capacity)) {
        return std::nullopt;
    }
    // Kept events are read from the window itself, so the window must stay alive and unchanged
    // while the reader runs.
    CandidateInputEncoding encoding;
    encoding.windowInputs = window.data();
    encoding.windowInputCount = static_cast<u32>(window.size());
    encoding.flags.sparseEvents = true;
    encoding.sparseStorage.countsA = anchors.data();
    encoding.sparseStorage.eventsA = events.data();
    // With a single candidate the two arrays are just the row of slot 0, the slot read below.
    encoding.sparseStorage.candidateCount = 1;
    encoding.sparseStorage.windowCapacity = capacity;
    // The lambda is generic because the reader's type depends on the encoding. ReadAll copies the
    // events out, so the result outlives the local arrays.
    return VisitCandidateInputs(encoding, 0, [](auto reader) { return ReadAll(reader); });
}

// The coalesced edits of one slot among three, read back as the kernels read it.
std::optional<EventList> CoalescedRoundTrip(const EventList& window, const EventList& list, bool narrow,
                                            u32 editCapacity, u32 slot)
{
    // The storage view points into the words this block owns, so the block has to live until the
    // read is done.
    EditStorageBlock block(3, editCapacity, static_cast<u32>(window.size()), narrow);
    if (!WriteCoalescedEdits(window.data(), static_cast<u32>(window.size()), list.data(),
                             static_cast<u32>(list.size()), block.Storage(), slot)) {
        return std::nullopt;
    }
    // This array holds the length of the resulting list per slot, not the number of edits: a
    // window of three with one event deleted stores 2.
    EXPECT_EQ(static_cast<const u32*>(block.Storage().slots[1])[slot], list.size());
    CandidateInputEncoding encoding;
    encoding.windowInputs = window.data();
    encoding.windowInputCount = static_cast<u32>(window.size());
    // The encoding gets no narrow setting here; the width was given only when the block was
    // divided.
    encoding.flags.coalescedEdits = true;
    encoding.editStorage = block.Storage();
    return VisitCandidateInputs(encoding, slot, [](auto reader) { return ReadAll(reader); });
}

// Exact edit scripts for the changes a mutator makes.
TEST(CandidateEditScript, ASmallChangeCostsAFewEdits)
{
    // Twenty steering events at 0, 20, up to 380 ms. The free tick between neighbours lets a case
    // insert or shift an event without two sharing a time.
    EventList longWindow;
    for (s32 k = 0; k < 20; ++k) {
        longWindow.push_back(Steering(k * 2 * Tick, k * 100));
    }
    // Applies the change to a fresh copy, so no case sees another's change.
    const auto with = [&](auto change) {
        EventList list = longWindow;
        change(list);
        return list;
    };
    // The counts in the table below read keep, replace, delete, insert.
    struct Case {
        const char* name;
        EventList window;
        EventList list;
        EditCounts counts;
    };
    const Case cases[] = {
        {"unchanged", longWindow, longWindow, {20, 0, 0, 0}},
        {"one value", longWindow, with([](EventList& l) { l[7].value = -1; }), {19, 1, 0, 0}},
        {"inserted first", longWindow, with([](EventList& l) { l.insert(l.begin(), Pressed(0, Brake, true)); }),
         {20, 0, 0, 1}},
        {"inserted between", longWindow, with([](EventList& l) { l.insert(l.begin() + 5, Steering(9 * Tick, 5)); }),
         {20, 0, 0, 1}},
        {"appended", longWindow, with([](EventList& l) { l.push_back(Pressed(400, Accelerate, true)); }),
         {20, 0, 0, 1}},
        {"deleted", longWindow, with([](EventList& l) { l.erase(l.begin() + 11); }), {19, 0, 1, 0}},
        {"moved within its gap", longWindow, with([](EventList& l) { l[3].timeMs += Tick; }), {19, 1, 0, 0}},
        {"moved past two", longWindow,
         with([](EventList& l) {
             // Event 3 goes from 60 to 110 ms, past those at 80 and 100. It is copied before the
             // erase, which shifts the later events down by one; index 5 then lies just before the
             // event at 120 ms. Since the order changes, the expected cost is a deletion and an
             // insertion, not one replacement.
             const CudaSearchInputEvent moved{l[3].timeMs + 5 * Tick, Steer, SearchAnalogValueKind, l[3].value};
             l.erase(l.begin() + 3);
             l.insert(l.begin() + 5, moved);
         }),
         {19, 0, 1, 1}},
        {"all deleted", longWindow, {}, {0, 0, 20, 0}},
        {"from nothing", {}, longWindow, {0, 0, 0, 20}},
        {"all shifted", longWindow, with([](EventList& l) {
             // Shifted by half the spacing, no event equals one of the window, yet each still has
             // its counterpart in order: twenty replacements rather than twenty deletions and
             // insertions.
             for (CudaSearchInputEvent& e : l) {
                 e.timeMs += Tick;
             }
         }),
         {0, 20, 0, 0}},
        {"same time, another action first", {Steering(0, 1), Pressed(0, Brake, true)},
         {Pressed(0, Accelerate, true), Steering(0, 1), Pressed(0, Brake, true)}, {2, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountEdits(c.window, c.list), c.counts) << c.name;
    }
}

// Random windows and lists derived from them: read back through each
// encoding's reader, every list comes out as it went in.
class RandomLists {
public:
    explicit RandomLists(u32 seed) : engine_(seed) {}

    // Uniform in 0 to bound - 1. The bound must be at least 1, since 0 - 1 wraps round to the
    // largest u32.
    u32 Below(u32 bound) { return std::uniform_int_distribution<u32>(0, bound - 1)(engine_); }

    CudaSearchInputEvent Event(s32 timeMs)
    {
        const u32 actions[] = {Accelerate, 2, Brake, Steer};
        const u32 action = actions[Below(4)];
        // Steer is analog, action 2 is analog about half the time, and the others are switches.
        // The extra draw happens for action 2 alone.
        const bool analog = action == Steer || (action == 2 && Below(2) == 0);
        // The cast comes before the subtraction to keep it signed: draws of 0 to 2000 become -1000
        // to 1000.
        return {timeMs, action, analog ? SearchAnalogValueKind : SearchSwitchValueKind,
                analog ? static_cast<s32>(Below(2001)) - 1000 : static_cast<s32>(Below(2))};
    }

    // Ascending ticks, a few events sharing one now and then. Canonical
    // unless asked; then, as recorded inputs may be, some action repeats at
    // one time and some values lie out of range.
    EventList Window(u32 count, bool canonical)
    {
        EventList window;
        s32 time = 0;
        for (u32 k = 0; k < count; ++k) {
            // Steps of 0, 10 or 20 ms: time never runs backwards, and a step of 0 makes an event
            // share its predecessor's time.
            time += static_cast<s32>(Below(3)) * Tick;
            CudaSearchInputEvent event = Event(time);
            if (!canonical && Below(4) == 0) {
                event.value = event.valueKind == SearchAnalogValueKind ? 70000 : 5;
            }
            window.push_back(event);
            // Repeats the event with its value negated, at the same time and with the same action
            // and kind. A value of 0 gives an exact duplicate. The window can thus grow beyond
            // count.
            if (!canonical && Below(5) == 0) {
                event.value = -event.value;
                window.push_back(event);
            }
        }
        return canonical ? Normalized(window) : window;
    }

    static EventList Normalized(EventList events)
    {
        // The list is a view of the vector's own storage, so normalising works in place and the
        // resize then cuts the vector to the count that is left.
        CandidateEventList list{events.data(), static_cast<u32>(events.size()), static_cast<u32>(events.size())};
        NormalizeEvents(list, Tick);
        events.resize(list.count);
        return events;
    }

    // A few of a mutator's changes, normalised as the mutators leave a list.
    EventList Mutated(const EventList& window, u32 changes)
    {
        EventList list = window;
        for (u32 k = 0; k < changes; ++k) {
            // An empty list can only grow: kind 2 is forced and no index is drawn, which would
            // call Below with 0.
            const u32 kind = list.empty() ? 2 : Below(4);
            const u32 at = list.empty() ? 0 : Below(static_cast<u32>(list.size()));
            if (kind == 0) {
                list[at].value += 1 + static_cast<s32>(Below(50));
            } else if (kind == 1) {
                // Moves by -3 to 3 ticks but not below zero: an event at 10 ms moved by -3 ticks
                // would land at -20 and is put at 0. A move of 0 leaves it as it was, so a change
                // may cost nothing.
                list[at].timeMs = std::max(0, list[at].timeMs + (static_cast<s32>(Below(7)) - 3) * Tick);
            } else if (kind == 2) {
                // Appended whatever its time; ordering is left to the Normalized call after the
                // loop.
                list.push_back(Event(static_cast<s32>(Below(80)) * Tick));
            } else {
                list.erase(list.begin() + at);
            }
        }
        return Normalized(list);
    }

private:
    // Shared by all the draws, so adding or removing one changes every later list of the run.
    std::mt19937 engine_;
};

TEST(CandidateEditScript, EveryListReadsBackThroughEachEncoding)
{
    RandomLists random(20240611);
    for (u32 round = 0; round < 4000; ++round) {
        // Seven shapes in turn: 0 mutates a canonical window and 6 an uncanonical one, 1 starts
        // from an empty window, 2 empties the list, 3 shifts everything by a tick, 4 pairs
        // unrelated lists and 5 changes nothing.
        const u32 shape = round % 7;
        const EventList window = random.Window(shape == 1 ? 0 : random.Below(30), shape != 6);
        EventList list;
        u32 changes = 0;
        switch (shape) {
        case 0:
        case 6:
            changes = 1 + random.Below(4);
            list = random.Mutated(window, changes);
            break;
        case 1:
            list = random.Window(random.Below(12), true);
            break;
        case 2:
            break;
        case 3:
            list = window;
            for (CudaSearchInputEvent& event : list) {
                event.timeMs += Tick;
            }
            break;
        case 4:
            list = random.Window(random.Below(30), true);
            break;
        case 5:
            list = window;
            break;
        }
        const auto windowCount = static_cast<u32>(window.size());
        const auto listCount = static_cast<u32>(list.size());
        SCOPED_TRACE(testing::Message() << "round " << round << " shape " << shape);
        // At worst every window event is deleted and every list event inserted, so the two lengths
        // together always suffice.
        EXPECT_EQ(SparseRoundTrip(window, list, windowCount + listCount), list);
        // Carried events are the list's own, so its length is always room enough.
        EXPECT_EQ(CoalescedRoundTrip(window, list, false, listCount, round % 3), list);
        // The slot cycles by 3 and the shape by 7, so within 21 rounds each shape meets each slot.
        EXPECT_EQ(CoalescedRoundTrip(window, list, true, listCount, round % 3), list);

        const EditCounts counts = CountEdits(window, list);
        // Each window event must be accounted for exactly once, and on the next line each list
        // event likewise.
        EXPECT_EQ(counts.keeps + counts.replaces + counts.deletes, windowCount);
        EXPECT_EQ(counts.keeps + counts.replaces + counts.inserts, listCount);
        // Shape 6 is left out because normalising an uncanonical window can itself cost edits
        // beyond those of the changes.
        if (shape == 0) {
            // A change costs at most three edits: an event moved to a time
            // where its action already has one merges with it, and may
            // reorder the events of that time.
            EXPECT_LE(counts.replaces + counts.deletes + counts.inserts, 3 * changes)
                << testing::PrintToString(window) << "\n" << testing::PrintToString(list) << "\n" << counts;
        }
        if (shape == 5) {
            // With both lengths equal, the sums above then force the other three counts to zero.
            EXPECT_EQ(counts.keeps, windowCount);
        }
    }
}

TEST(CandidateEditScript, ASparseRowTakesEditsUpToItsWidth)
{
    const EventList window{Steering(0, 1), Steering(10, 2), Steering(20, 3)};
    const EventList list{Steering(30, 4)};
    // One replacement and two deletions: a full row has no end word.
    EXPECT_EQ(SparseRoundTrip(window, list, 3), list);
    // The same three edits with one entry too few: the writer must refuse rather than cut the list
    // short.
    EXPECT_EQ(SparseRoundTrip(window, list, 2), std::nullopt);
    // No difference means no entries, so even a row of width 0 can stand for the whole window.
    EXPECT_EQ(SparseRoundTrip(window, window, 0), window);
}

TEST(CandidateEditScript, CoalescedDeletionsTakeNoRoomButEventsDo)
{
    const EventList window{Steering(0, 1), Steering(10, 2), Steering(20, 3)};
    for (const bool narrow : {false, true}) {
        EXPECT_EQ(CoalescedRoundTrip(window, {}, narrow, 0, 1), EventList{}) << narrow;
        // The expected list is in parentheses because the preprocessor would otherwise split the
        // macro's arguments at the comma inside the braces.
        EXPECT_EQ(CoalescedRoundTrip(window, {window[0], window[2]}, narrow, 0, 1), (EventList{window[0], window[2]}))
            << narrow;
        // The new event has to be carried in the storage, and a capacity of 0 has no place for it.
        EXPECT_EQ(CoalescedRoundTrip(window, {Steering(5, 9)}, narrow, 0, 1), std::nullopt) << narrow;
    }
}

// The narrow form's fields are 16 and 8 bits wide.
TEST(CandidateEditScript, TheNarrowFormRefusesAnEventItCannotHold)
{
    const EventList window{Steering(0, 1)};
    // 0x10000 and 0x100 are the smallest values that no longer fit in 16 and 8 bits.
    const EventList wideAction{Steering(0, 1), {10, 0x10000u, SearchSwitchValueKind, 1}};
    const EventList wideKind{Steering(0, 1), {10, Brake, 0x100u, 1}};
    for (const EventList& list : {wideAction, wideKind}) {
        // The wide form takes the same list at the same capacity, which shows that the narrow
        // refusal comes from field width and not from lack of room.
        EXPECT_EQ(CoalescedRoundTrip(window, list, false, 2, 0), list);
        EXPECT_EQ(CoalescedRoundTrip(window, list, true, 2, 0), std::nullopt);
    }
}

}  // namespace candidate_edit_script_test
