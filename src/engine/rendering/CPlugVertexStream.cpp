/*
 * Keeps mesh vertices as a sorted list of typed attribute arrays, with lookups, conversions to and
 * from GxVertex, and edits. Reads go through Resolved, which follows streamModel_ to the stream
 * that owns the content, and then binary-search its declarations. Edits that can refuse check
 * their arguments against that resolved content first, then call DetachModel to copy it in, and
 * only then write to ownedContent_. Whole replacements go through InstallContent, which sorts and
 * validates before it swaps anything. While a model is set, ownedContent_ is empty, so new code
 * must detach before it writes there.
 */
#include "engine/rendering/CPlugVertexStream.h"
#include "engine/rendering/PointBounds.h"

#include "engine/core/gx/GxTexCoordSet.h"
#include "engine/core/math/GmMat3.h"
#include "engine/rendering/vertex_attribute/PlugVDclQueries.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

namespace vertex_stream_detail {

// Puts the records in the ascending order that LowerBound relies on. Duplicates stay side by side
// here; ContentIsValid is what turns them down.
void SortDeclarations(std::vector<CPlugVertexStream::SDataDecl>& declarations)
{
    std::stable_sort(declarations.begin(), declarations.end(),
        [](const CPlugVertexStream::SDataDecl& a, const CPlugVertexStream::SDataDecl& b) {
            return CPlugVertexStream::SDataDecl::SortByDecl(&a, &b) < 0;
        });
}

// Index of the first record whose declaration is not below the wanted one, or the list's size if
// there is none. With declarations numbered 0, 5 and 7, asking for 6 gives 2, which is also where
// a 6 would be inserted. Callers must still compare the record found there.
std::size_t LowerBound(const std::vector<CPlugVertexStream::SDataDecl>& declarations, EPlugVDcl declaration)
{
    const auto found = std::lower_bound(declarations.begin(), declarations.end(), declaration,
        [](const CPlugVertexStream::SDataDecl& record, EPlugVDcl wanted) { return record.Declaration() < wanted; });
    return static_cast<std::size_t>(found - declarations.begin());
}

}  // namespace vertex_stream_detail

// ---- SDataDecl ----------------------------------------------------------------

CPlugVertexStream::SDataDecl::SDataDecl(EPlugVDcl declaration, EPlugVDclType type, EPlugVDclSpace space,
                                        bool skipVision, VertexAttributeValues values)
    : declaration_(declaration)
    , type_(type)
    , space_(space)
    , skipVision_(skipVision)
    , values_(std::move(values))
{
}

// Moves values inside this one record without a range check of its own; CPlugVertexStream::MoveAt
// checks the range for the whole stream.
void CPlugVertexStream::SDataDecl::MoveWholeStride(u32 destinationIndex, u32 sourceIndex, u32 count)
{
    values_.MoveRange(destinationIndex, sourceIndex, count);
}

void CPlugVertexStream::SDataDecl::AllocateMoreAt(u32 prefixCount, u32 insertEndIndex, u32 tailCount)
{
    // The sum is taken in 64 bits so that it cannot wrap around and match by accident. For
    // example, prefix 4, insert end 7 and tail 6 need exactly 10 values, and then 3 are inserted
    // at index 4.
    if (insertEndIndex < prefixCount
        || static_cast<u64>(values_.Count()) != static_cast<u64>(prefixCount) + tailCount) {
        return;
    }
    values_.InsertDefault(prefixCount, insertEndIndex - prefixCount);
}

int CPlugVertexStream::SDataDecl::SortByDecl(const SDataDecl* left, const SDataDecl* right)
{
    // Two nulls compare equal, which keeps the ordering consistent.
    if (left == nullptr || right == nullptr) {
        return left == right ? 0 : (left == nullptr ? -1 : 1);
    }
    if (left->declaration_ < right->declaration_) {
        return -1;
    }
    return left->declaration_ > right->declaration_ ? 1 : 0;
}

