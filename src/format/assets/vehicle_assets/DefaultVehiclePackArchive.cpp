/*
 * Turns five files of an opened vehicle pack into one DefaultVehiclePackData. LoadFromPack takes
 * each file's path from a resolved asset graph, extracts the bytes and hands them to one reader
 * per file, which locates the GBX body or decodes the image and fills its part of the vehicle. The
 * readers insist on an exact layout and answer with false, so a single bad file makes the whole
 * load return nothing. Order matters in one place: the fake-contact texture is stored inside the
 * material set, so that set has to be read first.
 */
#include "format/assets/vehicle_assets/DefaultVehiclePackArchive.h"

#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "format/archive/ArchiveByteReader.h"
#include "format/archive/GbxChunkMarkers.h"
#include "format/archive/GbxReferenceTable.h"
#include "format/archive/NodeReference.h"
#include "format/archive/ids/MwIds.h"
#include "format/archive/ids/PlugIds.h"
#include "format/archive/ids/SceneIds.h"
#include "format/assets/AssetFileLimits.h"
#include "format/assets/image/TgaImage.h"
#include "format/assets/vehicle_assets/VehicleTuningAssembly.h"
#include "format/pack/CPlugFilePack.h"

#include <array>
#include <limits>
#include <new>
#include <string>

