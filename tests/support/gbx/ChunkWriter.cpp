/*
 * Appends little-endian values to one growing byte vector, with offsets into it serving as
 * bookmarks. BeginChunk remembers where a size word must go and EndChunk patches it, innermost
 * chunk first. Id, IdNumber and IdNone share the version flag, and Id also keeps the table of
 * names, so the bytes an id produces depend on the ids written before it.
 */
#include "support/gbx/ChunkWriter.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace gbxtest {

ChunkWriter& ChunkWriter::U8(u8 value)
{
    bytes_.push_back(value);
    return *this;
}

ChunkWriter& ChunkWriter::U16(u16 value)
{
    bytes_.push_back(static_cast<u8>(value));
    bytes_.push_back(static_cast<u8>(value >> 8));
    return *this;
}

ChunkWriter& ChunkWriter::U32(u32 value)
{
    for (u32 i = 0; i < 4; ++i) {
        bytes_.push_back(static_cast<u8>(value >> (8 * i)));
    }
    return *this;
}

ChunkWriter& ChunkWriter::Real(float value)
{
    return U32(std::bit_cast<u32>(value));
}

ChunkWriter& ChunkWriter::Bytes(const void* data, std::size_t size)
{
    const u8* p = static_cast<const u8*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
}

ChunkWriter& ChunkWriter::MarkFeed(u32 word)
{
    // The current size is the offset, so the mark belongs right after the bytes the reader must
    // have decoded.
    feeds_.push_back(Feed{Size(), word});
    return *this;
}

ChunkWriter& ChunkWriter::String(std::string_view text)
{
    U32(static_cast<u32>(text.size()));
    return Bytes(text.data(), text.size());
}

void ChunkWriter::WriteVersionOnce()
{
    // The flag is set even for version 0, which writes no word.
    if (!idVersionWritten_) {
        if (idVersion_ != 0) {
            U32(idVersion_);
        }
        idVersionWritten_ = true;
    }
}

ChunkWriter& ChunkWriter::Id(std::string_view name, u32 kindBits)
{
    WriteVersionOnce();
    // Only version 3 looks names up. Writing "A" twice with LocalName gives the words 3,
    // 0x40000000, 1 and the letter, then just 0x40000001.
    if (idVersion_ == 3) {
        const auto found = std::find(idTable_.begin(), idTable_.end(), name);
        if (found != idTable_.end()) {
            return U32(kindBits | static_cast<u32>(found - idTable_.begin() + 1));
        }
        idTable_.emplace_back(name);
    }
    U32(kindBits);
    return String(name);
}

ChunkWriter& ChunkWriter::IdNumber(u32 number)
{
    WriteVersionOnce();
    return U32(number);
}

ChunkWriter& ChunkWriter::IdNone()
{
    WriteVersionOnce();
    return U32(0xFFFFFFFFu);
}

ChunkWriter& ChunkWriter::IdWord(u32 word)
{
    return U32(word);
}

ChunkWriter& ChunkWriter::SetIdVersion(u32 version)
{
    idVersion_ = version;
    // A new version restarts the id state: the version word is due again and earlier names are
    // written out in full.
    idVersionWritten_ = false;
    idTable_.clear();
    return *this;
}

ChunkWriter& ChunkWriter::BeginChunk(u32 chunkId, bool skippable)
{
    U32(chunkId);
    if (skippable) {
        U32(SkipMarker);
        openChunks_.push_back(Size());
        U32(0);
    } else {
        // Chunks without a size field are pushed too, so that each EndChunk pops its own
        // BeginChunk.
        openChunks_.push_back(NoSizeField);
    }
    return *this;
}

ChunkWriter& ChunkWriter::EndChunk()
{
    if (openChunks_.empty()) {
        throw std::logic_error("EndChunk without BeginChunk");
    }
    const u32 sizeField = openChunks_.back();
    openChunks_.pop_back();
    if (sizeField != NoSizeField) {
        // The size excludes the size word itself: with the field at offset 8 and 5 data bytes, the
        // end is 17 and 17 - 8 - 4 = 5.
        PatchU32(sizeField, Size() - sizeField - 4);
    }
    return *this;
}

void ChunkWriter::PatchU32(u32 offset, u32 value)
{
    // Subtracting after the first test avoids the overflow that offset + 4 could have.
    if (offset > bytes_.size() || bytes_.size() - offset < 4) {
        throw std::out_of_range("PatchU32 outside the written bytes");
    }
    for (u32 i = 0; i < 4; ++i) {
        bytes_[offset + i] = static_cast<u8>(value >> (8 * i));
    }
}

}  // namespace gbxtest