// Works in three steps: check type and range, compute the results into a temporary, then copy them
// over the destination. A failed check returns without writing anything and without telling the
// caller, so SetMultAt checks the same conditions beforehand.
void CPlugVertexStream::SDataDecl::SetMult(u32 destinationIndex, const SDataDecl& source, u32 count,
                                           const GmIso4& transform, GmBoxAligned* boundingBox)
{
    const u32 size = Count();
    // Comparing count with size - destinationIndex avoids an overflowing sum, and the test before
    // it keeps the subtraction from wrapping. With 10 values and destination 8, a count of 2 fits
    // and 3 is refused.
    if (source.type_ != type_ || destinationIndex > size || count > size - destinationIndex
        || count > source.Count()) {
        return;
    }
    const auto destination = static_cast<std::ptrdiff_t>(destinationIndex);
    const auto length = static_cast<std::ptrdiff_t>(count);

    // Invariant values, such as the colors SetCanonicalGxVertices stores, are copied as they are,
    // whatever their element type; the transform plays no part.
    if (space_ == EPlugVDclSpace::Invariant) {
        std::visit(
            [&](auto& array) {
                using Array = std::decay_t<decltype(array)>;
                // Looks for the same array type in the source as the destination holds, so the
                // copy never converts between element types.
                const Array* from = std::get_if<Array>(&source.values_.StorageValues());
                if (from == nullptr) {
                    return;
                }
                // Through a temporary: source and destination may be one array.
                const Array taken(from->begin(), from->begin() + length);
                std::copy(taken.begin(), taken.end(), array.begin() + destination);
            },
            values_.StorageValues());
        return;
    }

    // The remaining spaces are transformed as three-component vectors, so a record of another type
    // is left unchanged.
    std::vector<GmVec3>* to = values_.Values<GmVec3>();
    const std::vector<GmVec3>* from = source.values_.Values<GmVec3>();
    if (type_ != EPlugVDclType_Float3 || to == nullptr || from == nullptr) {
        return;
    }
    // The results are collected apart from the destination because source and destination may
    // overlap; writing in place could overwrite values that are still to be read.
    std::vector<GmVec3> transformed(static_cast<std::size_t>(count));
    if (space_ == EPlugVDclSpace::Point) {
        for (u32 i = 0; i < count; ++i) {
            transformed[i].SetMult((*from)[i], transform);
        }
    } else {
        // Outside Point space only the rotation matrix applies: moving a mesh must not shift its
        // normals.
        const GmMat3 rotation = transform.RotationMatrix();
        for (u32 i = 0; i < count; ++i) {
            transformed[i].SetMult((*from)[i], rotation);
        }
    }
    std::copy(transformed.begin(), transformed.end(), to->begin() + destination);

    if (space_ != EPlugVDclSpace::Point || boundingBox == nullptr) {
        return;
    }
    // Starting with the minimum at the largest finite float and the maximum at its negative lets
    // the first point set both bounds.
    constexpr float kLargest = 3.4028235e38f;
    GmVec3 minimum{kLargest, kLargest, kLargest};
    GmVec3 maximum{-kLargest, -kLargest, -kLargest};
    // A negative x half extent marks a box that holds nothing yet, so its center is ignored.
    // Otherwise the box is turned into corners and grows: center 0 and half extent 1 give -1 to 1
    // on an axis, and a point at 3 makes that -1 to 3.
    if (!(boundingBox->halfExtents.x < 0.0f)) {
        const GmVec3& c = boundingBox->center;
        const GmVec3& h = boundingBox->halfExtents;
        minimum = GmVec3{c.x - h.x, c.y - h.y, c.z - h.z};
        maximum = GmVec3{c.x + h.x, c.y + h.y, c.z + h.z};
    }
    for (const GmVec3& p : transformed) {
        ExtendPointBounds(minimum, maximum, p);
    }
    boundingBox->SetMinMax(minimum, maximum);
}

// ---- queries ------------------------------------------------------------------

