/*
 * Turns the vertex data of a CPlugVertexStream into a flat list of declaration records and back,
 * with ArchivedVertexStreamContent as the form in between. On the way out,
 * CaptureArchivedVertexStreamContent copies the stream and EncodeArchivedVertexDeclarations lays
 * the copy out as interleaved little-endian blocks; on the way in,
 * DecodeArchivedVertexDeclarations rebuilds the content and ApplyArchivedVertexStreamContent puts
 * it into a stream. One record of a group carries the bytes and the others point to it by list
 * index and byte offset, so the list must not be reordered once sources are set. Capture, encode
 * and decode hand over their result last, so a false return leaves their output argument as it
 * was.
 */
#include "format/assets/ArchiveVertexStreamNode.h"

#include "engine/rendering/CPlugVertexStream.h"
#include "engine/rendering/vertex_attribute/PlugVDclQueries.h"
#include "format/archive/LittleEndian.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace DodoFormat {

namespace archived_vertex_stream_detail {

constexpr u32 kMaxVertexCount = 0x10000000u;
constexpr u32 kMaxDeclarations = 22;
// The largest stride that fits the nine-bit stride field of the packed declaration word.
constexpr u32 kMaxStride = 511;
// Three position floats, three normal floats and four colour floats: 12 + 12 + 16 = 40 bytes,
// which also gives the offsets 12 and 24 below.
constexpr u32 kCanonicalStride = 40;
constexpr u32 kCanonicalNormalOffset = 12;
constexpr u32 kCanonicalColorOffset = 24;
// Group numbers are otherwise indices into content.groups, so this value keeps the canonical
// block's records apart from them when sources are looked up.
constexpr u32 kCanonicalGroup = 0xFFFFFFFFu;

void PutU32(u8* out, u32 value)
{
    for (u32 b = 0; b < 4; ++b) {
        out[b] = static_cast<u8>(value >> (8 * b));
    }
}

u32 GetU32(const u8* in)
{
    return LoadLittleEndianU32(in);
}

void PutU16(u8* out, u16 value)
{
    out[0] = static_cast<u8>(value);
    out[1] = static_cast<u8>(value >> 8);
}

u16 GetU16(const u8* in)
{
    return LoadLittleEndianU16(in);
}

void PutFloat(u8* out, float value)
{
    PutU32(out, std::bit_cast<u32>(value));
}

float GetFloat(const u8* in)
{
    return std::bit_cast<float>(GetU32(in));
}

// Writes the value's little-endian bytes; returns how many.
u32 EncodeValue(const VertexAttributeValue& value, u8* out)
{
    // The byte count returned here has to agree with PlugVDclTypeByteCount for the same type,
    // because EncodeGroup compares the two and gives up on a difference. DecodeRecord mirrors
    // these branches, so a change to one needs the same change in the other.
    return std::visit(
        [&](const auto& record) -> u32 {
            using Record = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<Record, float>) {
                PutFloat(out, record);
                return 4;
            } else if constexpr (std::is_same_v<Record, GmVec2>) {
                PutFloat(out, record.x);
                PutFloat(out + 4, record.y);
                return 8;
            } else if constexpr (std::is_same_v<Record, GmVec3>) {
                PutFloat(out, record.x);
                PutFloat(out + 4, record.y);
                PutFloat(out + 8, record.z);
                return 12;
            } else if constexpr (std::is_same_v<Record, GmVec4>) {
                PutFloat(out, record.x);
                PutFloat(out + 4, record.y);
                PutFloat(out + 8, record.z);
                PutFloat(out + 12, record.w);
                return 16;
            } else if constexpr (std::is_same_v<decltype(record.value), u32>) {
                PutU32(out, record.value);
                return 4;
            } else {
                using Component = typename decltype(record.value)::value_type;
                u32 written = 0;
                for (const Component component : record.value) {
                    // Components are taken to be one or two bytes wide. A wider one would be cut
                    // to 16 bits while the position still advanced by its full size.
                    if constexpr (sizeof(Component) == 1) {
                        out[written] = static_cast<u8>(component);
                    } else {
                        PutU16(out + written, static_cast<u16>(component));
                    }
                    written += static_cast<u32>(sizeof(Component));
                }
                return written;
            }
        },
        value);
}

