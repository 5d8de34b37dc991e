#pragma once

#include "engine/core/Types.h"
#include "engine/core/containers/CFastBuffer.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"
#include "engine/rendering/GxVertex.h"
#include "engine/rendering/vertex_attribute/EPlugVDcl.h"
#include "engine/rendering/vertex_attribute/EPlugVDclSpace.h"
#include "engine/rendering/vertex_attribute/EPlugVDclType.h"
#include "engine/rendering/vertex_attribute/VertexAttributeValue.h"
#include "engine/rendering/vertex_attribute/VertexAttributeValues.h"

#include <span>
#include <variant>
#include <vector>

class CPlugVisual;
class GxTexCoordSet;

// The vertices of a mesh, attribute by attribute: a vertex count and one typed
// value array of exactly that many values per declaration present. A stream
// may show another stream's content (its model) until its first edit, which
// copies that content in.
class CPlugVertexStream : public CPlug {
public:
    class SDataDecl {
    public:
        SDataDecl(EPlugVDcl declaration, EPlugVDclType type, EPlugVDclSpace space, bool skipVision,
                  VertexAttributeValues values);

        EPlugVDcl Declaration() const { return declaration_; }
        EPlugVDclType Type() const { return type_; }
        EPlugVDclSpace Space() const { return space_; }
        bool SkipVision() const { return skipVision_; }
        u32 Count() const { return values_.Count(); }
        const VertexAttributeValues& Values() const { return values_; }
        VertexAttributeValues& Values() { return values_; }
        // Raises std::out_of_range for an index not below Count.
        VertexAttributeValue ValueAt(u32 index) const { return values_.ValueAt(index); }

        void Release() { values_.Clear(); }
        void MoveWholeStride(u32 destinationIndex, u32 sourceIndex, u32 count);
        // Inserts insertEndIndex - prefixCount zero values at prefixCount, only
        // when the values hold exactly prefixCount + tailCount.
        void AllocateMoreAt(u32 prefixCount, u32 insertEndIndex, u32 tailCount);
        // -1, 0 or 1 by declaration number; null sorts first.
        static int SortByDecl(const SDataDecl* left, const SDataDecl* right);
        // Writes source's first count values at destinationIndex, transformed by
        // the record's space; Point records widen boundingBox when given.
        void SetMult(u32 destinationIndex, const SDataDecl& source, u32 count, const GmIso4& transform,
                     GmBoxAligned* boundingBox);

    private:
        friend class CPlugVertexStream;

        EPlugVDcl declaration_;
        EPlugVDclType type_;
        EPlugVDclSpace space_;
        bool skipVision_;
        VertexAttributeValues values_;
    };

    struct StandaloneDeclSpec {
        EPlugVDcl declaration = EPlugVDcl_Position;
        EPlugVDclType type = EPlugVDclType_Float3;
    };

    // One source of AllocateFromSources: a stream or a bare declaration.
    struct SStreamOrDeclType {
        explicit SStreamOrDeclType(CPlugVertexStream* stream) : source(CMwNodRef<CPlugVertexStream>(stream)) {}
        SStreamOrDeclType(EPlugVDcl declaration, EPlugVDclType type) : source(StandaloneDeclSpec{declaration, type}) {}

        std::variant<CMwNodRef<CPlugVertexStream>, StandaloneDeclSpec> source;
    };

    struct VertexStreamContent {
        u32 vertexCount = 0;
        std::vector<SDataDecl> declarations;
    };

    CPlugVertexStream() = default;
    ~CPlugVertexStream() override = default;

    static CMwNod* MwNewCPlugVertexStream() { return new CPlugVertexStream(); }

    // Queries read the resolved content (the model chain's end).
    u32 VertexCount() const { return Resolved().vertexCount; }
    bool IsStatic() const { return isStatic_; }
    bool DirtyVision() const { return dirtyVision_; }
    bool IsDirty() const { return dirty_; }
    CPlugVertexStream* StreamModel() const { return streamModel_.Get(); }
    const std::vector<SDataDecl>& DataDeclarations() const { return Resolved().declarations; }