const CPlugVertexStream::VertexStreamContent& CPlugVertexStream::Resolved() const
{
    // The walk ends because SetStreamModel refuses a source whose chain leads back here. The
    // result refers to the owning stream's content, so it must not be kept across an edit or a
    // change of model.
    const CPlugVertexStream* stream = this;
    while (stream->streamModel_) {
        stream = stream->streamModel_.Get();
    }
    return stream->ownedContent_;
}

// Binary search over the resolved list, which works only while the list is sorted. The pointer may
// lead into a model's content and goes stale once that list changes.
const CPlugVertexStream::SDataDecl* CPlugVertexStream::DataFindByDecl(EPlugVDcl declaration, u32* outIndex) const
{
    const std::vector<SDataDecl>& declarations = DataDeclarations();
    const std::size_t index = vertex_stream_detail::LowerBound(declarations, declaration);
    if (outIndex != nullptr) {
        *outIndex = static_cast<u32>(index);
    }
    if (index < declarations.size() && declarations[index].Declaration() == declaration) {
        return &declarations[index];
    }
    return nullptr;
}

// Searches this stream's own list instead of the resolved one. Callers detach first, because with
// a model set the own list is empty and nothing would be found.
CPlugVertexStream::SDataDecl* CPlugVertexStream::OwnedFindByDecl(EPlugVDcl declaration)
{
    const std::size_t index = vertex_stream_detail::LowerBound(ownedContent_.declarations, declaration);
    if (index < ownedContent_.declarations.size() && ownedContent_.declarations[index].Declaration() == declaration) {
        return &ownedContent_.declarations[index];
    }
    return nullptr;
}

// Gives the highest texture coordinate declaration present plus one, not the number present: with
// only TexCoord0 and TexCoord2 the result is 3. Searching downwards lets the first hit decide.
u32 CPlugVertexStream::TexCoordDeclarationCount() const
{
    for (u32 i = 8; i > 0; --i) {
        if (HasDeclaration(static_cast<EPlugVDcl>(EPlugVDcl_TexCoord0 + i - 1))) {
            return i;
        }
    }
    return 0;
}

// A missing declaration leaves out untouched.
bool CPlugVertexStream::CopyAttributeValues(EPlugVDcl declaration, VertexAttributeValues& out) const
{
    const SDataDecl* record = DataFindByDecl(declaration);
    if (record == nullptr) {
        return false;
    }
    out = record->Values();
    return true;
}

bool CPlugVertexStream::AttributeValueAt(EPlugVDcl declaration, u32 index, VertexAttributeValue& out) const
{
    const SDataDecl* record = DataFindByDecl(declaration);
    // Testing the index here turns what would be a std::out_of_range from ValueAt into a plain
    // false.
    if (record == nullptr || index >= record->Count()) {
        return false;
    }
    out = record->ValueAt(index);
    return true;
}

// Gives access without a copy; the pointer is into the resolved content and is only good until
// that changes.
const VertexAttributeValues* CPlugVertexStream::AttributeValues(EPlugVDcl declaration) const
{
    const SDataDecl* record = DataFindByDecl(declaration);
    return record == nullptr ? nullptr : &record->Values();
}

// Null covers three cases: no such declaration, values not stored as GmVec3, and an empty array. A
// non-null result therefore has at least one element.
const GmVec3* CPlugVertexStream::GmVec3AttributeData(EPlugVDcl declaration) const
{
    const SDataDecl* record = DataFindByDecl(declaration);
    if (record == nullptr) {
        return nullptr;
    }
    const std::vector<GmVec3>* values = record->Values().Values<GmVec3>();
    return values == nullptr || values->empty() ? nullptr : values->data();
}

bool CPlugVertexStream::GetTexCoordSet(EPlugVDcl declaration, GxTexCoordSet& out) const
{
    if (!PlugVDclIsTexCoord(declaration)) {
        return false;
    }
    const SDataDecl* record = DataFindByDecl(declaration);
    return record != nullptr && record->Values().ToTexCoordSet(out);
}

// Sums one value's size for each declaration, including those with SkipVision set.
u32 CPlugVertexStream::GetStrideTotal() const
{
    u32 total = 0;
    for (const SDataDecl& record : DataDeclarations()) {
        total += PlugVDclTypeByteCount(record.Type());
    }
    return total;
}

