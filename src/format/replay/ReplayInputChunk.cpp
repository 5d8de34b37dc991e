/*
 * Reads a ghost's recorded inputs in two passes. ReadReplayInputChunk walks the chunk once, notes
 * counts and offsets in the record, keeps the action names and skips the event bytes.
 * BuildReplayInputTimeline later goes back to those offsets in the ghost span, decodes the events
 * and creates the timeline. The second pass therefore needs the same span the offsets were taken
 * from, and it compares the recorded words again before relying on them.
 */
#include "format/replay/ReplayInputChunk.h"

#include "format/archive/LittleEndian.h"
#include "format/replay/ScriptedReplayInputs.h"

#include <algorithm>
#include <new>
#include <optional>

namespace DodoFormat {

namespace replay_input_chunk_detail {

using Error = ReplayFileReadError;

// At 9 bytes an event, this count still comes to 0x90000000 bytes, which fits 32 bits.
constexpr u32 MaxListCount = 0x10000000u;
constexpr u32 MaxActionNames = 256;
// A 4-byte time, a 1-byte index into the action names and a 4-byte data word, without padding.
constexpr u32 EventSize = 9;
constexpr u32 EventDataMask = 0xFFFFFFu;
constexpr u32 MaxRaceTimeMs = 0x7FFFFFFFu;
// Stands for an absent value in the recorded race time, respawn count and stunt score.
constexpr u32 GameNoneValue = 0xFFFFFFFFu;
// Each lookback string takes at least its id word.
constexpr u32 MinLookbackSize = 4;

// Names past the most a timeline takes are read but not kept: the timeline
// refuses them anyway, and a small file could otherwise list millions.
bool ReadNames(ByteCursor& cursor, ReplayLookbackTable& lookback, ReplayGhostInputRecord& record)
{
    try {
        record.actionNames.clear();
        // The count comes from the file, so the reservation is also bounded by what the remaining
        // bytes could hold: a count of 1000000 with 400 bytes left reserves 100 entries.
        record.actionNames.reserve(std::min({record.nameCount, MaxActionNames, cursor.Remaining() / MinLookbackSize}));
        for (u32 i = 0; i < record.nameCount; ++i) {
            ReplayLookbackTable::Entry name;
            if (!lookback.Read(cursor, name)) {
                return false;
            }
            if (i < MaxActionNames) {
                record.actionNames.push_back(name.text);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The order of reads is the layout of the chunk, so no step can move. Each offset is taken just
// before the part it names, and BuildReplayInputTimeline depends on that.
bool ReadRecordedParts(ByteCursor& cursor, bool isCurrentChunk, ReplayLookbackTable& lookback,
                       ReplayGhostInputRecord& record)
{
    if (!cursor.ReadNat32(record.firstHeaderWord) || !cursor.ReadNat32(record.nameCount) ||
        record.nameCount > MaxListCount) {
        return false;
    }
    record.nameTableOffset = cursor.Offset();
    if (!ReadNames(cursor, lookback, record)) {
        return false;
    }
    record.eventHeaderOffset = cursor.Offset();
    if (!cursor.ReadNat32(record.eventCount) || record.eventCount > MaxListCount ||
        !cursor.ReadNat32(record.secondHeaderWord)) {
        return false;
    }
    record.eventsOffset = cursor.Offset();
    // The event bytes are only stepped over here. The parts after them are passed without being
    // kept, except the seed, which is read for the current chunk alone.
    return cursor.SkipElements(record.eventCount, EventSize) && cursor.SkipString() && cursor.Skip(12) &&
           cursor.SkipString() && (!isCurrentChunk || cursor.ReadNat32(record.validationSeed));
}

// The recorded race time: the game's "none" reads as 0; beyond 31 bits it is refused.
bool ConvertRaceTime(const std::optional<u32>& recorded, std::optional<u32>& raceTimeMs)
{
    // Cleared first, so an absent record and a refused one both leave no race time.
    raceTimeMs.reset();
    if (recorded) {
        if (*recorded != GameNoneValue && *recorded > MaxRaceTimeMs) {
            return false;
        }
        raceTimeMs = *recorded == GameNoneValue ? 0 : *recorded;
    }
    return true;
}

// Unlike the race time, a "none" here becomes an absent value and not 0.
std::optional<u32> PresentUnlessNone(const std::optional<u32>& recorded)
{
    return recorded && *recorded != GameNoneValue ? recorded : std::nullopt;
}

// Fails only through the race time; the timeline's Create checks the ranges of the other values.
// Without input, the duration and seed are 0 whatever the record holds.
bool BuildMetadata(const ReplayGhostInputRecord& input, const ReplayGhostMetadataRecord& recorded,
                   ReplayInputMetadata& metadata)
{
    metadata.durationMs = input.hasInput ? input.eventDurationMs : 0;
    metadata.validationSeed = input.hasInput ? input.validationSeed : 0;
    metadata.respawnCount = PresentUnlessNone(recorded.respawnCount);
    metadata.stuntScore = PresentUnlessNone(recorded.stuntScore);
    return ConvertRaceTime(recorded.raceTimeMs, metadata.raceTimeMs);
}

// A recorded word read again where the chunk walk found it.
bool WordsAt(const ByteCursor& span, u32 offset, u32 first, u32 second)
{
    u32 a = 0;
    u32 b = 0;
    return span.PeekNat32At(offset, a) && span.PeekNat32At(offset + 4, b) && a == first && b == second;
}

Error EmptyPuzzleTimeline(const ReplayGhostInputRecord& input, const ReplayGhostMetadataRecord& recorded,
                          ReplayInputTimeline* output)
{
    ReplayInputMetadata metadata;
    if (!BuildMetadata(input, recorded, metadata)) {
        return Error::InvalidInputHeader;
    }
    const auto created = ReplayInputTimeline::Create(metadata, {}, {}, output, ReplayInputProvenance::Unmarked);
    return created == ReplayInputTimelineCreateResult::Success ? Error::Success : Error::InvalidInputTimeline;
}

Error ReadEvents(const ByteCursor& span, const ReplayGhostInputRecord& input,
                 const std::vector<ReplayInputActionKind>& actions, std::vector<ReplayInputEvent>& events)
{
    ByteCursor cursor = span;
    std::span<const u8> table;
    // Comparing the count with the remaining bytes first keeps the product in ReadView from
    // overflowing.
    if (!cursor.Seek(input.eventsOffset) || input.eventCount > cursor.Remaining() / EventSize ||
        !cursor.ReadView(input.eventCount * EventSize, table)) {
        return Error::InvalidInputEvents;
    }
    try {
        events.reserve(input.eventCount);
    } catch (const std::bad_alloc&) {
        return Error::InvalidInputEvents;
    }
    // The table's length is a multiple of 9, so the pointer meets the end exactly.
    for (const u8* event = table.data(); event != table.data() + table.size(); event += EventSize) {
        const u8 index = event[4];
        // The index comes from the file and must name a defined action. With 3 names, 0 to 2 are
        // accepted.
        if (index >= actions.size()) {
            return Error::InvalidInputActions;
        }
        const ReplayInputActionKind action = actions[index];
        // Bytes 5 to 8 are the last of the event, so the 4-byte load stays inside it. The mask
        // drops byte 8.
        const u32 data = LoadLittleEndianU32(event + 5) & EventDataMask;
        events.push_back({LoadLittleEndianU32(event), action, DecodeReplayInputValue(action, data)});
    }
    return Error::Success;
}

}  // namespace replay_input_chunk_detail

bool ReadReplayInputChunk(ByteCursor& chunk, bool isCurrentChunk, ReplayLookbackTable& lookback,
                          ReplayGhostInputRecord& record)
{
    using namespace replay_input_chunk_detail;
    // Works on a copy, so the caller's cursor moves only on success. The record, however, may be
    // partly filled after a failure.
    ByteCursor cursor = chunk;
    if (!cursor.ReadNat32(record.eventDurationMs)) {
        return false;
    }
    record.headerOffset = cursor.Offset();
    // A duration of 0 means that no further parts follow in the chunk. All offsets then point at
    // its end, and the counts keep the values the caller gave them.
    if (record.eventDurationMs == 0) {
        record.nameTableOffset = record.eventHeaderOffset = record.eventsOffset = cursor.Offset();
    } else if (!ReadRecordedParts(cursor, isCurrentChunk, lookback, record)) {
        return false;
    }
    record.chunkEndOffset = cursor.Offset();
    chunk = cursor;
    return true;
}

// The checks run in a fixed order and the first that fails decides the error, so moving one
// changes what is reported for a file with several faults.
ReplayFileReadError BuildReplayInputTimeline(std::span<const u8> ghostSpan, const ReplayGhostInputRecord& input,
                                             const ReplayGhostMetadataRecord& recorded, bool puzzleMap,
                                             ReplayInputTimeline* output)
{
    using namespace replay_input_chunk_detail;
    if (!input.hasInput) {
        return puzzleMap && recorded.valid ? EmptyPuzzleTimeline(input, recorded, output) : Error::MissingInputStream;
    }
    // Must precede the comparison of list sizes below: ReadNames keeps at most 256 names, so a
    // longer list would otherwise be reported as InvalidInputActions.
    if (input.nameCount > MaxActionNames) {
        return Error::TooManyInputActions;
    }
    if (!recorded.valid) {
        return Error::InvalidGhostMetadata;
    }
    const ByteCursor span(ghostSpan.data(), static_cast<u32>(ghostSpan.size()));
    if (!WordsAt(span, input.headerOffset, input.firstHeaderWord, input.nameCount)) {
        return Error::InvalidInputHeader;
    }
    std::vector<ReplayInputActionKind> actions;
    std::vector<ReplayInputEvent> events;
    try {
        actions.reserve(input.actionNames.size());
        for (const std::string_view name : input.actionNames) {
            // Unknown names are kept as Unmapped, because events refer to actions by position and
            // dropping one would shift the rest.
            actions.push_back(ReplayInputActionKindFromName(name));
        }
    } catch (const std::bad_alloc&) {
        return Error::InvalidInputActions;
    }
    if (actions.size() != input.nameCount) {
        return Error::InvalidInputActions;
    }
    if (!WordsAt(span, input.eventHeaderOffset, input.eventCount, input.secondHeaderWord)) {
        return Error::InvalidInputEventHeader;
    }
    const Error eventsRead = ReadEvents(span, input, actions, events);
    if (eventsRead != Error::Success) {
        return eventsRead;
    }
    ReplayInputMetadata metadata;
    if (!BuildMetadata(input, recorded, metadata)) {
        return Error::InvalidInputHeader;
    }
    ReplayInputProvenance provenance = ReplayInputProvenance::Unmarked;
    // Runs before Create, so that the range and order checks there apply to the normalized events.
    if (!NormalizeScriptedReplayInputs(events, metadata.durationMs, provenance)) {
        return Error::InvalidInputTimeline;
    }
    const auto created =
        ReplayInputTimeline::Create(std::move(metadata), std::move(actions), std::move(events), output, provenance);
    return created == ReplayInputTimelineCreateResult::Success ? Error::Success : Error::InvalidInputTimeline;
}

}  // namespace DodoFormat