// Reads one value in the layout EncodeValue writes. It has no length to check against, so the
// caller must make sure the whole value lies inside the block.
template <typename Record>
Record DecodeRecord(const u8* in)
{
    Record record{};
    if constexpr (std::is_same_v<Record, float>) {
        record = GetFloat(in);
    } else if constexpr (std::is_same_v<Record, GmVec2>) {
        record = GmVec2{GetFloat(in), GetFloat(in + 4)};
    } else if constexpr (std::is_same_v<Record, GmVec3>) {
        record = GmVec3{GetFloat(in), GetFloat(in + 4), GetFloat(in + 8)};
    } else if constexpr (std::is_same_v<Record, GmVec4>) {
        record = GmVec4{GetFloat(in), GetFloat(in + 4), GetFloat(in + 8), GetFloat(in + 12)};
    } else if constexpr (std::is_same_v<decltype(record.value), u32>) {
        record.value = GetU32(in);
    } else {
        using Component = typename decltype(record.value)::value_type;
        u32 read = 0;
        for (Component& component : record.value) {
            if constexpr (sizeof(Component) == 1) {
                // The cast brings back the sign of a signed component: -1 is stored as 0xFF and
                // read as -1 again.
                component = static_cast<Component>(in[read]);
            } else {
                component = static_cast<Component>(GetU16(in + read));
            }
            read += static_cast<u32>(sizeof(Component));
        }
    }
    return record;
}

// Values of the record's type, value k at k * stride + offset of the block.
VertexAttributeValues DecodeValues(EPlugVDclType type, const std::vector<u8>& block, u32 vertexCount, u32 stride,
                                   u32 offset)
{
    VertexAttributeValues values(type, vertexCount);
    std::visit(
        [&](auto& array) {
            using Record = typename std::decay_t<decltype(array)>::value_type;
            for (u32 k = 0; k < vertexCount; ++k) {
                // Nothing is checked here: the block must hold vertexCount * stride bytes, and
                // offset plus the value's size must not pass stride. With stride 40 and offset 12,
                // value 2 starts at byte 92. The product is formed in size_t so that it does not
                // wrap at 32 bits where size_t is wider.
                array[k] = DecodeRecord<Record>(block.data() + static_cast<std::size_t>(k) * stride + offset);
            }
        },
        values.StorageValues());
    return values;
}

// Checks that a declaration agrees with itself and with the stream: its space must be the one
// PlugVDclSpace gives for it, and its values must have the declared type and number exactly
// vertexCount. EncodeGroup needs this before it indexes values by vertex, and the apply step uses
// the same test before it touches the stream.
bool DeclarationIsValid(const CPlugVertexStream::SDataDecl& record, u32 vertexCount)
{
    return PlugVDclIsValid(record.Declaration()) && PlugVDclTypeIsMaterialized(record.Type())
        && record.Space() == PlugVDclSpace(record.Declaration()) && record.Values().Type() == record.Type()
        && record.Count() == vertexCount;
}