// ---- canonical vertices -------------------------------------------------------

namespace vertex_stream_detail {

struct CanonicalSources {
    const std::vector<GmVec3>* positions = nullptr;
    const std::vector<GmVec3>* normals = nullptr;
    const std::vector<GmVec4>* colors = nullptr;
    // The two present flags tell an absent attribute from one stored in a type that cannot be
    // used, since the pointer is null in both cases. Positions need no flag because a wanted
    // position must be usable either way.
    bool normalPresent = false;
    bool colorPresent = false;
};

// Collects pointers into the resolved content, so they must be used before the stream changes.
CanonicalSources FindCanonicalSources(const CPlugVertexStream& stream)
{
    CanonicalSources sources;
    if (const auto* record = stream.DataFindByDecl(EPlugVDcl_Position);
        record != nullptr && record->Type() == EPlugVDclType_Float3) {
        sources.positions = record->Values().Values<GmVec3>();
    }
    if (const auto* record = stream.DataFindByDecl(EPlugVDcl_Normal); record != nullptr) {
        sources.normalPresent = true;
        if (record->Type() == EPlugVDclType_Float3) {
            sources.normals = record->Values().Values<GmVec3>();
        }
    }
    if (const auto* record = stream.DataFindByDecl(EPlugVDcl_Color0); record != nullptr) {
        sources.colorPresent = true;
        if (record->Type() == EPlugVDclType_Float4) {
            sources.colors = record->Values().Values<GmVec4>();
        }
    }
    return sources;
}

}  // namespace vertex_stream_detail

// Absent normals or colors are acceptable even when wanted; only ones of an unusable type are
// refused. A stream holding just Float3 positions thus passes when normals are asked for, but a
// missing position fails if wanted. At least one usable attribute must exist, wanted or not.
bool CPlugVertexStream::SupportsCanonicalVertices(int wantPositions, int wantNormals, int wantColors) const
{
    const auto sources = vertex_stream_detail::FindCanonicalSources(*this);
    if (wantPositions != 0 && sources.positions == nullptr) {
        return false;
    }
    if (wantNormals != 0 && sources.normalPresent && sources.normals == nullptr) {
        return false;
    }
    if (wantColors != 0 && sources.colorPresent && sources.colors == nullptr) {
        return false;
    }
    return sources.positions != nullptr || sources.normals != nullptr || sources.colors != nullptr;
}

std::vector<GxVertex> CPlugVertexStream::CanonicalVertices(int wantPositions, int wantNormals, int wantColors) const
{
    if (!SupportsCanonicalVertices(wantPositions, wantNormals, wantColors)) {
        return {};
    }
    const auto sources = vertex_stream_detail::FindCanonicalSources(*this);
    // Attributes the stream lacks keep the values a default GxVertex has.
    std::vector<GxVertex> vertices(VertexCount());
    const std::size_t count = vertices.size();
    if (sources.positions != nullptr) {
        // The shorter length bounds the loop because a caller of MutableAttributeValues can change
        // an array's length without changing the vertex count.
        for (std::size_t i = 0; i < std::min(count, sources.positions->size()); ++i) {
            vertices[i].position = (*sources.positions)[i];
        }
    }
    if (sources.normals != nullptr) {
        for (std::size_t i = 0; i < std::min(count, sources.normals->size()); ++i) {
            vertices[i].normal = (*sources.normals)[i];
        }
    }
    if (sources.colors != nullptr) {
        for (std::size_t i = 0; i < std::min(count, sources.colors->size()); ++i) {
            const GmVec4& c = (*sources.colors)[i];
            vertices[i].color = {c.x, c.y, c.z, c.w};
        }
    }
    return vertices;
}

const CFastBuffer<GxVertex>* CPlugVertexStream::GetGxVertexs(int wantPositions, int wantNormals, int wantColors) const
{
    if (!SupportsCanonicalVertices(wantPositions, wantNormals, wantColors)) {
        return nullptr;
    }
    // Each successful call rebuilds the one shared buffer, even though the method is const, so
    // earlier results change with it and concurrent calls on one stream need outside locking.
    canonicalVertexView_.Values() = CanonicalVertices(wantPositions, wantNormals, wantColors);
    return &canonicalVertexView_;
}

