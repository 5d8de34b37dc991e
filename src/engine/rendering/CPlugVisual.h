#pragma once

#include "engine/core/Types.h"
#include "engine/core/containers/CFastBuffer.h"
#include "engine/core/containers/CStridedArray.h"
#include "engine/core/gx/GxBGRAColor.h"
#include "engine/core/gx/GxTexCoordSet.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec2.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/math/GmVec4.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"
#include "engine/rendering/CPlugVertexStream.h"
#include "engine/rendering/GxVertex.h"
#include "engine/rendering/SPlugVDcls.h"
#include "engine/rendering/vertex_attribute/CStridedArrayBytes.h"
#include "engine/rendering/vertex_attribute/EPlugVDcl.h"
#include "engine/rendering/vertex_attribute/EPlugVDclType.h"

#include <memory>
#include <optional>
#include <vector>

class CPlugShader;
class CPlugTree;

// The geometry resource of a plug tree node: vertices in classic arrays
// (subclasses) or in shared vertex streams, texture-coordinate sets, a box,
// optional skin data and state flags. Nothing is drawn.
class CPlugVisual : public CPlug {
public:
    struct State {
        u32 skinIndexCount = 0;
        bool geometryStatic = false;
        bool indexationStatic = true;
        bool vertexNormal = true;
        bool vertexColor = false;
        bool optimizeInVision = false;
        bool featureDirty = true;
        bool visualDirty = true;

        // What a duplicate keeps of its source's state.
        static State ForDuplicate(const State& source);
    };

    struct SSkinData {
        SSkinData() = default;
        SSkinData(const SSkinData&) = delete;
        SSkinData& operator=(const SSkinData&) = delete;

        // Resizes the three bone lists; the weights stay.
        void BoneSetCount(u32 count);

        std::vector<u8> skinIndexWeights;
        std::vector<GmIso4> visualToBoneTransforms;
        std::vector<CMwId> boneIds;
        std::vector<GmBoxAligned> boneLocalBoxes;
    };

    CPlugVisual();
    // A fresh node that keeps only the duplicable part of the source's state.
    CPlugVisual(const CPlugVisual& source);
    CPlugVisual& operator=(const CPlugVisual&) = delete;
    ~CPlugVisual() override;

    // ---- virtual slots, in the engine's order ----
    virtual CPlugVisual* Optimize(int, u32 flags);
    virtual void SetDefaultShaderProperties(CPlugShader* shader);
    virtual void ResetToEmptyVisual(int);
    virtual void ComputeBoundingBox(u32 flags, const CPlugVisual* subVisual);
    virtual int ComputeTangents(u32 texCoordSetIndex, int, int computeTangents, int computeBinormals);
    virtual int SelfWeld(float x, float y, float z, float w, u32 flags);
    virtual void SetVertexCount(u32 count);
    virtual u32 GetTotalVertexCount() const;
    // out must hold GetTotalVertexCount records; nothing for null.
    virtual void GetTotalVertexs(GxVertex* out) const;
    virtual void GetVertexIndexation(u32& outCount, const u16*& outIndices) const;
    virtual u32 GetVertexIndexCount() const;
    virtual u32 GetBytePerVertex() const;
    // Views into the visual's (or its stream's) own storage: writing through
    // them edits the geometry. 1 when the out view was set, else 0.
    virtual int GetStridedVertexElem(CStridedArray<GxBGRAColor>& out, EPlugVDcl declaration);
    virtual int GetStridedVertexElem(CStridedArray<float>& out, EPlugVDcl declaration);
    virtual int GetStridedVertexElem(CStridedArray<GmVec2>& out, EPlugVDcl declaration);
    virtual int GetStridedVertexElem(CStridedArray<GmVec3>& out, EPlugVDcl declaration);
    virtual int GetStridedVertexElem(CStridedArray<GmVec4>& out, EPlugVDcl declaration);
    virtual int GetStridedVertexElem(CStridedArray<unsigned char>& out, EPlugVDcl declaration, EPlugVDclType type);
    virtual SPlugVDcls VStreamOrClassic_GetPlugVDcls() const;
    // The visual's own buffer, valid until the next such call; null when the
    // vertices cannot be given.
    virtual const CFastBuffer<GxVertex>* GetVertexsAll(int wantPositions, int wantNormals, int wantColors) const;
    virtual std::vector<GxVertex> CanonicalVertices(int wantPositions, int wantNormals, int wantColors) const;
    // Replaces the set by default coordinates of its own dimension; the
    // second argument is ignored.
    virtual void GenerateDefaultTexCoord(GxTexCoordSet& set, u32 dimension);
    // Copies classic arrays, indices, sets and skin; shares the first
    // requestedVertexStreamCount streams.
    virtual CMwNodRef<CPlugVisual> Duplicate_ShareGeometryAndIndexation(u32 requestedVertexStreamCount) const;
    // remap, when given, holds one destination per source vertex; 0xFFFF or
    // an index not below the vertex count drops the vertex.
    virtual void CopyGeometry(const CPlugVisual* source, const u16* remap);
    virtual int IsValidForRender() const;
    virtual u32 TexCoordVertexCount() const { return GetTotalVertexCount(); }

    // ---- state ----
    bool HasVertexNormal() const { return state_.vertexNormal; }
    bool HasVertexColor() const { return state_.vertexColor; }
    bool IsGeometryStatic() const { return state_.geometryStatic; }
    bool IsIndexationStatic() const { return state_.indexationStatic; }
    bool IsOptimizedInVision() const { return state_.optimizeInVision; }
    bool IsFeatureDirty() const { return state_.featureDirty; }
    bool IsVisualDirty() const { return state_.visualDirty; }
    u32 SkinIndexCount() const { return state_.skinIndexCount; }
    const State& GetState() const { return state_; }