// Emits the fixed 40-byte block as a Position record that carries the data, then up to two records
// that only refer to it. Their source stays 0 here, since list indices are known only after
// EncodeArchivedVertexDeclarations has sorted the list.
bool EncodeCanonical(const ArchivedCanonicalVertexBlock& block, u32 vertexCount,
                     std::vector<ArchivedVertexDeclaration>& out)
{
    // The division keeps the block's byte size within 32 bits: at 40 bytes per vertex the largest
    // count is 107,374,182, well below kMaxVertexCount.
    if (block.vertices.size() != vertexCount || vertexCount > 0xFFFFFFFFu / kCanonicalStride) {
        return false;
    }
    ArchivedVertexDeclaration position;
    position.declaration = EPlugVDcl_Position;
    position.type = EPlugVDclType_Float3;
    position.space = static_cast<u32>(EPlugVDclSpace::Point);
    position.skipVision = block.positionSkipVision;
    position.hasData = true;
    position.stride = kCanonicalStride;
    position.group = kCanonicalGroup;
    position.groupHead = true;
    position.data.resize(static_cast<std::size_t>(vertexCount) * kCanonicalStride);
    for (u32 k = 0; k < vertexCount; ++k) {
        u8* p = position.data.data() + static_cast<std::size_t>(k) * kCanonicalStride;
        const GxVertex& v = block.vertices[k];
        // All ten floats are written even when the block has no normals or colours. The stride
        // then stays 40, and the stored values survive although no declaration names them.
        const float floats[10] = {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                  v.normal.z, v.color[0], v.color[1], v.color[2], v.color[3]};
        for (u32 i = 0; i < 10; ++i) {
            PutFloat(p + 4 * i, floats[i]);
        }
    }
    out.push_back(std::move(position));

    const auto referring = [&](EPlugVDcl declaration, EPlugVDclType type, EPlugVDclSpace space, bool skip, u32 at) {
        ArchivedVertexDeclaration record;
        record.declaration = declaration;
        record.type = type;
        record.space = static_cast<u32>(space);
        record.skipVision = skip;
        record.stride = kCanonicalStride;
        record.offset = static_cast<u16>(at);
        record.group = kCanonicalGroup;
        out.push_back(std::move(record));
    };
    if (block.hasNormals) {
        referring(EPlugVDcl_Normal, EPlugVDclType_Float3, EPlugVDclSpace::Direction, block.normalSkipVision,
                  kCanonicalNormalOffset);
    }
    if (block.hasColors) {
        referring(EPlugVDcl_Color0, EPlugVDclType_Float4, EPlugVDclSpace::Invariant, block.colorSkipVision,
                  kCanonicalColorOffset);
    }
    return true;
}

// Interleaves the declarations of one group into a single block. The first one after sorting
// becomes the head, which owns the bytes and sits at offset 0; the others get the running sum of
// the sizes before them. A Float3 followed by a Float4 gives offsets 0 and 12 and a stride of 28.
bool EncodeGroup(const std::vector<CPlugVertexStream::SDataDecl>& group, u32 groupIndex, u32 vertexCount,
                 std::vector<ArchivedVertexDeclaration>& out)
{
    if (group.empty()) {
        return false;
    }
    std::vector<const CPlugVertexStream::SDataDecl*> sorted;
    for (const auto& record : group) {
        if (!DeclarationIsValid(record, vertexCount)) {
            return false;
        }
        sorted.push_back(&record);
    }
    // Pointers are sorted, so the caller's group keeps its order and the value arrays are not
    // copied.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
        return CPlugVertexStream::SDataDecl::SortByDecl(a, b) < 0;
    });
    u32 stride = 0;
    for (const auto* record : sorted) {
        const u32 bytes = PlugVDclTypeByteCount(record->Type());
        // Comparing with the room left avoids a sum that could overflow. At stride 500 there are
        // 11 bytes left, so a Float3 of 12 bytes is refused. A type of size zero is refused as
        // well.
        if (bytes == 0 || bytes > kMaxStride - stride) {
            return false;
        }
        stride += bytes;
    }
    if (stride != 0 && vertexCount > 0xFFFFFFFFu / stride) {
        return false;
    }
    std::vector<u8> block(static_cast<std::size_t>(vertexCount) * stride, 0);
    std::array<u8, 16> scratch{};
    u32 offset = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const auto& record = *sorted[i];
        const u32 bytes = PlugVDclTypeByteCount(record.Type());
        for (u32 k = 0; k < vertexCount; ++k) {
            // The size is compared before the copy, because a value of another length would leave
            // part of its slot unset or run into the next declaration.
            if (EncodeValue(record.ValueAt(k), scratch.data()) != bytes) {
                return false;
            }
            std::copy_n(scratch.begin(), bytes, block.begin() + static_cast<std::ptrdiff_t>(k) * stride + offset);
        }
        ArchivedVertexDeclaration archived;
        archived.declaration = record.Declaration();
        archived.type = record.Type();
        archived.space = static_cast<u32>(record.Space());
        archived.skipVision = record.SkipVision();
        archived.stride = stride;
        archived.offset = static_cast<u16>(offset);
        archived.group = groupIndex;
        // Only the first sorted record is head and carrier. Its data is filled in after the loop,
        // once the block is complete.
        archived.groupHead = i == 0;
        archived.hasData = i == 0;
        out.push_back(std::move(archived));
        offset += bytes;
    }
    // The head is the first record of the group pushed above.
    out[out.size() - sorted.size()].data = std::move(block);
    return true;
}

}  // namespace archived_vertex_stream_detail