// ---- flags --------------------------------------------------------------------

void CPlugVertexStream::SetIsStatic(int isStatic)
{
    const bool value = isStatic != 0;
    // Setting the value it already has does not mark the stream dirty.
    if (value != isStatic_) {
        isStatic_ = value;
        dirty_ = true;
    }
}

void CPlugVertexStream::SetDirtyVision(int dirtyVision)
{
    const bool value = dirtyVision != 0;
    if (value != dirtyVision_) {
        dirtyVision_ = value;
        dirty_ = true;
    }
}

// ---- whole content ------------------------------------------------------------

bool CPlugVertexStream::ContentIsValid(const VertexStreamContent& content)
{
    const SDataDecl* previous = nullptr;
    for (const SDataDecl& record : content.declarations) {
        // The space must be the one fixed for the declaration, since SetMult picks its transform
        // by it, and each array must hold exactly the stream's vertex count.
        if (!PlugVDclIsValid(record.Declaration()) || !PlugVDclTypeIsMaterialized(record.Type())
            || record.Space() != PlugVDclSpace(record.Declaration()) || record.Values().Type() != record.Type()
            || record.Count() != content.vertexCount) {
            return false;
        }
        // Requiring a strict increase checks order and uniqueness at once: 3, 5 passes, while 5, 3
        // and 3, 3 both fail.
        if (previous != nullptr && !(record.Declaration() > previous->Declaration())) {
            return false;
        }
        previous = &record;
    }
    return true;
}

// Takes the content by value, so sorting and a failed check affect only the copy, and the stream
// keeps its old content and model.
bool CPlugVertexStream::InstallContent(VertexStreamContent content)
{
    vertex_stream_detail::SortDeclarations(content.declarations);
    if (!ContentIsValid(content)) {
        return false;
    }
    // The model goes only after valid content is in place, since Resolved prefers a model over
    // ownedContent_.
    ownedContent_ = std::move(content);
    streamModel_.Clear();
    return true;
}

bool CPlugVertexStream::ReplaceContent(u32 vertexCount, std::vector<SDataDecl> declarations)
{
    return InstallContent(VertexStreamContent{vertexCount, std::move(declarations)});
}

// Splits the vertices into one array per attribute. Positions are always stored, so an empty span
// gives a valid stream of zero vertices with a position record.
bool CPlugVertexStream::SetCanonicalGxVertices(std::span<const GxVertex> vertices, int hasNormals, int hasColors)
{
    const std::size_t count = vertices.size();
    std::vector<GmVec3> positions(count);
    for (std::size_t i = 0; i < count; ++i) {
        positions[i] = vertices[i].position;
    }
    std::vector<SDataDecl> declarations;
    declarations.emplace_back(EPlugVDcl_Position, EPlugVDclType_Float3, EPlugVDclSpace::Point, false,
                              VertexAttributeValues(std::move(positions)));
    if (hasNormals != 0) {
        std::vector<GmVec3> normals(count);
        for (std::size_t i = 0; i < count; ++i) {
            normals[i] = vertices[i].normal;
        }
        declarations.emplace_back(EPlugVDcl_Normal, EPlugVDclType_Float3, EPlugVDclSpace::Direction, false,
                                  VertexAttributeValues(std::move(normals)));
    }
    if (hasColors != 0) {
        std::vector<GmVec4> colors(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& c = vertices[i].color;
            colors[i] = GmVec4{c[0], c[1], c[2], c[3]};
        }
        declarations.emplace_back(EPlugVDcl_Color0, EPlugVDclType_Float4, EPlugVDclSpace::Invariant, false,
                                  VertexAttributeValues(std::move(colors)));
    }
    if (!ReplaceContent(static_cast<u32>(count), std::move(declarations))) {
        return false;
    }
    // ReplaceContent leaves the flags alone, so the change is marked here.
    dirty_ = true;
    return true;
}

