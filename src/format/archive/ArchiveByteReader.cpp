#include "format/archive/ArchiveByteReader.h"
#include "format/archive/LittleEndian.h"

#include <bit>
#include <charconv>
#include <new>

namespace DodoFormat {

bool ArchiveByteReader::Reset(const u8* data, u32 size, u32 tableLimit)
{
    offset_ = 0;
    idVersion_ = 0;
    idTableLimit_ = tableLimit;
    idTable_.clear();
    if (data == nullptr && size != 0) {
        data_ = nullptr;
        size_ = 0;
        return false;
    }
    data_ = data;
    size_ = size;
    return true;
}

bool ArchiveByteReader::Seek(u32 offset)
{
    if (offset > size_) {
        return false;
    }
    offset_ = offset;
    return true;
}

bool ArchiveByteReader::ReadNat8(u8& value)
{
    if (Remaining() < 1) {
        return false;
    }
    value = data_[offset_];
    ++offset_;
    return true;
}

bool ArchiveByteReader::ReadNat32(u32& value)
{
    if (Remaining() < 4) {
        return false;
    }
    const u8* p = data_ + offset_;
    value = LoadLittleEndianU32(p);
    offset_ += 4;
    return true;
}

bool ArchiveByteReader::ReadReal(float& value)
{
    u32 bits = 0;
    if (!ReadNat32(bits)) {
        return false;
    }
    value = std::bit_cast<float>(bits);
    return true;
}

bool ArchiveByteReader::Skip(u32 count)
{
    if (Remaining() < count) {
        return false;
    }
    offset_ += count;
    return true;
}

bool ArchiveByteReader::ReadString(std::string& text)
{
    const u32 start = offset_;
    u32 length = 0;
    if (!ReadNat32(length)) {
        return false;
    }
    if (length > MaxStringLength || length > Remaining()) {
        offset_ = start;
        return false;
    }
    try {
        text.assign(reinterpret_cast<const char*>(data_ + offset_), length);
    } catch (const std::bad_alloc&) {
        offset_ = start;
        return false;
    }
    offset_ += length;
    return true;
}

bool ArchiveByteReader::ReadMwId(DodoFormat::CMwIdArchiveCodec::Record& record)
{
    const u32 start = offset_;
    const u32 startVersion = idVersion_;
    u32 word = 0;
    if (!ReadNat32(word)) {
        return false;
    }
    if (idVersion_ == 0 && word >= 1 && word <= 3) {
        idVersion_ = word;
        if (!ReadNat32(word)) {
            offset_ = start;
            idVersion_ = startVersion;
            return false;
        }
    }
    if (!ReadMwIdAfterVersion(word, record)) {
        offset_ = start;
        idVersion_ = startVersion;
        return false;
    }
    return true;
}

bool ArchiveByteReader::ReadMwIdAfterVersion(u32 word, DodoFormat::CMwIdArchiveCodec::Record& record)
{
    using Codec = DodoFormat::CMwIdArchiveCodec;
    if (idVersion_ == 1) {
        // Legacy bodies: 0 is the empty id, anything else is followed by its text.
        if (word == 0) {
            return Codec::MakeRecord(Codec::DecodedWord{Codec::KindNone, 0}, {}, record);
        }
        std::string text;
        if (!ReadString(text)) {
            return false;
        }
        if (word == 1 || word == 2) {
            const u8 kind = word == 1 ? Codec::KindLocalName : Codec::KindTranslatedName;
            return Codec::MakeRecord(Codec::DecodedWord{kind, 0}, text, record);
        }
        if (word == 3) {
            u32 number = 0;
            const char* first = text.data();
            const char* last = first + text.size();
            const auto [end, error] = std::from_chars(first, last, number);
            if (text.empty() || error != std::errc() || end != last) {
                return false;
            }
            return Codec::MakeRecord(Codec::DecodedWord{Codec::KindNumber, number}, {}, record);
        }
        return false;
    }

    const Codec::DecodedWord decoded = Codec::DecodeWord(word);
    if (!Codec::IsNameKind(decoded)) {
        return Codec::MakeRecord(decoded, {}, record);
    }

    if (idVersion_ == 3 && decoded.payload != 0) {
        if (decoded.payload > idTable_.size()) {
            return false;
        }
        return Codec::MakeRecord(decoded, idTable_[decoded.payload - 1], record);
    }
    if (idVersion_ == 0 && decoded.payload != 0) {
        // Without a version there is no table to refer to.
        return false;
    }

    std::string text;
    if (!ReadString(text)) {
        return false;
    }
    if (idVersion_ == 3) {
        if (idTable_.size() >= idTableLimit_) {
            return false;
        }
        if (!Codec::MakeRecord(decoded, text, record)) {
            return false;
        }
        try {
            idTable_.push_back(std::move(text));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    return Codec::MakeRecord(decoded, text, record);
}

}  // namespace DodoFormat