// Each field is masked to its width, so a value that is too large loses its high bits instead of
// spilling into the next field; a stride of 512 would be stored as 0. For example, declaration 5,
// type 2, stride 40, space 1 and data present, without skip vision, give 0x48A00405.
u32 PackArchivedVertexDeclarationWord(const ArchivedVertexDeclaration& record)
{
    return (record.declaration & 0x1FFu) | ((record.type & 0x1FFu) << 9) | ((record.stride & 0x1FFu) << 18)
        | ((record.space & 0x7u) << 27) | (record.hasData ? 1u << 30 : 0u) | (record.skipVision ? 1u << 31 : 0u);
}

bool UnpackArchivedVertexDeclarationWord(u32 word, ArchivedVertexDeclaration& record)
{
    const u32 declaration = word & 0x1FFu;
    const u32 type = (word >> 9) & 0x1FFu;
    const u32 stride = (word >> 18) & 0x1FFu;
    const u32 space = (word >> 27) & 0x7u;
    const auto dcl = static_cast<EPlugVDcl>(declaration);
    const auto dclType = static_cast<EPlugVDclType>(type);
    // The checks work on locals, so a refused word changes nothing in record. Stride is only
    // required to hold this one type, at least 12 for a Float3; the word has no offset, so whether
    // offset plus size fits is left to DecodeArchivedVertexDeclarations.
    if (!PlugVDclIsValid(dcl) || !PlugVDclTypeIsMaterialized(dclType)
        || space != static_cast<u32>(PlugVDclSpace(dcl)) || stride < PlugVDclTypeByteCount(dclType)
        || stride > archived_vertex_stream_detail::kMaxStride) {
        return false;
    }
    record.declaration = declaration;
    record.type = type;
    record.stride = stride;
    record.space = space;
    record.hasData = (word & (1u << 30)) != 0;
    record.skipVision = (word & (1u << 31)) != 0;
    return true;
}