// Builds a new layout from the sources: declarations, types and flags are taken over, but no
// vertex values. The new list is kept apart until the end, so a refusal leaves this stream
// unchanged and this stream may itself be among the sources.
bool CPlugVertexStream::AllocateFromSources(const std::vector<SStreamOrDeclType>& sources, u32 vertexCount)
{
    std::vector<SDataDecl> declarations;
    const auto find = [&](EPlugVDcl declaration) -> const SDataDecl* {
        for (const SDataDecl& record : declarations) {
            if (record.Declaration() == declaration) {
                return &record;
            }
        }
        return nullptr;
    };

    bool usedStream = false;
    bool notedStatic = isStatic_;
    bool notedDirtyVision = dirtyVision_;
    for (const SStreamOrDeclType& entry : sources) {
        if (const auto* link = std::get_if<CMwNodRef<CPlugVertexStream>>(&entry.source)) {
            const CPlugVertexStream* stream = link->Get();
            if (stream == nullptr) {
                continue;
            }
            usedStream = true;
            // Each non-null stream overwrites the noted flags, so the last one in the list decides
            // them.
            notedStatic = stream->IsStatic();
            notedDirtyVision = stream->DirtyVision();
            for (const SDataDecl& record : stream->DataDeclarations()) {
                // A declaration that several sources share is added once, from the first that has
                // it. Later streams must agree on type and SkipVision, while a bare declaration
                // must agree on type alone.
                if (const SDataDecl* existing = find(record.Declaration())) {
                    if (existing->Type() != record.Type() || existing->SkipVision() != record.SkipVision()) {
                        return false;
                    }
                    continue;
                }
                declarations.emplace_back(record.Declaration(), record.Type(), record.Space(), record.SkipVision(),
                                          VertexAttributeValues(record.Type(), vertexCount));
            }
            continue;
        }
        const auto& spec = std::get<StandaloneDeclSpec>(entry.source);
        if (!PlugVDclIsValid(spec.declaration) || !PlugVDclTypeIsMaterialized(spec.type)) {
            return false;
        }
        if (const SDataDecl* existing = find(spec.declaration)) {
            if (existing->Type() != spec.type) {
                return false;
            }
            continue;
        }
        declarations.emplace_back(spec.declaration, spec.type, PlugVDclSpace(spec.declaration), false,
                                  VertexAttributeValues(spec.type, vertexCount));
    }
    if (!ReplaceContent(vertexCount, std::move(declarations))) {
        return false;
    }
    // With bare declarations only, the stream keeps the flags it had.
    if (usedStream) {
        isStatic_ = notedStatic;
        dirtyVision_ = notedDirtyVision;
    }
    dirty_ = true;
    return true;
}

bool CPlugVertexStream::AllocateFromStreams(const CFastBuffer<SStreamOrDeclType>& sources, u32 vertexCount)
{
    return AllocateFromSources(sources.Values(), vertexCount);
}

// ---- edits --------------------------------------------------------------------

void CPlugVertexStream::SetVertexCount(u32 count)
{
    DetachModel();
    // Every array is resized along with vertexCount, because validation and the edits rely on the
    // two being equal.
    for (SDataDecl& record : ownedContent_.declarations) {
        record.values_.Resize(count);
    }
    ownedContent_.vertexCount = count;
    dirty_ = true;
}

// Moves a range in every attribute alike, so each vertex stays whole, and leaves the vertex count
// as it is. A count of 0 within range still succeeds, detaches the model and sets dirty.
bool CPlugVertexStream::MoveAt(u32 destinationIndex, u32 sourceIndex, u32 count)
{
    const u32 size = VertexCount();
    if (destinationIndex > size || sourceIndex > size || count > size - destinationIndex
        || count > size - sourceIndex) {
        return false;
    }
    DetachModel();
    for (SDataDecl& record : ownedContent_.declarations) {
        record.values_.MoveRange(destinationIndex, sourceIndex, count);
    }
    dirty_ = true;
    return true;
}

