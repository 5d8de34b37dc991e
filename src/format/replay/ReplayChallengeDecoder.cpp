/*
 * Decodes the map archive embedded in a replay into the map input and its metadata.
 * DecodeReplayChallenge opens the container and runs one ChallengeBody over the body, whose single
 * cursor goes through vehicle, collectors, parameters, metadata chunks, map header, blocks and
 * tail in that order. The lookback table, the record of visited nodes and the text budget are
 * shared by the whole body, so texts and nodes have to be read in file order, even those whose
 * values are dropped.
 */
#include "format/replay/ReplayChallengeDecoder.h"

#include "format/archive/ByteCursor.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/NodeReference.h"
#include "format/archive/RemapArchiveClassId.h"
#include "format/archive/ids/GameIds.h"
#include "format/replay/ReplayChunkReading.h"
#include "format/replay/ReplayGbxContainer.h"
#include "format/replay/ReplayLookbackTable.h"
#include "format/replay/ReplayReadLimits.h"

#include <new>
#include <optional>
#include <algorithm>
#include <string>
#include <vector>

namespace DodoFormat {

namespace replay_challenge_decoder_detail {

// Counts above these limits are refused before memory is reserved for them.
constexpr u32 MaxCollectors = 4096;
constexpr u32 MaxBlocks = 0x20000;
constexpr u32 MinBlockBytes = 12;
constexpr u32 MaxMapNameLength = 0x200000;
constexpr u32 SkinFlag = 0x8000u;
// All six selection bits set, meaning that the block has no mobil selection.
constexpr u32 NoMobilSelection = 63;
constexpr u32 MaxPlayMode = 5;

// Only the collection of the map's ident is used later: it is copied into each block. The name
// moves to the metadata at the very end of Decode.
struct MapHeader {
    ReplayIdent map;
    std::string name;
    ReplayIdent decoration;
    GmNat3 size;
    u32 blockCount = 0;
};

// Unpacks a block's flag word. For 0x1FC2 the low six bits give 2, bits 6 to 11 give 63 and so no
// selection, 0x1000 chooses Ground, and the clear 0x10000 chooses Primary. Bit 0x8000 is not
// looked at here; ReadBlocks uses it to tell that skin data follows.
BlockPlacementState PlacementFromFlags(u32 flags)
{
    const u32 mobilSelection = (flags & 0xFC0u) >> 6;
    return BlockPlacementState::Create(
        flags & 0x3Fu, mobilSelection == NoMobilSelection ? std::nullopt : std::optional<u32>(mobilSelection),
        (flags & 0x1000u) != 0 ? BlockMobilFamily::Ground : BlockMobilFamily::Air, (flags & 0x2000u) != 0,
        (flags & 0x4000u) != 0,
        (flags & 0x10000u) != 0 ? BlockPlacementSource::Secondary : BlockPlacementSource::Primary);
}

// One map body. Every read goes through the cursor; a failed read ends the decode.
class ChallengeBody {
public:
    // The table is held by reference, so the opened archive must outlive this object.
    ChallengeBody(std::span<const u8> body, const GbxReferenceTable& table)
        : cursor_(body.data(), static_cast<u32>(body.size())), table_(table)
    {
    }

    // Metadata is reset first and filled along the way, so after a false result it can hold part
    // of a map. The map input is handed to Create only once the whole body, tail included, has
    // been accepted.
    bool Decode(CGameCtnReplayMapInput& mapInput, ReplayChallengeMetadata& metadata)
    {
        metadata = ReplayChallengeMetadata{};
        ReplayIdent vehicle;
        // The visit record must be sized to the table's node count before the first ReadNode. The
        // four bytes after the two nodes are passed over unread.
        if (!visits_.Reset(table_.nodeCount) || !ExpectChunk(GameIds::Challenge::VehicleChunk) || !ReadIdent(vehicle) ||
            !ExpectChunk(GameIds::Challenge::NodesChunk) || !ReadCollectors(metadata) || !ReadParameters(metadata) ||
            !cursor_.Skip(4)) {
            return false;
        }
        metadata.vehicle = std::move(vehicle);
        MapHeader header;
        std::vector<CGameCtnReplayMapInputBlock> blocks;
        if (!ReadMetadataChunks(metadata) || !ReadMapHeader(header) || !ReadBlocks(header, blocks) || !ReadTail()) {
            return false;
        }
        if (!CGameCtnReplayMapInput::Create(header.size, CGameCtnReplayMapIdentifier(header.map.collection),
                                            CGameCtnReplayMapIdentifier(header.decoration.id),
                                            CGameCtnReplayMapIdentifier(header.decoration.collection),
                                            CGameCtnReplayMapIdentifier(header.decoration.author), std::move(blocks),
                                            &mapInput)) {
            return false;
        }
        metadata.mapName = std::move(header.name);
        return true;
    }

private:
    bool ReadChunkId(u32& chunkId)
    {
        if (!cursor_.ReadNat32(chunkId)) {
            return false;
        }
        // Ids are brought to their current form, so callers compare with one set of constants
        // whichever form the file uses.
        chunkId = NormalizeReplayChunkId(chunkId);
        return true;
    }