// Copies a stream into content without changing the stream. Position, normal and colour go into
// the canonical block when their types match its layout, and each remaining declaration becomes a
// group of its own.
bool CaptureArchivedVertexStreamContent(const CPlugVertexStream& stream, ArchivedVertexStreamContent& out)
{
    ArchivedVertexStreamContent content;
    content.vertexCount = stream.VertexCount();
    content.isStatic = stream.IsStatic();
    content.dirtyVision = stream.DirtyVision();
    content.dirty = stream.IsDirty();
    content.model.MwSetNod(stream.StreamModel());
    // With a model set, only the count, the flags and the reference are kept. The stream's own
    // declarations are left out, which matches ApplyArchivedVertexStreamContent, where a model
    // together with vertex data is refused.
    if (content.model) {
        out = std::move(content);
        return true;
    }
    const auto* position = stream.DataFindByDecl(EPlugVDcl_Position);
    const auto* normal = stream.DataFindByDecl(EPlugVDcl_Normal);
    const auto* color = stream.DataFindByDecl(EPlugVDcl_Color0);
    // The block stands or falls with a Float3 position. Without one, even a Float3 normal or
    // Float4 colour is stored in a group of its own.
    const bool canonical = position != nullptr && position->Type() == EPlugVDclType_Float3;
    const bool normalUsable = normal != nullptr && normal->Type() == EPlugVDclType_Float3;
    const bool colorUsable = color != nullptr && color->Type() == EPlugVDclType_Float4;
    if (canonical) {
        ArchivedCanonicalVertexBlock block;
        block.vertices = stream.CanonicalVertices(1, normalUsable ? 1 : 0, colorUsable ? 1 : 0);
        if (block.vertices.size() != content.vertexCount) {
            return false;
        }
        block.hasNormals = normalUsable;
        block.hasColors = colorUsable;
        block.positionSkipVision = position->SkipVision();
        block.normalSkipVision = normalUsable && normal->SkipVision();
        block.colorSkipVision = colorUsable && color->SkipVision();
        content.canonical = std::move(block);
    }
    for (const auto& record : stream.DataDeclarations()) {
        // Records already in the block are recognised by address, so DataFindByDecl has to return
        // pointers into the list walked here. Otherwise a declaration would be captured twice and
        // the encoder would refuse the duplicate. A normal or colour of an unfitting type is not
        // taken and goes to a group.
        const bool taken = canonical
            && (&record == position || (normalUsable && &record == normal) || (colorUsable && &record == color));
        if (!taken) {
            content.groups.push_back({record});
        }
    }
    out = std::move(content);
    return true;
}

// Builds the records block by block, sorts them by declaration, and only then turns group numbers
// into list indices. The order matters, because source is a position in the final list.
bool EncodeArchivedVertexDeclarations(const ArchivedVertexStreamContent& content,
                                      std::vector<ArchivedVertexDeclaration>& out)
{
    using namespace archived_vertex_stream_detail;
    if (content.vertexCount > kMaxVertexCount) {
        return false;
    }
    std::vector<ArchivedVertexDeclaration> records;
    if (content.canonical && !EncodeCanonical(*content.canonical, content.vertexCount, records)) {
        return false;
    }
    for (std::size_t g = 0; g < content.groups.size(); ++g) {
        if (!EncodeGroup(content.groups[g], static_cast<u32>(g), content.vertexCount, records)) {
            return false;
        }
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.declaration < b.declaration; });
    if (records.size() > kMaxDeclarations) {
        return false;
    }
    // After the sort, equal declarations are neighbours, so comparing each record with the one
    // before finds every duplicate, also across groups.
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (records[i].declaration == records[i - 1].declaration) {
            return false;
        }
    }
    for (auto& record : records) {
        if (record.groupHead) {
            continue;
        }
        // If the head of a group ended up at index 2, each other record of that group gets source
        // 2. The head itself is skipped and keeps source 0, which the decoder does not read for a
        // record with data.
        for (std::size_t h = 0; h < records.size(); ++h) {
            if (records[h].groupHead && records[h].group == record.group) {
                record.source = static_cast<u16>(h);
                break;
            }
        }
    }
    out = std::move(records);
    return true;
}