namespace DodoFormat {

namespace vehicle_pack_detail {

constexpr u32 EndMarker = GbxChunkMarkers::End;

constexpr u32 TuningSetClass = SceneIds::TuningSet::ClassId;
constexpr u32 InitialParametersClass = SceneIds::VehicleInitialParameters::ClassId;
constexpr u32 MaterialSetClass = MwIds::MaterialSet::ClassId;
constexpr u32 MaterialClass = SceneIds::VehicleMaterial::ClassId;
constexpr u32 WheelSettingsClass = SceneIds::WheelSettings::ClassId;
constexpr u32 FakeContactTextureClass = PlugIds::FakeContactTexture::ClassId;

constexpr u32 InitialParametersChunk = SceneIds::VehicleInitialParameters::ParametersChunk;
// The chunk id, eight reals and the end marker: 4 + 8 * 4 + 4 = 40 bytes.
constexpr u32 InitialParametersTailSize = 40;
constexpr u32 MaterialTextureChunk = SceneIds::VehicleMaterial::TextureChunk;
constexpr u32 MaterialBlendChunk = SceneIds::VehicleMaterial::BlendChunk;
constexpr u32 MaterialContactChunk = SceneIds::VehicleMaterial::ContactChunk;
constexpr u32 MaterialFeedbackChunk = SceneIds::VehicleMaterial::FeedbackChunk;
constexpr u32 NoTextureReference = NoneNodeIndex;
// Inclusive: a set of 31 materials is accepted, one of 32 is refused.
constexpr u32 MaxVehicleMaterials = 31;
constexpr u32 WheelSettingsChunk = SceneIds::WheelSettings::WheelsChunk;
constexpr u32 WheelCount = 4;
constexpr u32 WheelIdTableLimit = 32;
constexpr u32 ReaderIdTableLimit = 32;

// In file order, which puts the rear right wheel before the rear left. WheelSurfaces runs parallel
// to this array: entry i names the surface whose id string is entry i here, so both must be
// reordered together.
constexpr std::array<const char*, WheelCount> WheelNames = {"FLSurf", "FRSurf", "RRSurf", "RLSurf"};
constexpr std::array<VehicleWheelSurfaceId, WheelCount> WheelSurfaces = {
    VehicleWheelSurfaceId::FrontLeft,
    VehicleWheelSurfaceId::FrontRight,
    VehicleWheelSurfaceId::RearRight,
    VehicleWheelSurfaceId::RearLeft,
};

// The class and body offset of a GBX read in place; files must fit 32 bits.
bool LocateBody(const std::vector<u8>& bytes, u32 expectedClass, u32& bodyOffset)
{
    // The size is tested before the casts to u32 here and in the readers; a file of 2^32 + 16
    // bytes would otherwise be taken for one of 16 bytes.
    if (bytes.empty() || bytes.size() > std::numeric_limits<u32>::max()) {
        return false;
    }
    u32 classId = 0;
    return LocateGbxBody(bytes.data(), static_cast<u32>(bytes.size()), classId, bodyOffset) &&
           classId == expectedClass;
}

// Points into the graph, so the result must not outlive it. Null for a class outside
// ExpectedClassIds; LoadFromPack dereferences the result directly because the five classes it asks
// for are all in that list.
const std::string* NodePath(const InstalledVehicleAssetGraph& graph, u32 classId)
{
    const InstalledVehicleAssetNode* node = graph.FindNode(classId);
    return node != nullptr ? &node->path : nullptr;
}

}  // namespace vehicle_pack_detail

bool ReadPackFileBytes(const CPlugFilePack& pack, std::string_view path, std::vector<u8>& out)
{
    out.clear();
    if (path.empty()) {
        return false;
    }
    try {
        // The pack reads into a local vector, so whatever a failed read leaves behind does not
        // reach out, which was emptied above.
        std::vector<u8> bytes;
        if (!pack.ReadFile(path, bytes, MaxAssetFileBytes) || bytes.empty()) {
            return false;
        }
        out = std::move(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
}

// Reads the parameters from the end of the file backwards: the chunk is expected to be the last 40
// bytes, and whatever lies between the body's start and that tail is passed over without being
// parsed.
bool ReadVehicleInitialParameters(const std::vector<u8>& bytes, ReplayVehicleSourceDefinition& vehicle)
{
    using vehicle_pack_detail::InitialParametersTailSize;
    u32 bodyOffset = 0;
    if (!vehicle_pack_detail::LocateBody(bytes, vehicle_pack_detail::InitialParametersClass, bodyOffset)) {
        return false;
    }
    const u32 size = static_cast<u32>(bytes.size());
    // The size is compared first because the subtraction is unsigned: 30 - 40 would wrap to a huge
    // number and let a short file through. With 200 bytes the tail starts at 160, so a body offset
    // up to 160 is accepted and 161 is refused, which keeps the tail from overlapping the header.
    if (size < InitialParametersTailSize || bodyOffset > size - InitialParametersTailSize) {
        return false;
    }
    ArchiveByteReader reader;
    if (!reader.Reset(bytes.data(), size, vehicle_pack_detail::ReaderIdTableLimit) ||
        !reader.Seek(size - InitialParametersTailSize) ||
        !reader.ExpectNat32(vehicle_pack_detail::InitialParametersChunk)) {
        return false;
    }
    VehicleInitialParameters parameters;
    GmVec3& center = parameters.waterBoxLocal.center;
    GmVec3& half = parameters.waterBoxLocal.halfExtents;
    // Speeds first, then the box centre and its half extents. The end marker must use up the last
    // bytes, which confirms that the tail had the expected size.
    if (!reader.ReadReal(parameters.linearSpeedCap) || !reader.ReadReal(parameters.reverseGearSpeedThreshold) ||
        !reader.ReadReal(center.x) || !reader.ReadReal(center.y) || !reader.ReadReal(center.z) ||
        !reader.ReadReal(half.x) || !reader.ReadReal(half.y) || !reader.ReadReal(half.z) ||
        !reader.ExpectNat32(vehicle_pack_detail::EndMarker) || reader.Remaining() != 0) {
        return false;
    }
    // Assigned only after the last check, so a refused file leaves the earlier parameters
    // untouched.
    vehicle.initialParameters = parameters;
    return true;
}

bool SkipUnknownVehicleChunk(ArchiveByteReader& reader) { return reader.SkipMarkedChunk(); }

// Reads chunks until the end marker, in whatever order they come. Each of the four known chunks
// must occur exactly once; the values gather in a local and reach material only when the node is
// complete.
bool ReadVehicleMaterialNode(ArchiveByteReader& reader, VehicleMaterialDefinition& material)
{
    using namespace vehicle_pack_detail;
    VehicleMaterialDefinition read;
    bool hasTexture = false;
    bool hasBlend = false;
    bool hasContact = false;
    bool hasFeedback = false;
    for (;;) {
        u32 chunkId = 0;
        if (!reader.ReadNat32(chunkId)) {
            return false;
        }
        if (chunkId == EndMarker) {
            break;
        }
        switch (chunkId) {
        case MaterialTextureChunk: {
            u32 textureReference = 0;
            // The flag is tested before the reads, so a repeated chunk fails the node instead of
            // overwriting the first one's values. The other known chunks follow the same rule.
            if (hasTexture || !reader.ReadNat32(textureReference) || !reader.ReadReal(read.fakeContactPeriodX) ||
                !reader.ReadReal(read.fakeContactPeriodZ)) {
                return false;
            }
            // Only the presence of a reference is kept, not its index: the texture itself is
            // loaded from its own file and shared through the material set.
            read.usesFakeContactTexture = textureReference != NoTextureReference;
            hasTexture = true;
            break;
        }
        case MaterialBlendChunk:
            // Stored x, w, y, z.
            if (hasBlend || !reader.ReadReal(read.blendableValues.x) || !reader.ReadReal(read.blendableValues.w) ||
                !reader.ReadReal(read.blendableValues.y) || !reader.ReadReal(read.blendableValues.z)) {
                return false;
            }
            hasBlend = true;
            break;
        case MaterialContactChunk: {
            u8 naturalId = 0;
            if (hasContact || !reader.ReadNat8(naturalId) || !reader.ReadReal(read.fakeContactSpeedScale) ||
                !reader.ReadReal(read.fakeContactDepthMax)) {
                return false;
            }
            read.naturalId = naturalId;
            hasContact = true;
            break;
        }
        case MaterialFeedbackChunk:
            if (hasFeedback || !reader.ReadReal(read.feedbackSpeedDivisor) || !reader.ReadReal(read.feedbackScale)) {
                return false;
            }
            hasFeedback = true;
            break;
        default:
            // The size stored with an unknown chunk is the only way to find the next chunk id, so
            // a chunk that cannot be skipped ends the read.
            if (!SkipUnknownVehicleChunk(reader)) {
                return false;
            }
            break;
        }
    }
    // A missing chunk would leave default values that look like real ones. The bound on naturalId
    // is needed because ReadVehicleMaterialSet uses it as an index into a table of exactly that
    // many entries.
    if (!hasTexture || !hasBlend || !hasContact || !hasFeedback || read.naturalId >= EPlugSurfaceMaterialId_Count) {
        return false;
    }
    material = read;
    return true;
}

// Reads a fixed header, then count material nodes, each with its index and class id in front, and
// finally builds the lookup from natural surface id to material. The set is built in a local and
// handed over at the end.
bool ReadVehicleMaterialSet(const std::vector<u8>& bytes, ReplayVehicleSourceDefinition& vehicle)
{
    using namespace vehicle_pack_detail;
    u32 bodyOffset = 0;
    if (!LocateBody(bytes, MaterialSetClass, bodyOffset)) {
        return false;
    }
    ArchiveByteReader reader;
    if (!reader.Reset(bytes.data(), static_cast<u32>(bytes.size()), ReaderIdTableLimit) || !reader.Seek(bodyOffset)) {
        return false;
    }
    u32 nonZero = 0;
    u32 count = 0;
    // The value after the 1 only has to be non-zero and is not used further. The count must lie
    // between 1 and 31, so the lookup built below has at least one material to point to.
    if (!reader.ExpectNat32(MaterialSetClass) || !reader.ExpectNat32(MaterialClass) || !reader.ExpectNat32(1) ||
        !reader.ReadNat32(nonZero) || nonZero == 0 || !reader.ReadNat32(count) || count < 1 ||
        count > MaxVehicleMaterials) {
        return false;
    }
    try {
        VehicleMaterialSetDefinition set;
        set.materials.reserve(MaxVehicleMaterials);
        u32 previousNode = 0;
        for (u32 i = 0; i < count; ++i) {
            u32 nodeIndex = 0;
            VehicleMaterialDefinition material;
            // Node indices must rise strictly, and starting from 0 makes the first one at least 1.
            // Indices 1, 2, 5 pass; 1, 3, 3 fail at the third node, so no index can occur twice.
            if (!reader.ReadNat32(nodeIndex) || nodeIndex <= previousNode || !reader.ExpectNat32(MaterialClass) ||
                !ReadVehicleMaterialNode(reader, material)) {
                return false;
            }
            previousNode = nodeIndex;
            set.materials.push_back(material);
        }
        // The set's own end marker, separate from the one that closed the last material node, must
        // be the last thing in the file.
        if (!reader.ExpectNat32(EndMarker) || reader.Remaining() != 0) {
            return false;
        }
        // Ids that no material claims keep 0 and so fall back to the first material.
        set.materialIndexByNaturalId.assign(EPlugSurfaceMaterialId_Count, 0);
        for (u32 i = 0; i < set.materials.size(); ++i) {
            // If two materials share an id, the later one wins: with materials 2 and 5 both on id
            // 7, entry 7 ends up as 5.
            set.materialIndexByNaturalId[set.materials[i].naturalId] = i;
        }
        // Replaces the whole set, including a fake-contact texture stored in an earlier one, so
        // the texture must be read again after this.
        vehicle.materials = std::move(set);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Expects the wheel chunk right at the body's start, with exactly four wheels in the order of
// WheelNames.
bool ReadVehicleWheelContactSettings(const std::vector<u8>& bytes, ReplayVehicleSourceDefinition& vehicle)
{
    using namespace vehicle_pack_detail;
    u32 bodyOffset = 0;
    if (!LocateBody(bytes, WheelSettingsClass, bodyOffset) || bodyOffset > bytes.size()) {
        return false;
    }
    try {
        ArchiveByteReader reader;
        if (!reader.Reset(bytes.data(), static_cast<u32>(bytes.size()), WheelIdTableLimit) ||
            !reader.Seek(bodyOffset) || !reader.ExpectNat32(WheelSettingsChunk) || !reader.ExpectNat32(WheelCount)) {
            return false;
        }
        for (u32 i = 0; i < WheelCount; ++i) {
            u32 killsLateral = 0;
            u32 axle = 0;
            DodoFormat::CMwIdArchiveCodec::Record id;
            // The id string must match the name expected at this position. A file with the right
            // names in another order is refused rather than sorted, since the surface is chosen by
            // position alone.
            if (!reader.ReadNat32(killsLateral) || !reader.ReadNat32(axle) || !reader.ReadMwId(id) ||
                id.name != WheelNames[i]) {
                return false;
            }
            VehicleWheelContactSettings settings;
            settings.surfaceId = WheelSurfaces[i];
            // Both numbers are read as flags: every non-zero value counts as set, so an axle of 1
            // or 2 means front and only 0 means rear.
            settings.killsLateralSpeedOnContact = killsLateral != 0;
            settings.axle = axle != 0 ? VehicleWheelAxle::Front : VehicleWheelAxle::Rear;
            vehicle.wheelContactSettings[i] = settings;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The final word is the vehicle's own completeness test, the same one
    // ReplayVehicleSourceBundle relies on.
    return vehicle.HasCompleteWheelContactSettings();
}

bool ReadVehicleFakeContactTexture(const std::vector<u8>& bytes, ReplayVehicleSourceDefinition& vehicle)
{
    // Checked before decoding, because without a material set there is nowhere to store the
    // texture.
    if (!vehicle.materials.has_value()) {
        return false;
    }
    std::optional<TgaImage> image = DecodeTga(bytes.data(), bytes.size());
    // The image must be square with the fixed side and have 24 bits per pixel. The decoded byte
    // count is compared as well, so rgbPixels has the exact length the definition expects.
    if (!image.has_value() ||
        !image->HasFormat(VehicleFakeContactTextureSide, VehicleFakeContactTextureSide, 24) ||
        image->pixels.size() != VehicleFakeContactTexturePixelBytes) {
        return false;
    }
    VehicleFakeContactTextureDefinition texture;
    texture.width = VehicleFakeContactTextureSide;
    texture.height = VehicleFakeContactTextureSide;
    texture.rgbPixels = std::move(image->pixels);
    vehicle.materials->fakeContactTexture = std::move(texture);
    return true;
}

// Resolves the graph itself, for callers that do not already have one.
std::optional<DefaultVehiclePackData> DefaultVehiclePackArchive::LoadFromPack(const CPlugFilePack& pack)
{
    const std::optional<InstalledVehicleAssetGraph> graph = InstalledVehicleAssetGraph::ResolveFromPack(pack);
    if (!graph.has_value()) {
        return std::nullopt;
    }
    return LoadFromPack(pack, *graph);
}

std::optional<DefaultVehiclePackData> DefaultVehiclePackArchive::LoadFromPack(const CPlugFilePack& pack,
                                                                              const InstalledVehicleAssetGraph& graph)
{
    using namespace vehicle_pack_detail;
    // A valid graph has a non-empty path in every slot, which the NodePath calls below depend on.
    if (!graph.IsValid()) {
        return std::nullopt;
    }
    try {
        std::vector<u8> tuningBytes;
        std::vector<u8> initialBytes;
        std::vector<u8> materialBytes;
        std::vector<u8> wheelBytes;
        std::vector<u8> textureBytes;
        // The chain stops at the first file that cannot be read and leaves the later vectors
        // empty. The tuning set comes first so that its bytes are available for the tuning load
        // below even when another file is missing.
        const bool extracted = ReadPackFileBytes(pack, *NodePath(graph, TuningSetClass), tuningBytes) &&
                               ReadPackFileBytes(pack, *NodePath(graph, InitialParametersClass), initialBytes) &&
                               ReadPackFileBytes(pack, *NodePath(graph, MaterialSetClass), materialBytes) &&
                               ReadPackFileBytes(pack, *NodePath(graph, WheelSettingsClass), wheelBytes) &&
                               ReadPackFileBytes(pack, *NodePath(graph, FakeContactTextureClass), textureBytes);

        DefaultVehiclePackData data;
        // No reader runs unless all five files were extracted. The material set must stay ahead of
        // the texture, which is written into it.
        const bool decoded = extracted && ReadVehicleInitialParameters(initialBytes, data.vehicle) &&
                             ReadVehicleMaterialSet(materialBytes, data.vehicle) &&
                             ReadVehicleWheelContactSettings(wheelBytes, data.vehicle) &&
                             ReadVehicleFakeContactTexture(textureBytes, data.vehicle);

        // The tuning is loaded whatever happened above, so its diagnostics
        // show even when another file spoils the load.
        std::optional<ReplayVehicleTuningDefinition> tuning = LoadVehicleTuningArchive(tuningBytes);
        // If the tuning file itself was not extracted, the load above ran on an empty vector;
        // decoded is false then, so its result does not matter.
        if (!decoded || !tuning.has_value()) {
            return std::nullopt;
        }
        data.tuning = std::move(*tuning);
        return data;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace DodoFormat