    bool ExpectChunk(u32 expected)
    {
        u32 chunkId = 0;
        return ReadChunkId(chunkId) && chunkId == expected;
    }

    // Every text copied into the results counts against one budget.
    bool Charge(std::size_t textBytes)
    {
        textBytes_ += textBytes;
        return textBytes_ <= ReplayReadLimits::MaxChallengeTextBytes;
    }

    bool ReadText(std::string& text)
    {
        ReplayLookbackTable::Entry entry;
        // The text is charged while it is still a view, so one that exceeds the budget is never
        // copied.
        if (!lookback_.Read(cursor_, entry) || !Charge(entry.text.size())) {
            return false;
        }
        text.assign(entry.text);
        return true;
    }

    // The three texts are stored in this order, and the && chain reads them in it.
    bool ReadIdent(ReplayIdent& ident)
    {
        return ReadText(ident.id) && ReadText(ident.collection) && ReadText(ident.author);
    }

    // A node reference. Only a node met here for the first time is written
    // inline: its class (in current form) is given back, and its contents follow.
    bool ReadNode(std::optional<u32>& inlineClass)
    {
        NodeReference reference;
        if (!ReadNodeReference(cursor_, table_, reference)) {
            return false;
        }
        inlineClass.reset();
        // FirstVisit is asked only about internal references. For any other reference, and for a
        // node met before, inlineClass stays empty and the caller goes on right after the
        // reference.
        if (reference.IsInternal() && visits_.FirstVisit(reference.index)) {
            u32 classId = 0;
            if (!cursor_.ReadNat32(classId)) {
                return false;
            }
            inlineClass = RemapArchiveClassId(classId);
        }
        return true;
    }

    // The offset just past the end marker of inline contents that are not walked.
    std::optional<u32> EndOfContents() const
    {
        // The cursor does not move here; callers seek to the returned offset. The added 4 is the
        // size of the marker word.
        const std::optional<u32> marker = FindReplayEndMarker(cursor_);
        return marker ? std::optional<u32>(*marker + 4) : std::nullopt;
    }

    bool ReadCollectors(ReplayChallengeMetadata& metadata)
    {
        std::optional<u32> inlineClass;
        if (!ReadNode(inlineClass)) {
            return false;
        }
        // Without inline contents there is nothing more to read, and the collector list stays
        // empty.
        if (!inlineClass) {
            return true;
        }
        u32 count = 0;
        if (*inlineClass != GameIds::CollectorList::ClassId || !ExpectChunk(GameIds::CollectorList::ListChunk) ||
            !cursor_.ReadNat32(count) || count > MaxCollectors) {
            return false;
        }
        metadata.collectors.reserve(count);
        for (u32 i = 0; i < count; ++i) {
            ReplayChallengeCollector collector;
            if (!ReadIdent(collector.identifier) || !cursor_.ReadNat32(collector.count)) {
                return false;
            }
            metadata.collectors.push_back(std::move(collector));
        }
        // The list must be the node's only chunk: anything but the end marker after the last
        // collector fails the decode.
        return cursor_.ExpectNat32(GbxChunkMarkers::End);
    }