// Checks the links between the records first, then tries to read the canonical block, then gathers
// what remains into groups. Only vertexCount, canonical and groups of out are set; the flags and
// the model stay as the caller left them.
bool DecodeArchivedVertexDeclarations(const std::vector<ArchivedVertexDeclaration>& records, u32 vertexCount,
                                      ArchivedVertexStreamContent& out)
{
    using namespace archived_vertex_stream_detail;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        if (record.hasData) {
            // The product is formed in 64 bits, so a large count cannot wrap round to match a
            // small block.
            if (record.data.size() != static_cast<u64>(vertexCount) * record.stride) {
                return false;
            }
        } else {
            if (record.source >= records.size()) {
                return false;
            }
            const auto& carrier = records[record.source];
            // The carrier must hold data itself, which rules out chains and a record that refers
            // to itself. Both strides must agree, and the value must end inside the vertex record:
            // a Float3 at offset 30 of a 40-byte stride would end at 42 and is refused.
            if (!carrier.hasData || carrier.stride != record.stride
                || record.offset + PlugVDclTypeByteCount(static_cast<EPlugVDclType>(record.type)) > record.stride) {
                return false;
            }
        }
        // Declarations must rise strictly, as the encoder writes them. This also rejects
        // duplicates, and the search for the position record below relies on it.
        if (i > 0 && !(record.declaration > records[i - 1].declaration)) {
            return false;
        }
    }

    std::vector<bool> used(records.size(), false);
    std::optional<ArchivedCanonicalVertexBlock> canonical;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        if (record.declaration != EPlugVDcl_Position || record.type != EPlugVDclType_Float3 || !record.hasData
            || record.stride != kCanonicalStride) {
            continue;
        }
        // The block counts as canonical only if each record that refers to it is a Float3 normal
        // at 12 or a Float4 colour at 24. One that differs sends the whole block to the general
        // path below, which follows the stored types and offsets.
        bool fits = true;
        for (const auto& other : records) {
            if (other.hasData || other.source != i) {
                continue;
            }
            const bool normal = other.declaration == EPlugVDcl_Normal && other.type == EPlugVDclType_Float3
                && other.offset == kCanonicalNormalOffset;
            const bool color = other.declaration == EPlugVDcl_Color0 && other.type == EPlugVDclType_Float4
                && other.offset == kCanonicalColorOffset;
            fits = fits && (normal || color);
        }
        if (fits) {
            ArchivedCanonicalVertexBlock block;
            block.vertices.resize(vertexCount);
            for (u32 k = 0; k < vertexCount; ++k) {
                const u8* p = record.data.data() + static_cast<std::size_t>(k) * kCanonicalStride;
                GxVertex& v = block.vertices[k];
                v.position = GmVec3{GetFloat(p), GetFloat(p + 4), GetFloat(p + 8)};
                // Normal and colour are read even when no record declares them, the counterpart of
                // EncodeCanonical writing all ten floats.
                v.normal = GmVec3{GetFloat(p + 12), GetFloat(p + 16), GetFloat(p + 20)};
                v.color = {GetFloat(p + 24), GetFloat(p + 28), GetFloat(p + 32), GetFloat(p + 36)};
            }
            block.positionSkipVision = record.skipVision;
            used[i] = true;
            for (std::size_t j = 0; j < records.size(); ++j) {
                const auto& other = records[j];
                if (other.hasData || other.source != i) {
                    continue;
                }
                if (other.declaration == EPlugVDcl_Normal) {
                    block.hasNormals = true;
                    block.normalSkipVision = other.skipVision;
                } else {
                    // The fits test has already limited the referring records to normal and
                    // colour, so whatever is not the normal is the colour.
                    block.hasColors = true;
                    block.colorSkipVision = other.skipVision;
                }
                used[j] = true;
            }
            canonical = std::move(block);
        }
        // Declarations are unique, so no later record can be a position and the search ends here.
        break;
    }

    std::vector<std::vector<CPlugVertexStream::SDataDecl>> groups;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i].hasData || used[i]) {
            continue;
        }
        std::vector<CPlugVertexStream::SDataDecl> group;
        for (std::size_t j = 0; j < records.size(); ++j) {
            const auto& member = records[j];
            // The group takes the carrier and the records that point to it, in list order, and
            // unpacks each into its own value array.
            if (j != i && (member.hasData || member.source != i)) {
                continue;
            }
            const auto type = static_cast<EPlugVDclType>(member.type);
            const u32 offset = j == i ? 0 : member.offset;
            // For the carrier this is the first check that its own type fits the stride; the first
            // pass tested only the records that refer to one.
            if (offset + PlugVDclTypeByteCount(type) > records[i].stride) {
                return false;
            }
            group.emplace_back(static_cast<EPlugVDcl>(member.declaration), type,
                               static_cast<EPlugVDclSpace>(member.space), member.skipVision,
                               DecodeValues(type, records[i].data, vertexCount, records[i].stride, offset));
            used[j] = true;
        }
        groups.push_back(std::move(group));
    }
    // A record that landed in neither the canonical block nor a group would be lost silently, so
    // the content as a whole is refused.
    if (std::find(used.begin(), used.end(), false) != used.end()) {
        return false;
    }
    out.vertexCount = vertexCount;
    out.canonical = std::move(canonical);
    out.groups = std::move(groups);
    return true;
}