    // outIndex gets the position where the declaration is or would be inserted.
    const SDataDecl* DataFindByDecl(EPlugVDcl declaration, u32* outIndex = nullptr) const;
    bool HasDeclaration(EPlugVDcl declaration) const { return DataFindByDecl(declaration) != nullptr; }
    u32 TexCoordDeclarationCount() const;
    bool CopyAttributeValues(EPlugVDcl declaration, VertexAttributeValues& out) const;
    bool AttributeValueAt(EPlugVDcl declaration, u32 index, VertexAttributeValue& out) const;
    const VertexAttributeValues* AttributeValues(EPlugVDcl declaration) const;
    const GmVec3* GmVec3AttributeData(EPlugVDcl declaration) const;
    bool GetTexCoordSet(EPlugVDcl declaration, GxTexCoordSet& out) const;
    u32 GetStrideTotal() const;

    bool SupportsCanonicalVertices(int wantPositions, int wantNormals, int wantColors) const;
    // Every usable attribute is filled; the flags only decide support.
    std::vector<GxVertex> CanonicalVertices(int wantPositions, int wantNormals, int wantColors) const;
    // Valid until the next call on this stream.
    const CFastBuffer<GxVertex>* GetGxVertexs(int wantPositions, int wantNormals, int wantColors) const;

    void SetDirty(int dirty) { dirty_ = dirty != 0; }
    void SetIsStatic(int isStatic);
    void SetDirtyVision(int dirtyVision);

    // Sorts, validates and installs; drops the model. Touches no flag.
    bool ReplaceContent(u32 vertexCount, std::vector<SDataDecl> declarations);
    bool SetCanonicalGxVertices(std::span<const GxVertex> vertices, int hasNormals, int hasColors);
    bool AllocateFromSources(const std::vector<SStreamOrDeclType>& sources, u32 vertexCount);
    bool AllocateFromStreams(const CFastBuffer<SStreamOrDeclType>& sources, u32 vertexCount);
    // Moves a 3D visual's classic arrays into this stream.
    bool CopyAndClearVisual(CPlugVisual* visual);

    // Edits: each detaches the model when it goes ahead and reports whether it did.
    void SetVertexCount(u32 count);
    bool MoveAt(u32 destinationIndex, u32 sourceIndex, u32 count);
    bool RemoveAt(u32 index, u32 count);
    bool AllocateMoreAt(u32 insertIndex, u32 insertCount);
    bool DataSetSkipVision(EPlugVDcl declaration, int skipVision);
    bool DataChgDecl(EPlugVDcl newDeclaration, EPlugVDcl oldDeclaration);
    bool SetAttributeValues(EPlugVDcl declaration, VertexAttributeValues values, bool skipVision = false);
    bool SetAttributeValueAt(EPlugVDcl declaration, u32 index, const VertexAttributeValue& value);
    // The stream's own values for in-place change; the caller keeps count and
    // type. Does not set dirty.
    VertexAttributeValues* MutableAttributeValues(EPlugVDcl declaration);
    bool SetMultAt(u32 destinationIndex, const CPlugVertexStream* source, const GmIso4& transform,
                   GmBoxAligned* boundingBox);

    // Null detaches; a model chain that reaches this stream is refused.
    void SetStreamModel(CPlugVertexStream* source);
    bool WouldCreateModelCycle(const CPlugVertexStream* source) const;

    static bool ContentIsValid(const VertexStreamContent& content);

protected:
    void DetachModel();
    void Release();
    void Alloc();
    void InitDeclFromDataDecl() {}
    const void* DataFindSharedPtr() const { return nullptr; }
    void StreamModelUpdateDataPtrs() {}

private:
    const VertexStreamContent& Resolved() const;
    SDataDecl* OwnedFindByDecl(EPlugVDcl declaration);
    bool InstallContent(VertexStreamContent content);

    VertexStreamContent ownedContent_;
    CMwNodRef<CPlugVertexStream> streamModel_;
    bool isStatic_ = true;
    bool dirtyVision_ = false;
    bool dirty_ = true;
    mutable CFastBuffer<GxVertex> canonicalVertexView_;
};

using VertexStreamContent = CPlugVertexStream::VertexStreamContent;