bool CPlugVertexStream::RemoveAt(u32 index, u32 count)
{
    const u32 size = VertexCount();
    // The range must lie fully inside: with 10 vertices, index 7 and count 3 leaves 7, while count
    // 4 is refused.
    if (index > size || count > size - index) {
        return false;
    }
    DetachModel();
    for (SDataDecl& record : ownedContent_.declarations) {
        record.values_.Erase(index, count);
    }
    ownedContent_.vertexCount -= count;
    dirty_ = true;
    return true;
}

bool CPlugVertexStream::AllocateMoreAt(u32 insertIndex, u32 insertCount)
{
    const u32 size = VertexCount();
    // An index equal to the size appends. The second test keeps the new total within 32 bits.
    if (insertIndex > size || insertCount > 0xFFFFFFFFu - size) {
        return false;
    }
    DetachModel();
    for (SDataDecl& record : ownedContent_.declarations) {
        record.values_.InsertDefault(insertIndex, insertCount);
    }
    ownedContent_.vertexCount += insertCount;
    dirty_ = true;
    return true;
}

bool CPlugVertexStream::DataSetSkipVision(EPlugVDcl declaration, int skipVision)
{
    if (!HasDeclaration(declaration)) {
        return false;
    }
    DetachModel();
    // Cannot be null: the declaration was found in the resolved content, which detaching has just
    // copied in.
    OwnedFindByDecl(declaration)->skipVision_ = skipVision != 0;
    dirty_ = true;
    return true;
}

// Relabels a record while keeping its values, so both declarations must have the same default
// type. The new one must not be present yet, which also refuses renaming a declaration to itself.
bool CPlugVertexStream::DataChgDecl(EPlugVDcl newDeclaration, EPlugVDcl oldDeclaration)
{
    if (!PlugVDclIsValid(newDeclaration) || !PlugVDclIsValid(oldDeclaration)
        || PlugVDclDefaultType(newDeclaration) != PlugVDclDefaultType(oldDeclaration)
        || !HasDeclaration(oldDeclaration) || HasDeclaration(newDeclaration)) {
        return false;
    }
    DetachModel();
    SDataDecl* record = OwnedFindByDecl(oldDeclaration);
    record->declaration_ = newDeclaration;
    // The space follows the declaration; keeping the old one would make ContentIsValid fail and
    // SetMultAt transform the values wrongly.
    record->space_ = PlugVDclSpace(newDeclaration);
    // The new number may belong elsewhere in the list, and the binary search needs the order
    // restored.
    vertex_stream_detail::SortDeclarations(ownedContent_.declarations);
    dirty_ = true;
    return true;
}

bool CPlugVertexStream::SetAttributeValues(EPlugVDcl declaration, VertexAttributeValues values, bool skipVision)
{
    if (!PlugVDclIsValid(declaration) || !PlugVDclTypeIsMaterialized(values.Type())
        || values.Count() != VertexCount()) {
        return false;
    }
    DetachModel();
    std::vector<SDataDecl>& declarations = ownedContent_.declarations;
    const std::size_t index = vertex_stream_detail::LowerBound(declarations, declaration);
    // Read before values is moved from, as its type could no longer be relied on afterwards.
    const EPlugVDclType type = values.Type();
    if (index < declarations.size() && declarations[index].Declaration() == declaration) {
        // A replaced record keeps its own SkipVision; the skipVision argument counts only for a
        // newly added one.
        const bool keptSkipVision = declarations[index].skipVision_;
        declarations[index] = SDataDecl(declaration, type, PlugVDclSpace(declaration), keptSkipVision,
                                        std::move(values));
    } else {
        declarations.insert(declarations.begin() + static_cast<std::ptrdiff_t>(index),
                            SDataDecl(declaration, type, PlugVDclSpace(declaration), skipVision, std::move(values)));
    }
    dirty_ = true;
    return true;
}