    // The parameters are not walked: the stunt time limit is the last chunk before their end marker.
    bool ReadParameters(ReplayChallengeMetadata& metadata)
    {
        std::optional<u32> inlineClass;
        if (!ReadNode(inlineClass)) {
            return false;
        }
        if (!inlineClass) {
            return true;
        }
        // The start offset bounds the backward look below, so that no word from before the node's
        // contents is taken for a chunk id.
        const u32 start = cursor_.Offset();
        const std::optional<u32> end = EndOfContents();
        if (*inlineClass != GameIds::ChallengeParameters::ClassId || !end) {
            return false;
        }
        const u32 marker = *end - 4;
        u32 limit = DefaultChallengeStuntsTimeLimitMs;
        u32 word = 0;
        // The longer chunk is tried first: id, limit and one more word before the marker. With the
        // marker at offset 200, its id is at 188 and its limit at 192; the shorter chunk has its
        // id at 192 and its limit at 196. When neither id matches, the default limit stays.
        if (marker - start >= 12 && cursor_.PeekNat32At(marker - 12, word) &&
            NormalizeReplayChunkId(word) == GameIds::ChallengeParameters::TimeLimitAndScoreChunk) {
            cursor_.PeekNat32At(marker - 8, limit);
        } else if (marker - start >= 8 && cursor_.PeekNat32At(marker - 8, word) &&
                   NormalizeReplayChunkId(word) == GameIds::ChallengeParameters::TimeLimitChunk) {
            cursor_.PeekNat32At(marker - 4, limit);
        }
        metadata.stuntsTimeLimitMs = limit;
        return cursor_.Seek(*end);
    }

    bool ReadMetadataChunk(u32 chunkId, ReplayChallengeMetadata& metadata)
    {
        // The copy keeps the chunk's start while cursor_ moves past the whole chunk, so the main
        // walk does not depend on how much of the payload is read.
        ByteCursor payload = cursor_;
        if (!cursor_.Skip(4) || !cursor_.SkipMarkedChunk()) {
            return false;
        }
        u32 payloadSize = 0;
        // Passes the id and the skip marker. These two results need no check, because
        // SkipMarkedChunk has just gone over the same bytes.
        payload.Skip(8);
        payload.ReadNat32(payloadSize);
        if (chunkId == GameIds::Challenge::LapsChunk) {
            u32 isLapRace = 0;
            // The payload must be exactly two words, a flag of 0 or 1 and then the lap count.
            if (payloadSize != 8 || !payload.ReadNat32(isLapRace) || isLapRace > 1 ||
                !payload.ReadNat32(metadata.lapCount)) {
                return false;
            }
            metadata.isLapRace = isLapRace == 1;
        } else if (chunkId == GameIds::Challenge::PlayModeChunk) {
            u32 playMode = 0;
            if (payloadSize != 4 || !payload.ReadNat32(playMode) || playMode > MaxPlayMode) {
                return false;
            }
            metadata.playMode = static_cast<EChallengePlayMode>(playMode);
        }
        // The other chunks that ReadMetadataChunks lets through are skipped without keeping
        // anything.
        return true;
    }

    // Accepts the listed chunks in any order until the blocks chunk; a repeated one overwrites the
    // earlier values. An unlisted id fails, and so does a body that ends first.
    bool ReadMetadataChunks(ReplayChallengeMetadata& metadata)
    {
        while (cursor_.Remaining() >= 4) {
            u32 chunkId = 0;
            cursor_.PeekNat32(chunkId);
            chunkId = NormalizeReplayChunkId(chunkId);
            switch (chunkId) {
            case GameIds::Challenge::BlocksChunk:
                // Consumes the blocks chunk's id, which leaves the cursor at the map ident that
                // ReadMapHeader expects.
                return cursor_.Skip(4);
            case GameIds::Challenge::Chunk(0x14):
            case GameIds::Challenge::Chunk(0x17):
            case GameIds::Challenge::LapsChunk:
            case GameIds::Challenge::Chunk(0x19):
            case GameIds::Challenge::PlayModeChunk:
            case GameIds::Challenge::Chunk(0x29):
                if (!ReadMetadataChunk(chunkId, metadata)) {
                    return false;
                }
                break;
            default:
                return false;
            }
        }
        return false;
    }

    bool ReadMapHeader(MapHeader& header)
    {
        u32 sizeX = 0;
        u32 sizeY = 0;
        u32 sizeZ = 0;
        // Fields are read in file order. The name is a plain string outside the lookback table, so
        // it has its own length limit and is charged separately; the eight bytes after the size
        // are passed over.
        if (!ReadIdent(header.map) || !cursor_.ReadString(header.name, MaxMapNameLength) ||
            !Charge(header.name.size()) || !ReadIdent(header.decoration) || !cursor_.ReadNat32(sizeX) ||
            !cursor_.ReadNat32(sizeY) || !cursor_.ReadNat32(sizeZ) || !cursor_.Skip(8) ||
            !cursor_.ReadNat32(header.blockCount) || header.blockCount > MaxBlocks) {
            return false;
        }
        header.size = GmNat3{sizeX, sizeY, sizeZ};
        return true;
    }

