#pragma once

#include "engine/core/Types.h"

// Class and chunk ids of the game classes (family 0x03) that the readers
// meet. A chunk id is its class id plus the chunk's index; chunks that no
// reader interprets are named by that index through Chunk().
namespace DodoFormat::GameIds {

// The base of every collected asset: its identity and description chunks.
namespace Collector {
inline constexpr u32 ClassId = 0x0301A000u;
inline constexpr u32 IdentityHeaderChunk = 0x0301A003u;
inline constexpr u32 FlagsChunk = 0x0301A006u;
inline constexpr u32 IconChunk = 0x0301A007u;
inline constexpr u32 DescriptionChunk = 0x0301A009u;
inline constexpr u32 CollectionIdChunk = 0x0301A00Au;
inline constexpr u32 IdentityChunk = 0x0301A00Bu;
}  // namespace Collector

namespace CollectorList {
inline constexpr u32 ClassId = 0x0301B000u;
inline constexpr u32 ListChunk = 0x0301B000u;
}  // namespace CollectorList

// The vehicle's root node.
namespace VehicleItem {
inline constexpr u32 ClassId = 0x0301C000u;
}

namespace MaterialReplacement {
inline constexpr u32 ClassId = 0x03031000u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace MaterialReplacement

namespace Collection {
inline constexpr u32 ClassId = 0x03033000u;
inline constexpr u32 HeadChunk = 0x03033009u;
inline constexpr u32 SurfaceReplacementsChunk = 0x0303301Du;
inline constexpr u32 WaterOffsetsChunk = 0x0303301Eu;
inline constexpr u32 WaterPlanesChunk = 0x03033022u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
// Old files number two chunks outside the class.
inline constexpr u32 LegacySurfaceReplacementsChunk = 0x5601D808u;
inline constexpr u32 LegacySixteenByteChunk = 0xA803300Du;
}  // namespace Collection

namespace BlockUnitInfo {
inline constexpr u32 ClassId = 0x03036000u;
inline constexpr u32 PlacementChunk = 0x03036000u;
inline constexpr u32 SurfaceChunk = 0x03036001u;
inline constexpr u32 UndergroundChunk = 0x03036002u;
inline constexpr u32 PylonChunk = 0x03036003u;
inline constexpr u32 HelperMaskChunk = 0x03036004u;
inline constexpr u32 TerrainModifierChunk = 0x03036005u;
}  // namespace BlockUnitInfo

namespace Decoration {
inline constexpr u32 ClassId = 0x03038000u;
inline constexpr u32 InlineSizeChunk = 0x03038011u;
}  // namespace Decoration

namespace DecorationSize {
inline constexpr u32 ClassId = 0x0303B000u;
inline constexpr u32 HeadChunk = 0x0303B000u;
inline constexpr u32 ValuesChunk = 0x0303B001u;
}  // namespace DecorationSize

namespace TerrainModifier {
inline constexpr u32 ClassId = 0x0303C000u;
}  // namespace TerrainModifier

namespace Challenge {
inline constexpr u32 ClassId = 0x03043000u;
inline constexpr u32 VehicleChunk = 0x0304300Du;
// The collector list and the challenge parameters, as node references.
inline constexpr u32 NodesChunk = 0x03043011u;
inline constexpr u32 LapsChunk = 0x03043018u;
inline constexpr u32 PlayModeChunk = 0x0304301Cu;
// The map's identity, name, decoration, size and blocks.
inline constexpr u32 BlocksChunk = 0x0304301Fu;
inline constexpr u32 EndChunk = 0x03043021u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace Challenge

namespace BlockInfo {
inline constexpr u32 ClassId = 0x0304E000u;
// The main chunk in its five forms; later forms append fields.
inline constexpr u32 MainChunk = 0x0304E000u;
inline constexpr u32 MainChunkV1 = 0x0304E001u;
inline constexpr u32 MainChunkV4 = 0x0304E004u;
inline constexpr u32 MainChunkV5 = 0x0304E005u;
inline constexpr u32 MainChunkV8 = 0x0304E008u;
inline constexpr u32 NameChunk = 0x0304E002u;
inline constexpr u32 NameAfterEightBytesChunk = 0x0304E003u;
inline constexpr u32 NameAfterFourBytesChunk = 0x0304E006u;
inline constexpr u32 SpawnChunk = 0x0304E007u;
inline constexpr u32 HelperMobilsChunk = 0x0304E00Au;
inline constexpr u32 HelperMobilsWithCommonChunk = 0x0304E00Bu;
inline constexpr u32 GroundAndAirSpawnChunk = 0x0304E00Cu;
inline constexpr u32 HelperMobilsWithCommonChunkV2 = 0x0304E00Eu;
inline constexpr u32 RespawnTransformChunk = 0x0304E00Fu;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace BlockInfo

// The block-info subclasses; a subclass's chunk 0 holds its own references.
namespace BlockInfoFlat {
inline constexpr u32 ClassId = 0x0304F000u;
}
namespace BlockInfoFrontier {
inline constexpr u32 ClassId = 0x03050000u;
}
namespace BlockInfoClassic {
inline constexpr u32 ClassId = 0x03051000u;
}
namespace BlockInfoRoad {
inline constexpr u32 ClassId = 0x03052000u;
inline constexpr u32 RoadChunk = 0x03052000u;
}  // namespace BlockInfoRoad
namespace BlockInfoClip {
inline constexpr u32 ClassId = 0x03053000u;
inline constexpr u32 NameChunk = 0x03053002u;
}  // namespace BlockInfoClip
namespace BlockInfoSlope {
inline constexpr u32 ClassId = 0x03054000u;
}
namespace BlockInfoPylon {
inline constexpr u32 ClassId = 0x03055000u;
inline constexpr u32 SourcesChunk = 0x03055000u;
}  // namespace BlockInfoPylon
namespace BlockInfoRectAsym {
inline constexpr u32 ClassId = 0x03056000u;
}

namespace ChallengeParameters {
inline constexpr u32 ClassId = 0x0305B000u;
inline constexpr u32 TimeLimitChunk = 0x0305B007u;
inline constexpr u32 TimeLimitAndScoreChunk = 0x0305B008u;
}  // namespace ChallengeParameters

namespace Zone {
inline constexpr u32 ClassId = 0x0305C000u;
inline constexpr u32 FamilyChunk = 0x0305C000u;
inline constexpr u32 NamedFamilyChunk = 0x0305C001u;
inline constexpr u32 NamedFamilyChunkV2 = 0x0305C002u;
inline constexpr u32 HeightChunk = 0x0305C003u;
inline constexpr u32 DepthChunk = 0x0305C004u;
inline constexpr u32 WaterChunk = 0x0305C005u;
}  // namespace Zone

namespace ZoneFlat {
inline constexpr u32 ClassId = 0x0305D000u;
inline constexpr u32 SlotsChunk = 0x0305D000u;
inline constexpr u32 SlotsWithPylonChunk = 0x0305D001u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace ZoneFlat

namespace ZoneFrontier {
inline constexpr u32 ClassId = 0x0305E000u;
inline constexpr u32 FrontierChunk = 0x0305E000u;
inline constexpr u32 FrontierChunkV1 = 0x0305E001u;
}  // namespace ZoneFrontier

// The control cameras: the settings every camera shares, and those of a
// camera that follows a target.
namespace ControlCamera {
inline constexpr u32 ClassId = 0x0306B000u;
inline constexpr u32 ConsolidatedChunk = 0x0306B00Bu;
}  // namespace ControlCamera

namespace ControlCameraTarget {
inline constexpr u32 ClassId = 0x03072000u;
inline constexpr u32 TargetChunk = 0x03072001u;
}  // namespace ControlCameraTarget

// A ghost carries a few chunks of other classes.
namespace Ghost {
inline constexpr u32 ClassId = 0x03092000u;
inline constexpr u32 RaceTimeChunk = 0x03092005u;
inline constexpr u32 RespawnCountChunk = 0x03092008u;
inline constexpr u32 StuntScoreChunk = 0x0309200Au;
inline constexpr u32 LegacyVehicleChunk = 0x0309200Du;
inline constexpr u32 LegacyInputChunk = 0x03092011u;
inline constexpr u32 VehicleChunk = 0x03092018u;
inline constexpr u32 InputChunk = 0x03092019u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace Ghost

// The recorded car states of a ghost, as one zlib stream.
namespace GhostStates {
inline constexpr u32 ClassId = 0x0303F000u;
inline constexpr u32 StreamChunk = 0x0303F005u;
}  // namespace GhostStates

namespace ReplayRecord {
inline constexpr u32 ClassId = 0x03093000u;
// An old replay class that the legacy remapping does not list.
inline constexpr u32 OldClassId = 0x2407E000u;
inline constexpr u32 MapChunk = 0x03093002u;
inline constexpr u32 LegacyGhostsChunk = 0x03093004u;
inline constexpr u32 GhostsChunk = 0x03093014u;
inline constexpr u32 AfterGhostsChunk = 0x03093015u;
constexpr u32 Chunk(u32 index) { return ClassId + index; }
}  // namespace ReplayRecord

// The race cameras keep numbers of the old 0x24 family, which are not
// remapped. Each class's chunk 0 (numbered as the class) holds its settings;
// Race2 and Race3 end with a second chunk.
namespace RaceCamera {
inline constexpr u32 ClassId = 0x24085000u;
inline constexpr u32 SettingsChunk = 0x24085000u;
}  // namespace RaceCamera

namespace Race2Camera {
inline constexpr u32 ClassId = 0x24086000u;
inline constexpr u32 SettingsChunk = 0x24086000u;
inline constexpr u32 TailChunk = 0x24086001u;
}  // namespace Race2Camera

namespace Race3Camera {
inline constexpr u32 ClassId = 0x24087000u;
inline constexpr u32 SettingsChunk = 0x24087000u;
inline constexpr u32 TailChunk = 0x24087001u;
}  // namespace Race3Camera

}  // namespace DodoFormat::GameIds