bool CPlugVertexStream::SetAttributeValueAt(EPlugVDcl declaration, u32 index, const VertexAttributeValue& value)
{
    const SDataDecl* record = DataFindByDecl(declaration);
    // The held alternative must match the array's, so one element cannot change the record's type.
    // All tests come before detaching, so a refusal keeps the model.
    if (record == nullptr || index >= record->Count()
        || value.index() != record->Values().StorageValues().index()) {
        return false;
    }
    DetachModel();
    OwnedFindByDecl(declaration)->values_.SetValueAt(index, value);
    dirty_ = true;
    return true;
}

// Detaches at once, even if the caller then changes nothing. The pointer is lost when records are
// added, replaced or reordered.
VertexAttributeValues* CPlugVertexStream::MutableAttributeValues(EPlugVDcl declaration)
{
    if (!HasDeclaration(declaration)) {
        return nullptr;
    }
    DetachModel();
    return &OwnedFindByDecl(declaration)->values_;
}

bool CPlugVertexStream::SetMultAt(u32 destinationIndex, const CPlugVertexStream* source, const GmIso4& transform,
                                  GmBoxAligned* boundingBox)
{
    const u32 size = VertexCount();
    if (source == nullptr || source->VertexCount() == 0 || destinationIndex > size
        || source->VertexCount() > size - destinationIndex) {
        return false;
    }
    // Every source declaration must exist here with equal type and space before anything is
    // written, so the stream is never half updated. Declarations found only here keep their
    // values.
    for (const SDataDecl& from : source->DataDeclarations()) {
        const SDataDecl* here = DataFindByDecl(from.Declaration());
        if (here == nullptr || here->Type() != from.Type() || here->Space() != from.Space()) {
            return false;
        }
    }
    // Copied first: the source may be this stream or its model, which
    // detaching can release.
    const u32 sourceCount = source->VertexCount();
    const std::vector<SDataDecl> sourceDeclarations = source->DataDeclarations();
    DetachModel();
    for (const SDataDecl& from : sourceDeclarations) {
        OwnedFindByDecl(from.Declaration())->SetMult(destinationIndex, from, sourceCount, transform, boundingBox);
    }
    dirty_ = true;
    return true;
}

// ---- model --------------------------------------------------------------------

bool CPlugVertexStream::WouldCreateModelCycle(const CPlugVertexStream* source) const
{
    // Starts at source itself, so making a stream its own model counts as a cycle. Null gives
    // false.
    for (const CPlugVertexStream* stream = source; stream != nullptr; stream = stream->streamModel_.Get()) {
        if (stream == this) {
            return true;
        }
    }
    return false;
}

void CPlugVertexStream::SetStreamModel(CPlugVertexStream* source)
{
    if (source == streamModel_.Get()) {
        return;
    }
    if (source == nullptr) {
        DetachModel();
        return;
    }
    if (WouldCreateModelCycle(source)) {
        return;
    }
    // The flags are copied once, when the model is set. Later changes to the source's flags do not
    // show here, whereas its content does.
    isStatic_ = source->isStatic_;
    dirtyVision_ = source->dirtyVision_;
    dirty_ = source->dirty_;
    streamModel_.MwSetNod(source);
    // Emptied because reads now go to the model; DetachModel refills it.
    ownedContent_ = VertexStreamContent{};
}

// Resolved follows the whole chain: if this stream shows B and B shows C, it receives C's content
// and no longer depends on either. The flags stay as they are, so callers set dirty themselves.
void CPlugVertexStream::DetachModel()
{
    if (!streamModel_) {
        return;
    }
    // Copy before letting go: the reference may be the model's last.
    ownedContent_ = streamModel_->Resolved();
    streamModel_.Clear();
}

// Drops own content only; a stream with a model stays linked to it.
void CPlugVertexStream::Release()
{
    if (!streamModel_) {
        ownedContent_ = VertexStreamContent{};
    }
}

// Brings each array back to the stored vertex count after detaching, without setting dirty.
void CPlugVertexStream::Alloc()
{
    DetachModel();
    for (SDataDecl& record : ownedContent_.declarations) {
        record.values_.Resize(ownedContent_.vertexCount);
    }
}