// Puts content into a stream either as a reference to a model stream or as a full set of
// declarations, never both. The declarations are gathered and checked in a local list before
// ReplaceContent is called.
bool ApplyArchivedVertexStreamContent(const ArchivedVertexStreamContent& content, CPlugVertexStream& stream)
{
    using namespace archived_vertex_stream_detail;
    if (content.model) {
        // A model excludes vertex data of its own, and a stream may not become its own model.
        if (content.canonical || !content.groups.empty() || content.model.Get() == &stream) {
            return false;
        }
        stream.SetStreamModel(content.model.Get());
        // SetStreamModel's outcome is judged by reading the model back; if the stream does not
        // hold the requested one, the call fails before the flags are set.
        if (stream.StreamModel() != content.model.Get()) {
            return false;
        }
    } else {
        if (content.vertexCount > kMaxVertexCount) {
            return false;
        }
        std::vector<CPlugVertexStream::SDataDecl> declarations;
        if (content.canonical) {
            const ArchivedCanonicalVertexBlock& block = *content.canonical;
            if (block.vertices.size() != content.vertexCount) {
                return false;
            }
            std::vector<GmVec3> positions;
            std::vector<GmVec3> normals;
            std::vector<GmVec4> colors;
            // All three arrays are filled in one pass, but normals and colours are handed on only
            // if the block declares them.
            for (const GxVertex& v : block.vertices) {
                positions.push_back(v.position);
                normals.push_back(v.normal);
                colors.push_back(GmVec4{v.color[0], v.color[1], v.color[2], v.color[3]});
            }
            declarations.emplace_back(EPlugVDcl_Position, EPlugVDclType_Float3, EPlugVDclSpace::Point,
                                      block.positionSkipVision, VertexAttributeValues(std::move(positions)));
            if (block.hasNormals) {
                declarations.emplace_back(EPlugVDcl_Normal, EPlugVDclType_Float3, EPlugVDclSpace::Direction,
                                          block.normalSkipVision, VertexAttributeValues(std::move(normals)));
            }
            if (block.hasColors) {
                declarations.emplace_back(EPlugVDcl_Color0, EPlugVDclType_Float4, EPlugVDclSpace::Invariant,
                                          block.colorSkipVision, VertexAttributeValues(std::move(colors)));
            }
        }
        for (const auto& group : content.groups) {
            for (const auto& record : group) {
                if (!DeclarationIsValid(record, content.vertexCount)) {
                    return false;
                }
                declarations.push_back(record);
            }
        }
        if (!stream.ReplaceContent(content.vertexCount, std::move(declarations))) {
            return false;
        }
    }
    // The flags come last, so they are set only once the model or the new declarations have been
    // accepted.
    stream.SetIsStatic(content.isStatic ? 1 : 0);
    stream.SetDirtyVision(content.dirtyVision ? 1 : 0);
    stream.SetDirty(content.dirty ? 1 : 0);
    return true;
}

}  // namespace DodoFormat