    void SetGeometryStatic(int value);
    void SetIndexationStatic(int value);
    void SetOptimizeInVision(int value);
    void EnableVertexColor(int value);
    void EnableVertexNormal(int value);

    const CMwId& Id() const { return id; }
    void SetId(const CMwId& value) { id = value; }

    // ---- bounds ----
    const GmBoxAligned& BoundingBox() const { return boundingBox; }
    void SetBoundingBox(const GmBoxAligned& box) { boundingBox = box; }
    void SetBoundingMinMax(const GmVec3& minimum, const GmVec3& maximum);
    // Centre 0, half extents -1: no box.
    void SetBoundingNull();

    // ---- skin ----
    // Only the low three bits count; non-zero gives fresh, empty skin data.
    void SetSkinIndexCount(u32 count);
    const u8* GetSkinIndexWeights() const;
    const SSkinData* SkinData() const { return skinData.get(); }

    // ---- vertices and indices ----
    bool HasRenderableGeometry() const { return GetTotalVertexCount() != 0; }
    bool HasEmptyIndexBuffer() const;
    // Null for a visual that is not a 3D one or has no tangents (binormals).
    const GmVec3* TangentData() const;
    GmVec3* TangentData();
    const GmVec3* BinormalData() const;
    GmVec3* BinormalData();

    // ---- vertex streams ----
    // Streams without the dirty-vision flag stay ahead of flagged ones.
    void VertexStreamAdd(CPlugVertexStream* stream);
    int VertexStreamSub(CPlugVertexStream* stream);
    CPlugVertexStream* VertexStreamGetByDecl(EPlugVDcl declaration) const;
    u32 VertexStreamCount() const { return static_cast<u32>(vertexStreams.size()); }
    // Raises std::out_of_range for an index beyond the list.
    CPlugVertexStream* VertexStreamAt(u32 index) const;
    const CFastBuffer<GxVertex>* VertexStreamGetVertexs(int wantPositions, int wantNormals, int wantColors) const;

    // ---- texture-coordinate sets ----
    u32 TexCoordSetCount() const { return static_cast<u32>(texCoordSets.size()); }
    // Raises std::out_of_range for an index not below the count.
    const GxTexCoordSet& TexCoordSetAt(u32 index) const;
    GxTexCoordSet& TexCoordSetAt(u32 index);
    // Ignored for an index not below the count; the set is moved in.
    void SetTexCoordSetAt(u32 index, GxTexCoordSet&& set);
    // 0 for InvalidEngineIndex or an index not below the count.
    int RemoveTexCoordSetAt(u32 index);
    int ReleaseTexCoordSetAt(u32 index);
    void RemoveTexCoordSetAll();
    void ReleaseTexCoordSetAll();
    // InvalidEngineIndex, leaving the set alone, for an empty set or when
    // eight sets exist; otherwise the new index.
    u32 AddTexCoordSet(GxTexCoordSet&& set);
    // A generated set, scaled and offset only when a scale differs from 1.
    u32 AddTexCoordSet(float uScale, float vScale, u32 flags, float uOffset, float vOffset);
    // -1 on failure.
    int AddDefaultTexCoordSet();
    // Set `index` from the streams when the visual has any, else from the
    // list; 1 when it exists.
    int VStreamOrClassic_GetTexCoordSet(GxTexCoordSet& out, u32 index, CPlugVertexStream** outStream = nullptr) const;
    // The two-dimensional coordinates of set `index`, or null. For stream
    // visuals valid until the next call.
    const GxTexCoord* VStreamOrClassic_GetTexCoord2s(u32 index, CPlugVertexStream** outStream = nullptr) const;

    // ---- shader requirements ----
    u32 VertexStreamTexCoordCount() const;
    bool VertexStreamsHave(EPlugVDcl declaration) const;
    bool RequiresTexCoordInference() const;
    u32 AvailableTexCoordCountForShader() const;
    int EnsureShaderTexCoordSetCount(const CPlugShader& shader);
    bool HasShadowTexCoords() const;
    bool HasLightTexCoords() const;
    bool NeedsShadowTexCoords(const CPlugShader& shader) const;
    bool NeedsLightTexCoords(const CPlugShader& shader) const;
    // Tangent channels are never computed here: always 0.
    int ComputeTangentsForRequirements(int shadow, int light);
    int UpdateRequirementChannels(int shadow, int light);
    // Adapts the visual to the shader; when a tangent channel the shader
    // needs is missing, `shader` becomes `replacement`.
    int UpdateVisualFromShaderRequirement(CPlugShader*& shader, CPlugShader* replacement);

    // ---- copies ----
    CMwNodRef<CPlugVisual> CloneVisual() const;

protected:
    friend class CPlugTree;
    friend class CPlugVertexStream;

    void MarkVisualDirty() { state_.visualDirty = true; }
    void MarkFeatureDirty() { state_.featureDirty = true; }
    void MarkTexCoordSetDirty() { MarkVisualDirty(); }
    bool HasMatchingVertexFormat(const CPlugVisual& other) const;

    // True when at least one listed stream is set.
    bool HasVertexStreams() const;
    // The duplicate as a fresh node that nothing references yet.
    CPlugVisual* NewDuplicate(u32 requestedVertexStreamCount) const;

    CMwId id;
    GmBoxAligned boundingBox;
    std::unique_ptr<SSkinData> skinData;
    std::vector<CMwNodRef<CPlugVertexStream>> vertexStreams;
    std::vector<GxTexCoordSet> texCoordSets;
    mutable CFastBuffer<GxVertex> canonicalVertexView_;
    mutable std::optional<GxTexCoordSet> streamTexCoordView_;
    State state_;
};