    // A skin's name is not kept; its node contents, when inline, end at the first end marker.
    bool ReadSkin()
    {
        ReplayLookbackTable::Entry name;
        std::optional<u32> inlineClass;
        // The name goes through the same lookback table as the kept texts, but it is not charged
        // because it is never copied.
        if (!lookback_.Read(cursor_, name) || !ReadNode(inlineClass)) {
            return false;
        }
        if (!inlineClass) {
            return true;
        }
        const std::optional<u32> end = EndOfContents();
        return end && cursor_.Seek(*end);
    }

    bool ReadBlocks(const MapHeader& header, std::vector<CGameCtnReplayMapInputBlock>& blocks)
    {
        // No more than the bytes left can hold: a name word and eight bytes each.
        blocks.reserve(std::min<u32>(header.blockCount, cursor_.Remaining() / MinBlockBytes));
        // The loop index becomes the placement id, so ids follow file order from 0.
        for (u32 i = 0; i < header.blockCount; ++i) {
            std::string name;
            u8 direction = 0;
            u8 x = 0;
            u8 y = 0;
            u8 z = 0;
            u32 flags = 0;
            // Each block copies the map's collection without any bytes in the file to pay for it,
            // so that text is charged per block: 1000 blocks with a ten-byte collection add 10000.
            // The check for eight bytes covers the four single bytes and the flag word, which is
            // why the reads below go unchecked.
            if (!ReadText(name) || !Charge(header.map.collection.size()) || cursor_.Remaining() < 8) {
                return false;
            }
            cursor_.ReadNat8(direction);
            cursor_.ReadNat8(x);
            cursor_.ReadNat8(y);
            cursor_.ReadNat8(z);
            cursor_.ReadNat32(flags);
            // Skin data comes directly after the flags and has to be consumed before the next
            // block's name can be read.
            if ((flags & SkinFlag) != 0 && !ReadSkin()) {
                return false;
            }
            // Directions count modulo 4 in the engine's rules; a larger byte never
            // names a fifth direction.
            blocks.emplace_back(CGameCtnReplayBlockPlacementId(i), CGameCtnReplayMapIdentifier(std::move(name)),
                                CGameCtnReplayMapIdentifier(header.map.collection),
                                static_cast<ECardinalDir>(direction & 3u), GmNat3{x, y, z}, PlacementFromFlags(flags));
        }
        return true;
    }

    // The chunks after the blocks are skipped by their own sizes, whatever their ids. The map
    // counts as complete only when the end chunk is reached; its id is just peeked at, and nothing
    // from there on is read.
    bool ReadTail()
    {
        while (cursor_.Remaining() >= 4) {
            u32 chunkId = 0;
            cursor_.PeekNat32(chunkId);
            if (NormalizeReplayChunkId(chunkId) == GameIds::Challenge::EndChunk) {
                return true;
            }
            if (!cursor_.Skip(4) || !cursor_.SkipMarkedChunk()) {
                return false;
            }
        }
        return false;
    }

    ByteCursor cursor_;
    const GbxReferenceTable& table_;
    ReplayLookbackTable lookback_;
    // Tells a node's first occurrence, which carries its contents, from later references to it.
    InternalNodeVisits visits_;
    u64 textBytes_ = 0;
};

}  // namespace replay_challenge_decoder_detail

ReplayFileReadError DecodeReplayChallenge(std::span<const u8> archive, CGameCtnReplayMapInput* mapInput,
                                          ReplayChallengeMetadata* metadata)
{
    using namespace replay_challenge_decoder_detail;
    if (mapInput == nullptr || metadata == nullptr) {
        return ReplayFileReadError::InvalidRequest;
    }
    ReplayGbxArchive opened;
    // A container that does not open gets its own error, apart from the one for a map body that
    // does not decode.
    if (OpenReplayGbx(archive, ReplayGbxKind::Challenge, opened) != ReplayGbxOpenResult::Success) {
        return ReplayFileReadError::InvalidEmbeddedChallenge;
    }
    try {
        ChallengeBody body(opened.body, opened.table);
        return body.Decode(*mapInput, *metadata) ? ReplayFileReadError::Success : ReplayFileReadError::InvalidMap;
    } catch (const std::bad_alloc&) {
        // Running out of memory while decoding is reported like a malformed map instead of being
        // thrown to the caller.
        return ReplayFileReadError::InvalidMap;
    }
}

}  // namespace DodoFormat
